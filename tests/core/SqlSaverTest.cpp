/*
 * Tests SqlSaver. OtimizarSQL breaks lines before keywords and repeatedly drops left joins whose
 * alias is no longer referenced; this is checked through a parameterized table. RemoverParenteses
 * deletes a parenthesised group at a given index. GravarSQL writes a query's text to name.sql and
 * the pruned text plus its parameter values to name_Otimizado.sql, in an SQL folder beside the
 * executable, then puts the pruned lines back into the query. The file tests point the executable
 * folder at a temporary directory, and the last of them runs the rewritten query against a test
 * database.
 */
#include "core/SqlSaver.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "platform/PlatformInfo.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using db::Query;
using platform::PlatformInfo;

namespace {

// One table row; label becomes the test's name, so it must stay unique and use only letters,
// digits and underscores.
struct PruneCase
{
    const char* label;
    const char* input;
    const char* expected;
};

class SqlSaverPruneTest : public ::testing::TestWithParam<PruneCase>
{
};

TEST_P(SqlSaverPruneTest, BreaksLinesAndPrunesUnusedLeftJoins)
{
    const PruneCase& c = GetParam();
    // Comparing as std::string makes gtest print both texts, with their \r and \n, when a case
    // fails.
    EXPECT_EQ(SqlSaver::OtimizarSQL(QString::fromUtf8(c.input)).toStdString(), std::string(c.expected));
}

// The line break goes before the blank in front of the keyword, so a keyword that starts a
// line leaves a lone CR and LF around it; both read as line breaks when the text goes back
// into a query.
const PruneCase kPruneCases[] = {
    {"InnerJoinStaysAndGainsLineBreak", "select * from A inner join B on B.ID = A.ID",
     "select * from A\r\n inner join B on B.ID = A.ID"},
    {"RightJoinStays", "select A.* from A right join B on B.ID = A.ID",
     "select A.* from A\r\n right join B on B.ID = A.ID"},
    {"UnusedLeftJoinGoes", "select A.* from A left join B on B.ID = A.ID", "select A.* from A\r\n "},
    {"KeywordsIgnoreCase", "SELECT a.* FROM a LEFT JOIN b ON b.id = a.id", "SELECT a.* FROM a\r\n "},
    {"LeftJoinUsedInSelectStays", "select B.NOME from A left join B on B.ID = A.ID",
     "select B.NOME from A\r\n left join B on B.ID = A.ID"},
    {"AliasBeforeOn", "select A.* from A left join B X on X.ID = A.ID", "select A.* from A\r\n "},
    {"AliasAfterAsIsUsed", "select X.N from A left join B as X on X.ID = A.ID",
     "select X.N from A\r\n left join B as X on X.ID = A.ID"},
    // The later join goes in the first pass; only then is the earlier one unreferenced.
    {"ChainGoesInTwoPasses", "select A.* from A left join B on B.ID = A.ID left join C on C.ID = B.ID",
     "select A.* from A\r\n \n "},
    {"LeftJoinUsedByInnerJoinStays",
     "select A.* from A left join B on B.ID = A.ID inner join C on C.ID = B.ID",
     "select A.* from A\r\n left join B on B.ID = A.ID\r\n inner join C on C.ID = B.ID"},
    // With no ON on its line the table name is the alias: T. does not count, TAB. does.
    // Its condition on the next line would be left behind: the join stays.
    {"OnNextLineStays", "select T.NOME from X left join TAB T\non T.ID = X.ID",
     "select T.NOME from X\r\n left join TAB T\non T.ID = X.ID"},
    {"OnNextLineTableNameReferenced", "select TAB.NOME from X left join TAB T\non T.ID = X.ID",
     "select TAB.NOME from X\r\n left join TAB T\non T.ID = X.ID"},
    // The arguments of a selectable procedure are no alias.
    {"ProcedureArgumentsSkipped", "select P.N from A left join PROC(1, (2)) P on P.ID = A.ID",
     "select P.N from A\r\n left join PROC(1, (2)) P on P.ID = A.ID"},
    {"ProcedureUnusedGoes", "select A.* from A left join PROC(1) P on P.ID = A.ID", "select A.* from A\r\n "},
    {"DerivedTableStays", "select A.* from A left join (select ID from B) D on D.ID = A.ID",
     "select A.* from A\r\n left join (select ID from B) D on D.ID = A.ID"},
    {"WhereAfterBlankBreaks", "select * from A where A.X = 1", "select * from A\r\n where A.X = 1"},
    {"WhereAtLineStartStays", "select * from A\nwhere A.X = 1", "select * from A\nwhere A.X = 1"},
    {"AlreadyBrokenTextStaysTheSame", "select * from A\r\n inner join B on B.ID = A.ID\r\n where B.X = 1",
     "select * from A\r\n inner join B on B.ID = A.ID\r\n where B.X = 1"},
};

// The name generator uses each row's label instead of an index, so a failing case is reported by
// name.
INSTANTIATE_TEST_SUITE_P(SqlSaver, SqlSaverPruneTest, ::testing::ValuesIn(kPruneCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The position must point at the "(" that opens the group. "x (a (b) c) y" at index 2 loses "(a
// (b) c)" and becomes "x  y". An unclosed group, or a position past the end, leaves the text
// unchanged.
TEST(SqlSaverTest, RemoverParentesesRemovesTheGroupWithEverythingNestedAndAfterIt)
{
    struct Case
    {
        const char* text;
        qsizetype position;
        const char* expected;
    };
    const Case cases[] = {
        {"x (a (b) c) y", 2, "x  y"},
        {"((x))", 0, ""},
        // A later group is removed first, then the group itself up to its first ")".
        {"f(a, (b), c) + (d)", 1, "f + "},
        {"(a (b", 0, "(a (b"},
        {"a) (b", 3, "a) (b"},
        {"(abc)", 10, "(abc)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlSaver::RemoverParenteses(QString::fromUtf8(c.text), c.position).toStdString(),
                  std::string(c.expected))
            << c.text << " at " << c.position;
}

// Fixture that redirects the executable folder to a fresh temporary directory for each test.
class SqlSaverFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        PlatformInfo::setExecutableDirForTests(dir.path());
    }
    void TearDown() override { PlatformInfo::setExecutableDirForTests(QString()); }

    // Returns a marker text for an absent file, so a missing file shows up as a mismatching
    // comparison.
    QByteArray read(const QString& name) const
    {
        QFile f(dir.path() + QStringLiteral("/SQL/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

// The join on B is never referenced, so it disappears. The second save starts from the pruned
// text, which prunes to itself. The original file holds the text exactly as set, ending in CRLF.
// The pruned file adds the parameters after two empty lines, and "João" is stored with its
// accented letter as a single byte. Afterwards the query holds the pruned lines, and its parameter
// value is kept.
TEST_F(SqlSaverFileTest, WritesOriginalAndPrunedTextWithParameterValues)
{
    Query q;
    q.setObjectName(QStringLiteral("sqlTeste"));
    q.setSql(QStringLiteral("select A.* from A left join B on B.ID = A.ID where A.ID = :ID and A.N = :NOME"));
    q.paramByName(QStringLiteral("ID")).setAsInteger(7);
    q.paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("João"));

    SqlSaver::GravarSQL(q);

    EXPECT_EQ(
        read(QStringLiteral("sqlTeste.sql")),
        QByteArray("select A.* from A left join B on B.ID = A.ID where A.ID = :ID and A.N = :NOME\r\n"));
    const QByteArray pruned("select A.* from A\r\n"
                            " \r\n"
                            " where A.ID = :ID and A.N = :NOME\r\n"
                            "\r\n"
                            "\r\n"
                            "--Parametros usados na consulta: \r\n"
                            "--ID: 7\r\n"
                            "--NOME: Jo\xE3o\r\n");
    EXPECT_EQ(read(QStringLiteral("sqlTeste_Otimizado.sql")), pruned);
    EXPECT_EQ(q.sql(), (QStringList{QStringLiteral("select A.* from A"), QStringLiteral(" "),
                                    QStringLiteral(" where A.ID = :ID and A.N = :NOME")}));
    EXPECT_EQ(q.paramByName(QStringLiteral("ID")).asInteger(), 7);

    // The second save starts from the pruned text, which prunes to itself.
    SqlSaver::GravarSQL(q);
    // The second original file holds the pruned lines from the first save, joined with CRLF.
    EXPECT_EQ(read(QStringLiteral("sqlTeste.sql")),
              QByteArray("select A.* from A\r\n \r\n where A.ID = :ID and A.N = :NOME\r\n"));
    EXPECT_EQ(read(QStringLiteral("sqlTeste_Otimizado.sql")), pruned);
}

// A name passed to GravarSQL overrides the object name. Without joins nothing is pruned, and
// without parameters nothing follows the query text, so both files are identical.
TEST_F(SqlSaverFileTest, GivenNameWinsAndQueryWithoutParametersGetsTextAlone)
{
    Query q;
    q.setObjectName(QStringLiteral("sqlIgnorado"));
    q.setSql(QStringList{QStringLiteral("select * from A"), QStringLiteral("order by 1")});

    SqlSaver::GravarSQL(q, QStringLiteral("Consulta"));

    EXPECT_EQ(read(QStringLiteral("Consulta.sql")), QByteArray("select * from A\r\norder by 1\r\n"));
    EXPECT_EQ(read(QStringLiteral("Consulta_Otimizado.sql")),
              QByteArray("select * from A\r\norder by 1\r\n"));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/SQL/sqlIgnorado.sql")));
}

// An identical "--ID: 5" line already in the text is not added again, although the parameter
// header is still written.
TEST_F(SqlSaverFileTest, ParameterLineAlreadyInTheTextIsNotRepeated)
{
    Query q;
    q.setObjectName(QStringLiteral("sqlRepetido"));
    q.setSql(QStringList{QStringLiteral("select * from A where A.ID = :ID"), QStringLiteral("--ID: 5")});
    q.paramByName(QStringLiteral("ID")).setAsInteger(5);

    SqlSaver::GravarSQL(q);

    EXPECT_EQ(read(QStringLiteral("sqlRepetido_Otimizado.sql")),
              QByteArray("select * from A\r\n where A.ID = :ID\r\n--ID: 5\r\n\r\n\r\n"
                         "--Parametros usados na consulta: \r\n"));
}

// The executable folder is placed under a regular file, so creating the SQL folder fails.
// GravarSQL then returns without throwing and leaves the query's text as it was.
TEST_F(SqlSaverFileTest, FolderThatCannotBeCreatedLeavesQueryAndCallerAlone)
{
    QFile blocker(dir.path() + QStringLiteral("/arquivo"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Using a regular file as the parent makes it impossible to create the SQL folder under it.
    PlatformInfo::setExecutableDirForTests(blocker.fileName() + QStringLiteral("/bin"));

    Query q;
    q.setObjectName(QStringLiteral("sqlTeste"));
    const QStringList original{QStringLiteral("select A.* from A left join B on B.ID = A.ID")};
    q.setSql(original);

    EXPECT_NO_THROW(SqlSaver::GravarSQL(q));
    EXPECT_EQ(q.sql(), original);
}

// Shows that only the failed file is skipped: the pruned file is still written and the query still
// receives the pruned lines.
TEST_F(SqlSaverFileTest, FileThatCannotBeWrittenIsSkipped)
{
    // A folder where the first file should go makes that write fail; the rest goes on.
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/SQL/sqlTeste.sql")));
    Query q;
    q.setObjectName(QStringLiteral("sqlTeste"));
    q.setSql(QStringLiteral("select A.* from A left join B on B.ID = A.ID"));

    EXPECT_NO_THROW(SqlSaver::GravarSQL(q));

    EXPECT_EQ(q.sql(), (QStringList{QStringLiteral("select A.* from A"), QStringLiteral(" ")}));
    EXPECT_EQ(read(QStringLiteral("sqlTeste_Otimizado.sql")), QByteArray("select A.* from A\r\n \r\n"));
}

// Inner joins are never pruned, and the line breaks turn into empty entries in sql(), the lone CR
// and LF noted above the prune table. The query must still bind COD, open and return the single
// expected row.
TEST_F(SqlSaverFileTest, BoxQueryKeepsItsJoinsAndParameterAndStillRuns)
{
    testing_support::TestDatabase tdb;
    auto conn = tdb.connect();
    const QString select =
        QStringLiteral("select C.PROD_CX, P.DESC_PR, C.PADRON_CX, PP.DESC_PP, C.TAM_CX, C.MARCA_CX");
    const QString from = QStringLiteral("from CODCXUNIT C");
    const QString produto = QStringLiteral("inner join PRODUTO P on P.COD_PR = C.PROD_CX");
    const QString padroniz = QStringLiteral(
        "inner join PADRONIZ_PRODUTO PP on PP.PROD_PP = C.PROD_CX and PP.PADRONIZ_PP = C.PADRON_CX");
    const QString where = QStringLiteral("where CODIGO_CX=:COD");

    Query q;
    q.setConnection(conn.get());
    q.setObjectName(QStringLiteral("sqlCaixa"));
    q.setSql(QStringList{select, from, produto, padroniz, where});
    q.paramByName(QStringLiteral("COD")).setAsLargeInt(123);

    SqlSaver::GravarSQL(q);

    EXPECT_EQ(q.sql(), (QStringList{select, from, QString(), QString(), produto, QString(), QString(),
                                    padroniz, where}));
    EXPECT_TRUE(read(QStringLiteral("sqlCaixa_Otimizado.sql"))
                    .endsWith("--Parametros usados na consulta: \r\n--COD: 123\r\n"));

    // Opening the query proves that the rewritten lines, empty entries included, still form valid
    // SQL with the parameter bound.
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.fieldByName(QStringLiteral("PROD_CX")).asString(), QStringLiteral("1001"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DESC_PR")).asString(),
              QStringLiteral("SAPATO SOCIAL MASCULINO EM COURO"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("PADRON_CX")).asString(), QStringLiteral("001"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DESC_PP")).asString(), QStringLiteral("PRETO"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("TAM_CX")).asString(), QStringLiteral("39"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("MARCA_CX")).asString(), QStringLiteral("PASSO FIRME"));
    q.next();
    // Exactly one box row matches code 123.
    EXPECT_TRUE(q.eof());
}

} // namespace

// Position 1 is the first "(", right after "x". Removing the whole nest leaves only the text on
// either side.
TEST(SqlSaverTest, RemoverParentesesCopesWithVeryDeepNesting)
{
    // As many groups as a hostile text may hold: no stack exhaustion, the whole nest goes.
    const QString aninhado = QString(200000, QLatin1Char('(')) + QString(200000, QLatin1Char(')'));
    EXPECT_EQ(SqlSaver::RemoverParenteses(QStringLiteral("x") + aninhado + QStringLiteral("y"), 1), QStringLiteral("xy"));
}
