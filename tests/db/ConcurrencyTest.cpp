/*
 * Tests two behaviours of connections: a second connection's locking select waits while the first
 * holds an uncommitted update and then reads the committed value, and a query reopened after its
 * connection was closed attaches again.
 */
#include "db/DatabaseError.h"
#include "support/DbModeTest.h"

#include <atomic>
#include <chrono>
#include <thread>

using testing_support::DbModeTest;

namespace {

class ConcurrencyTest : public DbModeTest
{
};

TEST_P(ConcurrencyTest, ALockingSelectWaitsForTheHolderAndThenReadsTheNewestRow)
{
    query(QStringLiteral("insert into FILIAL (COD_FI, NOME_FI) values (1, 'Antes')"))->execSql();
    conn->startTransaction();
    query(QStringLiteral("update FILIAL set NOME_FI = 'Depois' where COD_FI = 1"))->execSql();

    // The station thread writes done while the main thread reads it, so it is atomic; seen and
    // error are read only after join.
    std::atomic<bool> done{false};
    QString seen, error;
    const QStringList params = database->params();
    std::thread station([&] {
        try {
            db::Connection other;
            other.setParams(params);
            other.startTransaction();
            db::Query q;
            q.setConnection(&other);
            q.setSql(QStringLiteral("select NOME_FI from FILIAL where COD_FI = 1 with lock"));
            q.open();
            seen = q.fieldByName(QStringLiteral("NOME_FI")).asString();
            q.close();
            other.commit();
        } catch (const db::DatabaseError& e) {
            error = e.message();
        }
        done = true;
    });
    // The pause gives the station time to reach its locking select; had it finished by then, it
    // did not wait for the uncommitted update.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(done) << "the second station did not wait for the lock";
    // The commit releases the row lock so the blocked select can end and read 'Depois'; joining
    // before it would wait on a thread that is itself waiting on this lock.
    conn->commit();
    station.join();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(seen, QStringLiteral("Depois"));
}

TEST_P(ConcurrencyTest, AConnectionReopensItselfAfterBeingClosed)
{
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$database")).asInteger(), 1);
    auto q = query(QStringLiteral("select count(*) from rdb$database"));
    q->open();
    // Closing drops the attachment the open query was prepared on.
    conn->close();
    EXPECT_FALSE(conn->connected());
    q->open(); // the prepared statement belonged to the old attachment
    EXPECT_EQ(q->field(0).asInteger(), 1);
}

GAVINET_BOTH_MODES(ConcurrencyTest);

} // namespace
