#pragma once

#include <QString>
#include <stdexcept>

// A message the SMTP server or the connection to it refused, with the library's and the
// server's own words. Fatal errors (no connection, login refused, TLS failure) stop the whole
// sending; the others concern one recipient only.
class ErroSmtp : public std::runtime_error
{
public:
    ErroSmtp(const QString& message, bool fatal)
        : std::runtime_error(message.toStdString()), m_message(message), m_fatal(fatal)
    {
    }
    QString message() const { return m_message; }
    bool fatal() const { return m_fatal; }

private:
    QString m_message;
    bool m_fatal;
};
