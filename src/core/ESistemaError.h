#pragma once

#include <QString>
#include <stdexcept>

// Failure of the system services themselves (settings, configuration), as opposed to
// the database's own errors, which arrive as db::DatabaseError.
class ESistemaError : public std::runtime_error
{
public:
    explicit ESistemaError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
