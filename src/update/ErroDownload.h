#pragma once

#include <QString>
#include <stdexcept>

// A file that could not be fetched or stored; the text starts with "Erro na Requisição"
// when the transfer failed and carries the transport's, server's or system's message.
class ErroDownload : public std::runtime_error
{
public:
    explicit ErroDownload(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
