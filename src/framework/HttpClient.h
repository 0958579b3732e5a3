#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The program's HTTP client, over libcurl. Requests block until the answer has arrived or
// the time limit passed; failures are thrown as ErroHttp.
class HttpClient
{
public:
    using Campos = QList<QPair<QString, QString>>;

    struct Requisicao
    {
        QByteArray metodo = "GET";
        QString url;
        QByteArray corpo;
        // Whole header lines ("Name: value"); an empty value ("Name:") removes curl's own.
        QList<QByteArray> cabecalhos;
        bool seguirRedirecionamentos = false;
    };
    struct Resposta
    {
        long status = 0;
        // The final status line as the server sent it ("HTTP/1.1 201 Created").
        QByteArray linhaStatus;
        QByteArray contentType;
        QByteArray corpo;
        bool sucesso() const { return status >= 200 && status < 300; }
        QString texto() const { return DecodificarCorpo(corpo, contentType); }
    };

    virtual ~HttpClient() = default;

    // Sends one request and returns whatever the server answered, any status. Throws ErroHttp
    // ("Erro na Requisição." and the transport's message) only when no answer came.
    virtual Resposta Executar(const Requisicao& requisicao);

    // Posts the fields form-encoded and returns the answer's body decoded in the character
    // set the answer names (UTF-8 when it names none). Any status outside 2xx is an error.
    virtual QString PostarFormulario(const QString& url, const Campos& campos);

    // "name=value&..." with names and values percent-encoded as UTF-8.
    static QByteArray CodificarFormulario(const Campos& campos);
    // The body decoded by the charset parameter of a Content-Type header value.
    static QString DecodificarCorpo(const QByteArray& corpo, const QByteArray& contentType);

    int TempoConexaoMs() const { return m_tempoConexaoMs; }
    void setTempoConexaoMs(int ms) { m_tempoConexaoMs = ms; }
    int TempoTotalMs() const { return m_tempoTotalMs; }
    // 0: no total limit.
    void setTempoTotalMs(int ms) { m_tempoTotalMs = ms; }
    // Ends the request when no byte has moved for this long (0: never); for large bodies,
    // whose total time says nothing of a stall.
    void setTempoParadoS(int s) { m_tempoParadoS = s; }

private:
    int m_tempoConexaoMs = 15000;
    int m_tempoTotalMs = 60000;
    int m_tempoParadoS = 0;
};
