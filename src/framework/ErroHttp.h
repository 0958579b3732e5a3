#pragma once

#include <QString>
#include <stdexcept>

// A request that got no usable answer: no connection, a time-out or an HTTP error status.
// The text starts with "Erro na Requisição" and carries the transport's or server's own
// message, so the application's error box shows why.
class ErroHttp : public std::runtime_error
{
public:
    explicit ErroHttp(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    // `motivo` is the transport's or server's own words, without the prefix, for callers that
    // word the error their own way.
    ErroHttp(const QString& message, const QString& motivo, int status = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_motivo(motivo), m_status(status)
    {
    }
    QString message() const { return m_message; }
    QString motivo() const { return m_motivo.isEmpty() ? m_message : m_motivo; }
    // The answer's HTTP status; 0 when no answer came.
    int status() const { return m_status; }
    // The request never left this machine: no name, no connection, no TLS session.
    void setNaoEnviado(bool v) { m_naoEnviado = v; }
    // Surely not acted on: never sent, or refused by the server with an error status. A gateway
    // error (502, 504) may come after the request was passed on, and no answer or an unreadable
    // success leave the outcome unknown.
    bool recusado() const { return m_naoEnviado || (m_status >= 400 && m_status != 502 && m_status != 504); }
    // The same error with the caller's prefix in place of its own.
    ErroHttp comPrefixo(const QString& prefixo) const
    {
        ErroHttp e(prefixo + motivo(), motivo(), m_status);
        e.m_naoEnviado = m_naoEnviado;
        return e;
    }

private:
    QString m_message;
    QString m_motivo;
    int m_status = 0;
    bool m_naoEnviado = false;
};
