#pragma once

#include <QString>
#include <stdexcept>

// A report that cannot be loaded, prepared or exported; the message names the report.
class ErroRelatorio : public std::runtime_error
{
public:
    explicit ErroRelatorio(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
