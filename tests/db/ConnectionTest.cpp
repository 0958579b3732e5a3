#include "db/Connection.h"
#include "db/Query.h"
#include "support/DbModeTest.h"
#include "support/EncaminhadorTcp.h"

#include <QElapsedTimer>
#include <future>

using testing_support::DbModeTest;
using testing_support::TestDatabase;

namespace {

class ConnectionTest : public DbModeTest
{
};

// The embedded engine keeps its small cache and holds the file for this process alone,
// which the scan relies on to keep its box lock in memory; a server connection does
// neither.
TEST_P(ConnectionTest, TheEmbeddedEngineHoldsTheFileAloneWithItsSmallCache)
{
    const bool embutido = GetParam() == TestDatabase::Mode::Embedded;
    const int paginas = scalar(QStringLiteral("select MON$PAGE_BUFFERS from MON$DATABASE")).asInteger();
    EXPECT_EQ(conn->fileHeldByThisProcess(), embutido);
    if (embutido)
        EXPECT_EQ(paginas, db::Connection::kPaginasCacheEmbutido);
    else
        EXPECT_NE(paginas, db::Connection::kPaginasCacheEmbutido);
    // A second attachment in this process shares the file.
    auto outra = database->connect();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$database"), outra.get()).asInteger(), 1);
    EXPECT_EQ(outra->fileHeldByThisProcess(), embutido);
    conn->close();
    EXPECT_FALSE(conn->fileHeldByThisProcess());
}

GAVINET_BOTH_MODES(ConnectionTest);

// A call whose answer will never come (the link hangs, or the server forgot the connection)
// blocks its thread: the client has no read timeout. Another thread cuts it; the call comes
// back as a lost connection, and the next use attaches again.
TEST(ConnectionAbortTest, AnotherThreadCutsACallWhoseAnswerNeverComes)
{
    if (!TestDatabase::serverAvailable())
        GTEST_SKIP() << "no test server";
    TestDatabase banco(TestDatabase::Kind::Principal, TestDatabase::Mode::Server);
    const QString loc = banco.location(); // host/port:path
    testing_support::EncaminhadorTcp link(
        loc.section(QLatin1Char(':'), 0, 0).section(QLatin1Char('/'), 1, 1).toUShort());
    QStringList params = banco.params();
    for (QString& p : params)
        if (p.startsWith(QLatin1String("Database=")))
            p = QStringLiteral("Database=127.0.0.1/%1:%2").arg(link.porta()).arg(loc.mid(loc.indexOf(QLatin1Char(':')) + 1));
    db::Connection c;
    c.setParams(params);
    db::Query q;
    q.setConnection(&c);
    q.setSql(QStringLiteral("select count(*) from RDB$DATABASE"));
    q.open();
    q.close();

    link.pausar();
    auto chamada = std::async(std::launch::async, [&q]() -> QString {
        try {
            q.open();
            return QStringLiteral("answered");
        } catch (const db::DatabaseError& e) {
            return e.isConnectionLost() ? QStringLiteral("lost") : e.message();
        }
    });
    EXPECT_EQ(chamada.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout)
        << "the call did not wait for the hung link";
    QElapsedTimer relogio;
    relogio.start();
    c.abortar();
    ASSERT_EQ(chamada.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the cut did not end the call";
    EXPECT_EQ(chamada.get(), QStringLiteral("lost"));
    EXPECT_FALSE(c.connected());
    // Nothing to cut now: a second cut is harmless.
    c.abortar();

    link.retomar();
    q.close();
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    q.close();
    c.close();
    c.abortar();
}

} // namespace
