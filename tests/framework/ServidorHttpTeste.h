#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace testing_support {

// A tiny HTTP server on 127.0.0.1, on a port the system picks, answering every request with
// one canned reply. It runs on a thread of its own, because the client under test blocks the
// test's thread while it waits; it stops when destroyed, or by itself after a minute. Plain
// sockets, so the tests need no network module.
class ServidorHttpTeste
{
public:
    struct Resposta
    {
        int status = 200;
        QByteArray motivo = "OK";
        QByteArray contentType = "application/json; charset=utf-8";
        QByteArray corpo;
    };
    struct Requisicao
    {
        QByteArray metodo;
        QByteArray caminho;
        QByteArray contentType;
        QByteArray corpo;
    };

    explicit ServidorHttpTeste(Resposta resposta);
    ~ServidorHttpTeste();
    ServidorHttpTeste(const ServidorHttpTeste&) = delete;
    ServidorHttpTeste& operator=(const ServidorHttpTeste&) = delete;

    quint16 porta() const { return m_porta; }
    QString endereco() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_porta); }
    QList<Requisicao> requisicoes() const;

    static Resposta json(const QByteArray& corpo)
    {
        return Resposta{200, "OK", "application/json; charset=utf-8", corpo};
    }
    // A port on 127.0.0.1 where nothing listens, so connecting is refused.
    static quint16 portaRecusada();

private:
    void servir();
    void atender(int conexao);

    Resposta m_resposta;
    int m_escuta = -1;
    quint16 m_porta = 0;
    std::atomic<bool> m_parar{false};
    mutable std::mutex m_trava;
    QList<Requisicao> m_requisicoes;
    std::thread m_thread;
};

} // namespace testing_support
