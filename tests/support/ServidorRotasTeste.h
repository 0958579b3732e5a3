#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace testing_support {

// A small HTTP server on 127.0.0.1, on a port the system picks, whose answers a function
// gives per request (method, path with query, headers, body). It runs on a thread of its
// own while the client under test blocks the test's thread, and stops when destroyed.
class ServidorRotasTeste
{
public:
    struct Requisicao
    {
        QByteArray metodo;
        QByteArray caminho;                      // with the query, as sent
        QMap<QByteArray, QByteArray> cabecalhos; // names in lower case
        QByteArray corpo;
        QByteArray rota() const
        {
            return caminho.left(caminho.indexOf('?') < 0 ? caminho.size() : caminho.indexOf('?'));
        }
        // A query value, percent-decoded.
        QString parametro(const QString& nome) const;
        QString campoFormulario(const QString& nome) const;
    };
    struct Resposta
    {
        int status = 200;
        QByteArray motivo = "OK";
        QByteArray contentType = "application/json; charset=utf-8";
        QByteArray corpo;
    };
    using Tratador = std::function<Resposta(const Requisicao&)>;

    explicit ServidorRotasTeste(Tratador tratador);
    ~ServidorRotasTeste();
    ServidorRotasTeste(const ServidorRotasTeste&) = delete;
    ServidorRotasTeste& operator=(const ServidorRotasTeste&) = delete;

    QString endereco() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_porta); }
    QList<Requisicao> requisicoes() const;
    void limpar();

private:
    void servir();
    void atender(int conexao);

    Tratador m_tratador;
    int m_escuta = -1;
    quint16 m_porta = 0;
    std::atomic<bool> m_parar{false};
    mutable std::mutex m_trava;
    QList<Requisicao> m_requisicoes;
    std::thread m_thread;
};

} // namespace testing_support
