/*
 * Keeps the message both as the std::runtime_error text and as a QString. It sorts the server's
 * primary error code into lost-connection, lock-conflict, lock-timeout and refused-attachment
 * groups; a code of 0 belongs to none of them.
 */
#include "DatabaseError.h"

#include <ibase.h>

namespace db {

DatabaseError::DatabaseError(const QString& message, long errorCode, int sqlCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_errorCode(errorCode),
      m_sqlCode(sqlCode)
{
}

bool DatabaseError::isConnectionLost() const
{
    switch (m_errorCode) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_conn_lost:
    case isc_lost_db_connection:
    case isc_shutdown:
    case isc_att_shutdown:
        return true;
    default:
        return false;
    }
}

bool DatabaseError::isLockConflict() const
{
    // Deadlocks and update conflicts are grouped with lock conflicts.
    return m_errorCode == isc_lock_conflict || m_errorCode == isc_deadlock ||
           m_errorCode == isc_update_conflict;
}

bool DatabaseError::isLockTimeout() const
{
    return m_errorCode == isc_lock_timeout;
}

bool DatabaseError::isAttachRefused() const
{
    switch (m_errorCode) {
    case isc_login:
    case isc_io_error:
    case isc_bad_db_format:
    case isc_wrong_ods:
        return true;
    default:
        return false;
    }
}

} // namespace db
