#pragma once

#include <QByteArray>
#include <firebird/Interface.h>

namespace db {

class Connection;

// A savepoint in a transaction, rolled back when it goes out of scope unless released.
// Every one gets a name of its own, so that one taken while another is open (a nested
// dataset's provider inside its master's apply) never replaces the outer one.
class Savepoint
{
public:
    Savepoint(Connection& connection, Firebird::ITransaction* tra);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    // Takes it again at this point (what was done since the last mark stays).
    void mark();
    // Undoes what was done since the last mark; the savepoint stays usable. Once the
    // connection has been lost there is nothing left to undo: the server ended the whole
    // transaction.
    void rollback();
    // Keeps what was done; the savepoint is gone.
    void release();

private:
    void run(const QByteArray& sql);
    // The transaction went with a lost connection (its handle is released by then).
    bool transacaoPerdida() const;

    Connection& m_connection;
    Firebird::ITransaction* m_tra;
    quint64 m_generation;
    QByteArray m_name;
    bool m_open = false;
};

} // namespace db
