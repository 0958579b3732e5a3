/*
 * Tests that ScriptRunner::split cuts a script into statements at whatever terminator is current,
 * and that run executes them on a connection. Terminators inside comments and quoted literals do
 * not count, and SET TERM lines change the terminator. By default run throws db::DatabaseError at
 * the first failing statement; with false as its second argument it goes on and returns one
 * failure per rejected statement. The run tests use an empty TestDatabase and read the outcome
 * back through a db::Query on the same connection.
 */
#include "db/Connection.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using db::ScriptRunner;
using testing_support::TestDatabase;

TEST(ScriptRunner, SplitsOnTheCurrentTerminator)
{
    // The semicolons in the line comment, in the literal 'a;b' and in the block comment end
    // nothing. Between the two SET TERM lines the terminator is ^, so the ; inside the procedure
    // body stays in its statement.
    const QString script = QStringLiteral(
        "create table A (X varchar(10)); -- a comment; with a semicolon\n"
        "insert into A values ('a;b');\n"
        "/* block; comment */\n"
        "SET TERM ^ ;\n"
        "create procedure P as begin insert into A values ('x'); end^\n"
        "SET TERM ; ^\n"
        "insert into A values ('it''s');\n");
    const QStringList parts = ScriptRunner::split(script);
    // Four parts, because the SET TERM lines and the comments yield no statement and each part
    // loses its trailing terminator; the doubled quote in 'it''s' is kept as written.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("create table A (X varchar(10))"));
    EXPECT_EQ(parts[1], QStringLiteral("insert into A values ('a;b')"));
    EXPECT_EQ(parts[2], QStringLiteral("create procedure P as begin insert into A values ('x'); end"));
    EXPECT_EQ(parts[3], QStringLiteral("insert into A values ('it''s')"));
}

TEST(ScriptRunner, SkipsFailingStatementsWhenAskedAndReportsThem)
{
    TestDatabase tdb(TestDatabase::Kind::PrincipalEmpty);
    auto conn = tdb.connect();
    ScriptRunner runner(*conn);
    // Of the five statements, the repeated create and the insert into the unknown table fail; with
    // false the runner still runs the two inserts into T1, so the count read below is 2.
    const auto failures = runner.run(QStringLiteral("create table T1 (A integer);\n"
                                                    "create table T1 (A integer);\n"
                                                    "insert into T1 values (1);\n"
                                                    "insert into NO_SUCH_TABLE values (1);\n"
                                                    "insert into T1 values (2);\n"),
                                     false);
    // Failures come in script order, so the first one concerns the duplicate T1 and the second the
    // missing table.
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].message.contains(QStringLiteral("T1"))) << failures[0].message.toStdString();
    EXPECT_TRUE(failures[1].message.contains(QStringLiteral("NO_SUCH_TABLE"))) << failures[1].message.toStdString();

    db::Query q;
    q.setConnection(conn.get());
    q.setSql(QStringLiteral("select count(*) as N from T1"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 2);
}

TEST(ScriptRunner, StopsAtTheFirstErrorByDefault)
{
    TestDatabase tdb(TestDatabase::Kind::PrincipalEmpty);
    auto conn = tdb.connect();
    ScriptRunner runner(*conn);
    // Without the second argument the runner stops at the malformed select and throws instead of
    // returning failures.
    EXPECT_THROW(runner.run(QStringLiteral("create table T2 (A integer); select from;")), db::DatabaseError);
}
