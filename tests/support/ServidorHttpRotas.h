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

// The tests' small HTTP server on 127.0.0.1, on a port the system picks. It answers by path,
// with one reply for every request, or by a function of the request; unknown paths get 404.
// It can misbehave as real servers do: send a body slowly in pieces, or drop the connection
// part-way through a body whose full length it announced. Every request is recorded. One
// connection at a time, on its own thread, because the client under test blocks the test's
// thread; plain sockets, so the tests need no network module. Stops when destroyed (a slow
// answer in progress is cut off then), or by itself after two minutes.
class ServidorHttpRotas
{
public:
    struct Requisicao
    {
        QByteArray metodo;
        QByteArray caminho;                      // with the query, as sent
        QMap<QByteArray, QByteArray> cabecalhos; // names in lower case
        QByteArray corpo;
        // The path without the query.
        QByteArray rota() const
        {
            return caminho.left(caminho.indexOf('?') < 0 ? caminho.size() : caminho.indexOf('?'));
        }
        // A query value, percent-decoded.
        QString parametro(const QString& nome) const;
        // A value of a form-encoded body, percent-decoded.
        QString campoFormulario(const QString& nome) const;
    };
    struct Resposta
    {
        int status = 200;
        QByteArray motivo = "OK";
        QByteArray contentType = "text/plain; charset=windows-1252";
        QByteArray corpo;
        int pedacos = 1;          // the body goes out in this many pieces...
        int esperaMs = 0;         // ...with this pause before each one
        qsizetype cortarApos = -1; // closes after this many body bytes (the full length announced)
    };
    using Tratador = std::function<Resposta(const Requisicao&)>;

    // Routes set with definir() answer.
    ServidorHttpRotas();
    // The function answers every request.
    explicit ServidorHttpRotas(Tratador tratador);
    // This one reply answers every request.
    explicit ServidorHttpRotas(const Resposta& paraTodas);
    ~ServidorHttpRotas();
    ServidorHttpRotas(const ServidorHttpRotas&) = delete;
    ServidorHttpRotas& operator=(const ServidorHttpRotas&) = delete;

    void definir(const QByteArray& caminho, const Resposta& resposta);
    // Answers every request when set (routes are then ignored).
    void definirTratador(Tratador tratador);

    static Resposta texto(const QByteArray& corpo) { return Resposta{200, "OK", "text/plain; charset=windows-1252", corpo}; }
    static Resposta json(const QByteArray& corpo)
    {
        return Resposta{200, "OK", "application/json; charset=utf-8", corpo};
    }
    static Resposta erro(int status, const QByteArray& motivo, const QByteArray& corpo = {})
    {
        return Resposta{status, motivo, "text/html", corpo};
    }

    quint16 porta() const { return m_porta; }
    QString endereco() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_porta); }
    QList<Requisicao> requisicoes() const;
    // Forgets the requests recorded so far.
    void limpar();
    // A port on 127.0.0.1 where nothing listens, so connecting is refused.
    static quint16 portaRecusada();
    // Connections whose answer was cut short because the client went away.
    int abandonadas() const { return m_abandonadas; }

private:
    void iniciar();
    void servir();
    void atender(int conexao);
    Resposta responder(const Requisicao& r);

    int m_escuta = -1;
    quint16 m_porta = 0;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_abandonadas{0};
    mutable std::mutex m_trava;
    QMap<QByteArray, Resposta> m_rotas;
    Tratador m_tratador;
    QList<Requisicao> m_requisicoes;
    std::thread m_thread;
};

} // namespace testing_support
