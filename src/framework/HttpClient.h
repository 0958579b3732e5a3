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

    virtual ~HttpClient() = default;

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
    void setTempoTotalMs(int ms) { m_tempoTotalMs = ms; }

private:
    int m_tempoConexaoMs = 15000;
    int m_tempoTotalMs = 60000;
};
