#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// An operating-system service refused: carries the system's own message, in the
// program's language where the system gives none of its own.
class PlatformError : public std::runtime_error
{
public:
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace platform
