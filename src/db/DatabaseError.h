#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the data-access layer: the server's (or our own) message text,
// plus the server's primary error code when there is one, so callers can tell a
// lock conflict or a lost connection from the rest.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString& message, long errorCode = 0, int sqlCode = 0);

    QString message() const { return m_message; }
    long errorCode() const { return m_errorCode; }
    int sqlCode() const { return m_sqlCode; }

    // True when the error means the attachment is gone (server stopped, network cut).
    bool isConnectionLost() const;
    bool isLockConflict() const;
    // True when a statement gave up waiting for a row another transaction holds.
    bool isLockTimeout() const;
    // True when the server refused an attachment for who or what was asked (the login, a
    // database file it cannot open), not for the link: asking again gets the same answer.
    bool isAttachRefused() const;

private:
    QString m_message;
    long m_errorCode;
    int m_sqlCode;
};

} // namespace db
