#include "db/Connection.h"
#include "support/DbModeTest.h"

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

} // namespace
