#include "ServidorHttpTeste.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace testing_support {

struct ServidorHttpTeste::Estado
{
    Resposta resposta;
    mutable QMutex trava;
    QList<Requisicao> requisicoes;
};

namespace {

// Complete when the headers have arrived and as many body bytes as Content-Length says.
bool lerRequisicao(const QByteArray& dados, ServidorHttpTeste::Requisicao& r)
{
    const qsizetype fim = dados.indexOf("\r\n\r\n");
    if (fim < 0)
        return false;
    const QList<QByteArray> linhas = dados.left(fim).split('\n');
    const QList<QByteArray> inicio = linhas.value(0).trimmed().split(' ');
    qsizetype tamanho = 0;
    for (const QByteArray& linha : linhas.mid(1)) {
        const qsizetype sep = linha.indexOf(':');
        const QByteArray nome = linha.left(sep).trimmed().toLower();
        const QByteArray valor = linha.mid(sep + 1).trimmed();
        if (nome == "content-length")
            tamanho = valor.toLongLong();
        else if (nome == "content-type")
            r.contentType = valor;
    }
    if (dados.size() < fim + 4 + tamanho)
        return false;
    r.metodo = inicio.value(0);
    r.caminho = inicio.value(1);
    r.corpo = dados.mid(fim + 4, tamanho);
    return true;
}

} // namespace

ServidorHttpTeste::ServidorHttpTeste(Resposta resposta) : m_estado(std::make_shared<Estado>())
{
    m_estado->resposta = std::move(resposta);
    m_thread = new QThread;
    m_contexto = new QObject;
    m_contexto->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_contexto, &QObject::deleteLater);
    m_thread->start();

    const std::shared_ptr<Estado> estado = m_estado;
    QObject* contexto = m_contexto;
    quint16 porta = 0;
    QMetaObject::invokeMethod(
        m_contexto,
        [estado, contexto, &porta] {
            auto* servidor = new QTcpServer(contexto);
            if (!servidor->listen(QHostAddress::LocalHost, 0))
                return;
            porta = servidor->serverPort();
            // Never left running past the test that forgot it.
            QTimer::singleShot(60000, servidor, &QTcpServer::close);
            QObject::connect(servidor, &QTcpServer::newConnection, servidor, [servidor, estado] {
                while (QTcpSocket* s = servidor->nextPendingConnection()) {
                    auto recebido = std::make_shared<QByteArray>();
                    QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                    QObject::connect(s, &QTcpSocket::readyRead, s, [s, recebido, estado] {
                        recebido->append(s->readAll());
                        Requisicao r;
                        if (!lerRequisicao(*recebido, r))
                            return;
                        recebido->clear();
                        {
                            QMutexLocker trava(&estado->trava);
                            estado->requisicoes.append(r);
                        }
                        const Resposta& resp = estado->resposta;
                        QByteArray saida = "HTTP/1.1 " + QByteArray::number(resp.status) + ' ' + resp.motivo + "\r\n";
                        saida += "Content-Type: " + resp.contentType + "\r\n";
                        saida += "Content-Length: " + QByteArray::number(resp.corpo.size()) + "\r\n";
                        saida += "Connection: close\r\n\r\n";
                        saida += resp.corpo;
                        s->write(saida);
                        s->disconnectFromHost();
                    });
                }
            });
        },
        Qt::BlockingQueuedConnection);
    m_porta = porta;
}

ServidorHttpTeste::~ServidorHttpTeste()
{
    m_thread->quit();
    m_thread->wait(10000);
    delete m_thread;
}

QList<ServidorHttpTeste::Requisicao> ServidorHttpTeste::requisicoes() const
{
    QMutexLocker trava(&m_estado->trava);
    return m_estado->requisicoes;
}

quint16 ServidorHttpTeste::portaRecusada()
{
    QTcpServer servidor;
    servidor.listen(QHostAddress::LocalHost, 0);
    const quint16 porta = servidor.serverPort();
    servidor.close();
    return porta;
}

} // namespace testing_support
