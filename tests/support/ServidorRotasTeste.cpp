/*
 * Serves HTTP on a loopback port the system picks. It handles one connection at a time on a thread
 * of its own and answers each request with whatever the handler returns. The constructor binds the
 * socket and starts the thread. servir() accepts connections, and atender() reads a whole request,
 * records it and writes the reply, all under the mutex that requisicoes() and limpar() also take.
 * The destructor raises m_parar, joins the thread and closes the listening socket.
 */
#include "ServidorRotasTeste.h"

#include <QUrl>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

// Poll timeout for accepting and reading, so the thread sees m_parar within about this many
// milliseconds and the destructor's join does not hang.
constexpr int kEsperaMs = 20;

// Called again each time bytes arrive, so it starts from scratch and returns false until the
// headers and the whole body are in. Example: headers ending at index 50 with Content-Length 10
// need 50 + 4 + 10 = 64 bytes; without Content-Length the body is taken as empty.
bool lerRequisicao(const QByteArray& dados, ServidorRotasTeste::Requisicao& r)
{
    const qsizetype fim = dados.indexOf("\r\n\r\n");
    if (fim < 0) return false;
    // Lines split at '\n' keep their trailing '\r', which trimmed() removes.
    const QList<QByteArray> linhas = dados.left(fim).split('\n');
    const QList<QByteArray> inicio = linhas.value(0).trimmed().split(' ');
    qsizetype tamanho = 0;
    r.cabecalhos.clear();
    for (const QByteArray& linha : linhas.mid(1)) {
        const qsizetype sep = linha.indexOf(':');
        if (sep < 0) continue;
        const QByteArray nome = linha.left(sep).trimmed().toLower();
        const QByteArray valor = linha.mid(sep + 1).trimmed();
        r.cabecalhos.insert(nome, valor);
        if (nome == "content-length") tamanho = valor.toLongLong();
    }
    if (dados.size() < fim + 4 + tamanho) return false;
    r.metodo = inicio.value(0);
    r.caminho = inicio.value(1);
    r.corpo = dados.mid(fim + 4, tamanho);
    return true;
}

// Returns the first pair whose decoded name matches, and '+' becomes a space only in the value. An
// empty result means the name is absent or its value is empty.
QString valorDe(const QByteArray& consulta, const QString& nome)
{
    for (const QByteArray& par : consulta.split('&')) {
        const qsizetype igual = par.indexOf('=');
        if (QUrl::fromPercentEncoding(par.left(igual)) == nome)
            return QUrl::fromPercentEncoding(QByteArray(par.mid(igual + 1)).replace('+', ' '));
    }
    return {};
}

} // namespace

QString ServidorRotasTeste::Requisicao::parametro(const QString& nome) const
{
    const qsizetype q = caminho.indexOf('?');
    return q < 0 ? QString() : valorDe(caminho.mid(q + 1), nome);
}

QString ServidorRotasTeste::Requisicao::campoFormulario(const QString& nome) const
{
    return valorDe(corpo, nome);
}

ServidorRotasTeste::ServidorRotasTeste(Tratador tratador) : m_tratador(std::move(tratador))
{
    m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in e{};
    e.sin_family = AF_INET;
    e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof(e);
    // On any failure the port stays 0 and no thread starts, so endereco() names port 0.
    if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr*>(&e), sizeof(e)) != 0 ||
        ::listen(m_escuta, 16) != 0 ||
        ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&e), &tamanho) != 0)
        return;
    m_porta = ntohs(e.sin_port);
    m_thread = std::thread([this] { servir(); });
}

ServidorRotasTeste::~ServidorRotasTeste()
{
    m_parar = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_escuta >= 0) ::close(m_escuta);
}

void ServidorRotasTeste::servir()
{
    while (!m_parar) {
        pollfd p{m_escuta, POLLIN, 0};
        if (::poll(&p, 1, kEsperaMs) <= 0) continue;
        const int conexao = ::accept(m_escuta, nullptr, nullptr);
        if (conexao < 0) continue;
        atender(conexao);
        ::close(conexao);
    }
}

void ServidorRotasTeste::atender(int conexao)
{
    QByteArray recebido;
    Requisicao r;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A client that stalls gets ten seconds in total; on a closed connection or a timeout the
    // request is dropped unanswered.
    while (!m_parar && !lerRequisicao(recebido, r)) {
        if (std::chrono::steady_clock::now() > limite) return;
        pollfd p{conexao, POLLIN, 0};
        if (::poll(&p, 1, kEsperaMs) <= 0) continue;
        char buffer[8192];
        const ssize_t lidos = ::recv(conexao, buffer, sizeof(buffer), 0);
        if (lidos <= 0) return;
        recebido.append(buffer, lidos);
    }
    Resposta resposta;
    {
        // The handler runs under the mutex, so it must not call requisicoes() or limpar() on the
        // same server.
        std::lock_guard trava(m_trava);
        m_requisicoes.append(r);
        resposta = m_tratador(r);
    }
    QByteArray saida = "HTTP/1.1 " + QByteArray::number(resposta.status) + ' ' + resposta.motivo + "\r\n";
    saida += "Content-Type: " + resposta.contentType + "\r\n";
    saida += "Content-Length: " + QByteArray::number(resposta.corpo.size()) + "\r\n";
    saida += "Connection: close\r\n\r\n";
    saida += resposta.corpo;
    for (qsizetype enviado = 0; enviado < saida.size();) {
        // send() may take only part of the buffer, so this loops on the remainder. MSG_NOSIGNAL
        // makes a client that hung up an error return rather than a SIGPIPE.
        const ssize_t n = ::send(conexao, saida.constData() + enviado, saida.size() - enviado, MSG_NOSIGNAL);
        if (n <= 0) return;
        enviado += n;
    }
}

QList<ServidorRotasTeste::Requisicao> ServidorRotasTeste::requisicoes() const
{
    std::lock_guard trava(m_trava);
    return m_requisicoes;
}

void ServidorRotasTeste::limpar()
{
    std::lock_guard trava(m_trava);
    m_requisicoes.clear();
}

} // namespace testing_support
