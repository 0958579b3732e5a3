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
    QString message() const { return m_message; }

private:
    QString m_message;
};
