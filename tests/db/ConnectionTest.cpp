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

// A server database reached through the tests' forwarder, and the parameters that go through it.
struct BancoPeloEncaminhador
{
    TestDatabase banco{TestDatabase::Kind::Principal, TestDatabase::Mode::Server};
    const QString loc = banco.location(); // host/port:path
    testing_support::EncaminhadorTcp link{loc.section(QLatin1Char(':'), 0, 0).section(QLatin1Char('/'), 1, 1).toUShort()};
    QStringList params = [this] {
        QStringList ps = banco.params();
        for (QString& p : ps)
            if (p.startsWith(QLatin1String("Database=")))
                p = QStringLiteral("Database=127.0.0.1/%1:%2").arg(link.porta()).arg(loc.mid(loc.indexOf(QLatin1Char(':')) + 1));
        return ps;
    }();
};

// A call whose answer will never come (the link hangs, or the server forgot the connection)
// blocks its thread: the client has no read timeout. Another thread cuts it; the call comes
// back as a lost connection, and the next use attaches again.
TEST(ConnectionAbortTest, AnotherThreadCutsACallWhoseAnswerNeverComes)
{
    if (!TestDatabase::serverAvailable())
        GTEST_SKIP() << "no test server";
    BancoPeloEncaminhador ligacao;
    testing_support::EncaminhadorTcp& link = ligacao.link;
    const QStringList& params = ligacao.params;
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

// A program's connection sits idle between a user's actions; a link cut meanwhile (here every
// connection through the forwarder reset) is found out by the next statement. With the
// program's setting, a statement that starts its own transaction attaches again and runs,
// once and only once; without it, or inside an explicit transaction, the statement fails as a
// lost connection and the use after it attaches again.
TEST(ConnectionIdleLinkTest, AStatementAfterACutLinkAttachesAgainWhereNothingHadRun)
{
    if (!TestDatabase::serverAvailable())
        GTEST_SKIP() << "no test server";
    BancoPeloEncaminhador ligacao;
    TestDatabase& banco = ligacao.banco;
    testing_support::EncaminhadorTcp& link = ligacao.link;
    const QStringList& params = ligacao.params;
    auto direta = banco.connect();
    db::Query conta;
    conta.setConnection(direta.get());
    conta.setSql(QStringLiteral("select count(*) from PRODUTO where COD_PR = 'IDLE'"));
    const auto contar = [&] {
        conta.open();
        const int n = conta.field(0).asInteger();
        conta.close();
        return n;
    };
    db::Query apaga;
    apaga.setConnection(direta.get());
    apaga.setSql(QStringLiteral("delete from PRODUTO where COD_PR = 'IDLE'"));

    struct Caso
    {
        const char* nome;
        bool reanexar;   // the program's setting
        bool explicita;  // the statement runs in a transaction started before the cut
        bool respondida; // the first statement after the cut is answered
    };
    for (const Caso caso : {Caso{"program connection", true, false, true}, Caso{"setting off", false, false, false},
                            Caso{"explicit transaction", true, true, false}}) {
        SCOPED_TRACE(caso.nome);
        db::Connection c;
        c.setParams(params);
        c.setReattachWhenIdleLinkLost(caso.reanexar);
        db::Query insere;
        insere.setConnection(&c);
        insere.setSql(QStringLiteral("insert into PRODUTO (COD_PR, DESC_PR) values ('IDLE', 'Idle')"));
        db::Query le;
        le.setConnection(&c);
        le.setSql(QStringLiteral("select count(*) from RDB$DATABASE"));
        le.open();
        le.close();
        if (caso.explicita)
            c.startTransaction();
        const quint64 anexo = c.generation();

        link.reiniciar();
        // A write: answered, it is in the table once; refused, it is not there at all.
        bool respondida = true;
        try {
            insere.execSql();
            if (caso.explicita)
                c.commit();
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
            respondida = false;
        }
        EXPECT_EQ(respondida, caso.respondida);
        EXPECT_EQ(contar(), respondida ? 1 : 0);
        EXPECT_NE(c.generation(), anexo) << "the cut went unseen";
        // The next statement finds the connection attached again in every case.
        le.open();
        EXPECT_EQ(le.field(0).asInteger(), 1);
        le.close();
        apaga.execSql();
    }
}

} // namespace
