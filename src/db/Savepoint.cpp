#include "Savepoint.h"

#include "Connection.h"
#include "DatabaseError.h"

#include <atomic>

namespace db {

namespace {

std::atomic<quint64> g_savepoints{0};

} // namespace

Savepoint::Savepoint(Connection& connection, Firebird::ITransaction* tra)
    : m_connection(connection), m_tra(tra), m_generation(connection.generation()),
      m_name("GAVINET_SP_" + QByteArray::number(g_savepoints.fetch_add(1, std::memory_order_relaxed) + 1))
{
    mark();
}

Savepoint::~Savepoint()
{
    if (!m_open)
        return;
    try {
        rollback();
    } catch (const DatabaseError&) {
        // The transaction is gone or going; its owner rolls it back as a whole.
    }
}

bool Savepoint::transacaoPerdida() const
{
    return !m_connection.connected() || m_connection.generation() != m_generation;
}

void Savepoint::run(const QByteArray& sql)
{
    // Never reconnect here: the transaction handle went with the old attachment.
    if (transacaoPerdida())
        throw DatabaseError(QStringLiteral("A conexão com o banco caiu; a transação foi desfeita pelo servidor."));
    Firebird::IAttachment* att = m_connection.attachment();
    m_connection.request([&](Firebird::ThrowStatusWrapper* st) {
        att->execute(st, m_tra, static_cast<unsigned>(sql.size()), sql.constData(), m_connection.dialect(), nullptr,
                     nullptr, nullptr, nullptr);
    });
}

void Savepoint::mark()
{
    // Taking a savepoint of the same name again moves it here.
    run("savepoint " + m_name);
    m_open = true;
}

void Savepoint::rollback()
{
    if (transacaoPerdida())
        return;
    run("rollback to savepoint " + m_name);
}

void Savepoint::release()
{
    if (!m_open)
        return;
    m_open = false;
    if (transacaoPerdida())
        return; // the caller's commit fails on its own
    run("release savepoint " + m_name + " only");
}

} // namespace db
