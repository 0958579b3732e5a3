#pragma once

#include "DatabaseError.h"
#include "FbClient.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>

namespace db {

enum class IsolationLevel { ReadCommitted, RepeatableRead };

// What a caller passes to start, commit or roll back its transaction.
struct TransactionDesc
{
    int transactionId = 1;
    IsolationLevel isolation = IsolationLevel::ReadCommitted;
    // Seconds a statement waits for a row another transaction holds before failing with a
    // lock time-out; 0 waits for as long as the holder lives.
    int lockTimeout = 0;
};

// A database connection configured by a list of Name=Value parameters. It opens itself
// on first use. A plain path opens the file with the embedded engine; host:path or
// host/port:path goes to a server. Outside an explicit transaction every statement
// runs in a transaction of its own that is committed at once.
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    // The parameter list, as the settings build it ("Database=...", "User_Name=...").
    QStringList params() const { return m_params; }
    void setParams(const QStringList& params);
    void addParam(const QString& line);
    void clearParams();
    QString param(const QString& name) const; // value of Name=..., trimmed; empty when absent

    // Identification of the driver the settings chose; kept for the suite's windows.
    QString connectionName, driverName, getDriverFunc, libraryName, vendorLib;
    bool loginPrompt = false;

    void open();
    void close();
    bool connected() const { return m_attachment != nullptr; }
    // True when the attachment is the embedded engine holding the database file for this
    // process alone: no other program or station can reach the data while it is open, so
    // the only concurrent writers are this process's own threads.
    bool fileHeldByThisProcess() const { return m_attachment != nullptr && m_heldByThisProcess; }
    // True while some process (this one included) holds the database file as the embedded
    // engine does, which a second program cannot open.
    static bool fileLockedExclusively(const QString& path);

    // Cuts the attachment's client side at once, from any thread: a call blocked on a link
    // that will never bring its answer returns as a lost connection, and the thread that
    // owns the connection drops it and reconnects as after any other. The server rolls
    // back what the attachment left uncommitted once it sees the attachment gone.
    void abortar() noexcept;

    // The program's own connections sit idle between a user's actions; a link cut meanwhile
    // (a switch restarted, the server restarted) is only found out by the next statement.
    // With this on, a statement's own transaction that cannot start because the attachment is
    // gone is started once more on a new attachment: nothing had run yet, so nothing is done
    // twice, and the user is not told of a failure that a second attempt does not have.
    // Explicit transactions are left to their callers. Off by default: a posting worker keeps
    // its own account of its link.
    void setReattachWhenIdleLinkLost(bool on) { m_reattachWhenIdleLinkLost = on; }

    void startTransaction(const TransactionDesc& desc = {});
    void commit(const TransactionDesc& desc = {});
    void rollback(const TransactionDesc& desc = {});
    bool inTransaction() const { return m_transaction != nullptr; }

    // --- used by the statements of this layer ---
    Firebird::IAttachment* attachment(); // opens when needed
    Firebird::ITransaction* explicitTransaction() const { return m_transaction; }
    Firebird::ITransaction* startAutoTransaction(bool readOnly);
    void commitAuto(Firebird::ITransaction*& tra);
    void rollbackAuto(Firebird::ITransaction*& tra) noexcept;
    unsigned dialect() const { return m_dialect; }
    // Changes whenever the attachment is replaced: prepared statements of an older one are void.
    quint64 generation() const { return m_generation; }
    // Changes whenever an explicit transaction ends: cursors opened in it are gone.
    quint64 transactionSerial() const { return m_transactionSerial; }

    // Runs f on the client library; a lost connection is dropped so the next use reconnects.
    template <typename F> auto run(F&& f)
    {
        try {
            return FbClient::call(std::forward<F>(f));
        } catch (const DatabaseError& e) {
            noteError(e);
            throw;
        }
    }
    void noteError(const DatabaseError& e);
    // run() for a call that goes to the database: over a server each is a round trip (a
    // fetch may be served from rows the client already holds, and counts all the same).
    template <typename F> auto request(F&& f)
    {
        m_serverCalls.fetch_add(1, std::memory_order_relaxed);
        return run(std::forward<F>(f));
    }
    // How many such calls this connection has made since it was created; benchmarks count
    // a scan's round trips by it.
    quint64 serverCalls() const { return m_serverCalls.load(std::memory_order_relaxed); }

    static bool isRemoteLocation(const QString& database);
    // Pages of cache the embedded engine keeps for a database it opens.
    static constexpr int kPaginasCacheEmbutido = 256;

signals:
    // Emitted first thing in the destructor, so statements can let go while it still works.
    void aboutToBeDestroyed();

private:
    void dropAttachment() noexcept;
    std::vector<unsigned char> transactionParameters(bool readOnly, IsolationLevel isolation, int lockTimeout = 0) const;

    QStringList m_params;
    Firebird::IAttachment* m_attachment = nullptr;
    std::mutex m_mutexAnexo; // the attachment's replacement against abortar() on another thread
    Firebird::ITransaction* m_transaction = nullptr;
    unsigned m_dialect = 3;
    bool m_waitOnLocks = true;
    bool m_commitRetain = false;
    IsolationLevel m_isolation = IsolationLevel::ReadCommitted;
    quint64 m_generation = 0;
    quint64 m_transactionSerial = 0;
    bool m_heldByThisProcess = false;
    bool m_reattachWhenIdleLinkLost = false;
    std::atomic<quint64> m_serverCalls{0};
};

} // namespace db
