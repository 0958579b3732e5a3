#pragma once

#include <QString>
#include <stdexcept>

// A message the SMTP server or the connection to it refused, with the library's and the
// server's own words. Fatal errors (no connection, login refused, TLS failure) stop the whole
// sending; the others concern one recipient only.
class ErroSmtp : public std::runtime_error
{
public:
    ErroSmtp(const QString& message, bool fatal, bool incerto = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_fatal(fatal), m_incerto(incerto)
    {
    }
    QString message() const { return m_message; }
    bool fatal() const { return m_fatal; }
    // The whole message had gone out when the link failed or was cut: the server may hold it.
    bool incerto() const { return m_incerto; }

private:
    QString m_message;
    bool m_fatal;
    bool m_incerto;
};
