#include "Connection.h"

#include "Win1252.h"

#include <cerrno>
#include <fcntl.h>
#include <ibase.h>
#include <sys/file.h>
#include <unistd.h>

namespace db {

using namespace Firebird;

Connection::Connection(QObject* parent) : QObject(parent) {}

Connection::~Connection()
{
    emit aboutToBeDestroyed();
    close();
}

void Connection::setParams(const QStringList& params)
{
    m_params = params;
}

void Connection::addParam(const QString& line)
{
    m_params.append(line);
}

void Connection::clearParams()
{
    m_params.clear();
}

QString Connection::param(const QString& name) const
{
    for (const QString& line : m_params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

bool Connection::isRemoteLocation(const QString& database)
{
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    // "C:\..." is a drive letter, "/a:b" a local path with a colon in it.
    if (colon < 2)
        return false;
    const QString host = database.left(colon);
    return !host.startsWith(QLatin1Char('/')) && !host.startsWith(QLatin1Char('\\')) &&
           !host.contains(QLatin1Char('\\'));
}

// The embedded engine in its default (super server) mode takes an exclusive flock on the
// database file, which is why a second process cannot open it; in classic mode it shares
// it. Asking for a shared flock on a descriptor of our own tells the two apart. flock,
// unlike fcntl locks, belongs to the open file description: closing ours leaves the
// engine's lock alone.
bool Connection::fileLockedExclusively(const QString& path)
{
    // The name as the attachment hands it to the engine.
    const int fd = ::open(Win1252::encode(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool exclusivo = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        exclusivo = errno == EWOULDBLOCK;
    else
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return exclusivo;
}

namespace {
// Seconds an attachment to a server may take (ConnectTimeout= in the parameters).
constexpr int kTempoConexaoSegundos = 10;
} // namespace

void Connection::open()
{
    if (m_attachment)
        return;
    const QString database = param(QStringLiteral("Database"));
    if (database.isEmpty())
        throw DatabaseError(QStringLiteral("Banco de dados não informado na conexão"));

    bool ok = false;
    const int dialect = param(QStringLiteral("SQLDialect")).toInt(&ok);
    m_dialect = ok && dialect > 0 ? static_cast<unsigned>(dialect) : 3;
    const QString wait = param(QStringLiteral("WaitOnLocks"));
    m_waitOnLocks = wait.isEmpty() || wait.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    m_commitRetain = param(QStringLiteral("CommitRetain")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    m_isolation = IsolationLevel::ReadCommitted;
    for (const QString& line : m_params) {
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        if (key.endsWith(QLatin1String("TransIsolation"), Qt::CaseInsensitive) &&
            line.section(QLatin1Char('='), 1).trimmed().startsWith(QLatin1String("Repeatable"), Qt::CaseInsensitive))
            m_isolation = IsolationLevel::RepeatableRead;
    }

    const bool remote = isRemoteLocation(database);
    const int timeoutParam = param(QStringLiteral("ConnectTimeout")).toInt(&ok);
    const int connectTimeout = ok && timeoutParam > 0 ? timeoutParam : kTempoConexaoSegundos;
    const QByteArray path = Win1252::encode(database);
    const QByteArray user = param(QStringLiteral("User_Name")).toUtf8();
    const QByteArray password = param(QStringLiteral("Password")).toUtf8();
    const QString role = param(QStringLiteral("RoleName"));
    QByteArray charset = param(QStringLiteral("ServerCharSet")).toLatin1();
    if (charset.isEmpty())
        charset = "WIN1252";

    IAttachment* const novo = run([&](ThrowStatusWrapper* st) {
        IXpbBuilder* dpb = FbClient::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
        struct Release
        {
            IXpbBuilder* b;
            ~Release() { b->dispose(); }
        } release{dpb};
        if (!user.isEmpty())
            dpb->insertString(st, isc_dpb_user_name, user.constData());
        if (!password.isEmpty())
            dpb->insertString(st, isc_dpb_password, password.constData());
        // The suite's placeholder role name means "no role".
        if (!role.isEmpty() && role.compare(QLatin1String("RoleName"), Qt::CaseInsensitive) != 0)
            dpb->insertString(st, isc_dpb_sql_role_name, role.toUtf8().constData());
        dpb->insertString(st, isc_dpb_lc_ctype, charset.constData());
        dpb->insertInt(st, isc_dpb_sql_dialect, static_cast<int>(m_dialect));
        // A server that does not answer fails the attachment after this many seconds instead
        // of holding its caller for as long as the system's own connect lasts.
        if (remote)
            dpb->insertInt(st, isc_dpb_connect_timeout, connectTimeout);
        // Without this a plain path would silently go through a running server. The
        // embedded engine's page cache lives in this program: its default (2,048 pages,
        // 16 MB at our page size) would make a station grow all day as the cache fills,
        // for a workload whose pages in use fit many times in the smaller one; what falls
        // out is read back from the system's file cache. The first attachment of the file
        // sets it (the engine takes it from the configuration, not from num_buffers).
        const QByteArray config = remote ? QByteArray("Providers=Remote")
                                         : "Providers=Engine12\nDefaultDbCachePages=" +
                                               QByteArray::number(kPaginasCacheEmbutido);
        dpb->insertString(st, isc_dpb_config, config.constData());
        m_serverCalls.fetch_add(1, std::memory_order_relaxed);
        return FbClient::provider()->attachDatabase(st, path.constData(), dpb->getBufferLength(st),
                                                    dpb->getBuffer(st));
    });
    {
        std::lock_guard<std::mutex> trava(m_mutexAnexo);
        m_attachment = novo;
    }
    m_heldByThisProcess = !remote && fileLockedExclusively(database);
    ++m_generation;
}

void Connection::close()
{
    if (!m_attachment)
        return;
    if (m_transaction) {
        try {
            m_serverCalls.fetch_add(1, std::memory_order_relaxed);
            FbClient::call([&](ThrowStatusWrapper* st) { m_transaction->rollback(st); });
        } catch (const DatabaseError&) {
            m_transaction->release();
        }
        m_transaction = nullptr;
        ++m_transactionSerial;
    }
    // Out of abortar()'s reach before it goes: detach frees the attachment.
    IAttachment* a = nullptr;
    {
        std::lock_guard<std::mutex> trava(m_mutexAnexo);
        std::swap(a, m_attachment);
    }
    try {
        m_serverCalls.fetch_add(1, std::memory_order_relaxed);
        FbClient::call([&](ThrowStatusWrapper* st) { a->detach(st); });
    } catch (const DatabaseError&) {
        // A dead attachment cannot detach; drop our side of it.
        a->release();
    }
    dropAttachment();
}

void Connection::abortar() noexcept
{
    std::lock_guard<std::mutex> trava(m_mutexAnexo);
    if (!m_attachment)
        return;
    try {
        FbClient::call([&](ThrowStatusWrapper* st) { m_attachment->cancelOperation(st, fb_cancel_abort); });
    } catch (const DatabaseError&) {
        // Nothing left to cut.
    }
}

void Connection::dropAttachment() noexcept
{
    if (m_transaction) {
        m_transaction->release();
        m_transaction = nullptr;
        ++m_transactionSerial;
    }
    {
        std::lock_guard<std::mutex> trava(m_mutexAnexo);
        if (m_attachment) {
            m_attachment->release();
            m_attachment = nullptr;
        }
    }
    ++m_generation;
}

void Connection::noteError(const DatabaseError& e)
{
    if (e.isConnectionLost())
        dropAttachment();
}

IAttachment* Connection::attachment()
{
    open();
    return m_attachment;
}

std::vector<unsigned char> Connection::transactionParameters(bool readOnly, IsolationLevel isolation,
                                                            int lockTimeout) const
{
    std::vector<unsigned char> tpb{isc_tpb_version3, static_cast<unsigned char>(readOnly ? isc_tpb_read : isc_tpb_write)};
    if (isolation == IsolationLevel::ReadCommitted) {
        tpb.push_back(isc_tpb_read_committed);
        tpb.push_back(isc_tpb_rec_version);
    } else {
        tpb.push_back(isc_tpb_concurrency);
    }
    tpb.push_back(m_waitOnLocks ? isc_tpb_wait : isc_tpb_nowait);
    if (m_waitOnLocks && lockTimeout > 0) {
        // A four-byte little-endian number after its length.
        tpb.push_back(isc_tpb_lock_timeout);
        tpb.push_back(4);
        for (int i = 0; i < 4; ++i)
            tpb.push_back(static_cast<unsigned char>((static_cast<quint32>(lockTimeout) >> (8 * i)) & 0xFF));
    }
    return tpb;
}

void Connection::startTransaction(const TransactionDesc& desc)
{
    if (m_transaction)
        throw DatabaseError(QStringLiteral("Já existe uma transação ativa nesta conexão"));
    IAttachment* att = attachment();
    const auto tpb = transactionParameters(false, desc.isolation, desc.lockTimeout);
    m_transaction = request([&](ThrowStatusWrapper* st) {
        return att->startTransaction(st, static_cast<unsigned>(tpb.size()), tpb.data());
    });
}

void Connection::commit(const TransactionDesc&)
{
    if (!m_transaction)
        throw DatabaseError(QStringLiteral("Nenhuma transação ativa para confirmar"));
    if (m_commitRetain) {
        request([&](ThrowStatusWrapper* st) { m_transaction->commitRetaining(st); });
        ++m_transactionSerial;
        return;
    }
    request([&](ThrowStatusWrapper* st) { m_transaction->commit(st); });
    m_transaction = nullptr;
    ++m_transactionSerial;
}

void Connection::rollback(const TransactionDesc&)
{
    if (!m_transaction)
        return;
    ITransaction* tra = m_transaction;
    m_transaction = nullptr;
    ++m_transactionSerial;
    try {
        request([&](ThrowStatusWrapper* st) { tra->rollback(st); });
    } catch (const DatabaseError&) {
        // A failed rollback keeps the interface; the server undoes the work when the attachment goes.
        tra->release();
        throw;
    }
}

ITransaction* Connection::startAutoTransaction(bool readOnly)
{
    const auto tpb = transactionParameters(readOnly, IsolationLevel::ReadCommitted);
    const auto iniciar = [&] {
        IAttachment* att = attachment();
        return request([&](ThrowStatusWrapper* st) {
            return att->startTransaction(st, static_cast<unsigned>(tpb.size()), tpb.data());
        });
    };
    const bool existente = connected();
    try {
        return iniciar();
    } catch (const DatabaseError& e) {
        // Only an attachment that was already there can have lost its link unseen; one made
        // just now failed for a reason a second attempt would meet again.
        if (!m_reattachWhenIdleLinkLost || !existente || !e.isConnectionLost() || connected())
            throw;
    }
    // The statement prepared on the old attachment prepares itself again on this one.
    return iniciar();
}

void Connection::commitAuto(ITransaction*& tra)
{
    if (!tra)
        return;
    ITransaction* t = tra;
    tra = nullptr;
    try {
        request([&](ThrowStatusWrapper* st) { t->commit(st); });
    } catch (const DatabaseError&) {
        t->release();
        throw;
    }
}

void Connection::rollbackAuto(ITransaction*& tra) noexcept
{
    if (!tra)
        return;
    ITransaction* t = tra;
    tra = nullptr;
    try {
        request([&](ThrowStatusWrapper* st) { t->rollback(st); });
    } catch (const DatabaseError&) {
        t->release();
    }
}

} // namespace db
