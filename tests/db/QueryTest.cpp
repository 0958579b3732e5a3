/*
 * Exercises db::Query and db::StoredProc against a database through DbModeTest. That base supplies
 * query(), scalar(), conn and database. Each suite is parameterized with TEST_P and registered
 * with GAVINET_BOTH_MODES. The tests cover named-parameter binding and detection, and how nulls
 * read. They check exact round trips of decimals, large integers, timestamps, long text and
 * accented text. They also cover autocommit versus explicit transactions, server error messages
 * and stored procedure calls, sometimes reading through a second connection.
 */
#include "db/DatabaseError.h"
#include "db/StoredProc.h"
#include "support/DbModeTest.h"

using db::DatabaseError;
using db::Decimal;
using db::Query;
using db::Value;
using testing_support::DbModeTest;

namespace {

class QueryTest : public DbModeTest
{
};

// Parameter names match regardless of case: :grupo, :Nome and :VALOR are set as GRUPO, nome and
// Valor. The same insert runs three times with new values.
TEST_P(QueryTest, BindsNamedParametersIgnoringCaseAndRepeats)
{
    auto ins = query(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values (:grupo, :Nome, :VALOR)"));
    for (const auto& [name, value] : {std::pair{"A", "1"}, {"B", "2"}, {"C", "B"}}) {
        ins->paramByName(QStringLiteral("GRUPO")).setAsString(QStringLiteral("G"));
        ins->paramByName(QStringLiteral("nome")).setAsString(QString::fromUtf8(name));
        ins->paramByName(QStringLiteral("Valor")).setAsString(QString::fromUtf8(value));
        ins->execSql();
        EXPECT_EQ(ins->rowsAffected(), 1);
    }
    // :X and :x name one parameter, so the select has 2 parameters, not 3. With X = 'B', VALOR_PA
    // = 'B' also matches the row for C, so the result is B and C.
    auto sel = query(QStringLiteral("select PARAM_PA from PARAM where GRUPO_PA = :G and (PARAM_PA = :X or VALOR_PA = :x)\n"
                                    "order by PARAM_PA"));
    EXPECT_EQ(sel->params().count(), 2);
    sel->paramByName(QStringLiteral("g")).setAsString(QStringLiteral("G"));
    sel->paramByName(QStringLiteral("X")).setAsString(QStringLiteral("B"));
    QStringList found;
    for (sel->open(); !sel->eof(); sel->next())
        found << sel->fieldByName(QStringLiteral("param_pa")).asString();
    EXPECT_EQ(found, (QStringList{QStringLiteral("B"), QStringLiteral("C")}));

    // Closed and opened again with another value, on the same prepared statement.
    sel->close();
    // Only X changes; G keeps its bound value 'G' across close and open.
    sel->paramByName(QStringLiteral("X")).setAsString(QStringLiteral("A"));
    sel->open();
    EXPECT_EQ(sel->fieldByName(QStringLiteral("PARAM_PA")).asString(), QStringLiteral("A"));
    sel->next();
    EXPECT_TRUE(sel->eof());
}

TEST_P(QueryTest, ColonsInsideLiteralsAndIdentifiersAreNotParameters)
{
    // ':NAO' inside a string literal, "A:B" as a quoted identifier and '12:30' inside the cast are
    // not parameters. Only :UM counts.
    auto q = query(QStringLiteral("select ':NAO' as \"A:B\", cast('12:30' as time) as T from rdb$database where 1 = :UM"));
    ASSERT_EQ(q->params().count(), 1);
    q->paramByName(QStringLiteral("UM")).setAsInteger(1);
    q->open();
    EXPECT_EQ(q->fieldByName(QStringLiteral("A:B")).asString(), QStringLiteral(":NAO"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("T")).asTime(), QTime(12, 30));
}

TEST_P(QueryTest, NullsReadAsEmptyTextAndZero)
{
    auto ins = query(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'N', :V)"));
    // clear() binds SQL null, which reads back below as isNull and empty text.
    ins->paramByName(QStringLiteral("V")).clear();
    ins->execSql();
    auto q = query(QStringLiteral("select VALOR_PA, cast(null as integer) as I from PARAM where PARAM_PA = 'N'"));
    q->open();
    EXPECT_TRUE(q->fieldByName(QStringLiteral("VALOR_PA")).isNull());
    EXPECT_EQ(q->fieldByName(QStringLiteral("VALOR_PA")).asString(), QString());
    EXPECT_EQ(q->fieldByName(QStringLiteral("I")).asInteger(), 0);
    // A row whose columns are all null still counts, so the result is not empty.
    EXPECT_FALSE(q->isEmpty());

    auto none = query(QStringLiteral("select VALOR_PA from PARAM where PARAM_PA = 'nada'"));
    none->open();
    EXPECT_TRUE(none->isEmpty());
    EXPECT_TRUE(none->eof());
    // On an empty result the field still exists and reads as empty text instead of throwing.
    EXPECT_EQ(none->fieldByName(QStringLiteral("VALOR_PA")).asString(), QString());
}

TEST_P(QueryTest, ExactNumbersTimestampsAndWholeTextBlobsRoundTrip)
{
    QString longText;
    // 20000 pieces of 6 characters make an accented text of 120000 characters, which is compared
    // back whole.
    for (int i = 0; i < 20000; ++i)
        longText += QStringLiteral("ação%1;").arg(i % 10);
    const QDateTime when(QDate(2026, 12, 12), QTime(13, 14, 15, 678));
    auto ins = query(QStringLiteral(
        "insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV, MARCA_MV,\n"
        " FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV, PRECO_MV, OBS_MV, CODIGO_CXUNIT_MV)\n"
        "values (0, 'D', :DATA, 'E', 'P', 'PA', '01', 1, '40', '**', 1, 1, :PRECO, :OBS, :CX)"));
    ins->paramByName(QStringLiteral("DATA")).setAsDateTime(when);
    // 1234567890123 at scale 2 is 12345678901.23, which is what asString reads back.
    ins->paramByName(QStringLiteral("PRECO")).setAsDecimal(Decimal{1234567890123, 2});
    ins->paramByName(QStringLiteral("OBS")).setAsString(longText);
    ins->paramByName(QStringLiteral("CX")).setAsLargeInt(999999999999999999LL);
    ins->execSql();

    auto q = query(QStringLiteral("select * from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = :CX"));
    // Here the 18-digit key is bound as text, and the select still finds the row.
    q->paramByName(QStringLiteral("CX")).setAsString(QStringLiteral("999999999999999999"));
    q->open();
    ASSERT_FALSE(q->eof());
    EXPECT_GT(q->fieldByName(QStringLiteral("CODIGO_MV")).asInteger(), 0); // the trigger numbered it
    EXPECT_EQ(q->fieldByName(QStringLiteral("DATA_MV")).asDateTime(), when);
    EXPECT_EQ(q->fieldByName(QStringLiteral("PRECO_MV")).asString(), QStringLiteral("12345678901.23"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("OBS_MV")).asString(), longText);
    EXPECT_EQ(q->fieldByName(QStringLiteral("CODIGO_CXUNIT_MV")).asLargeInt(), 999999999999999999LL);
    EXPECT_EQ(q->fieldByName(QStringLiteral("ENTSAI_MV")).asString(), QStringLiteral("E"));
    // One less than the stored barcode is another box: the comparison is exact.
    q->close();
    q->paramByName(QStringLiteral("CX")).setAsLargeInt(999999999999999998LL);
    q->open();
    EXPECT_TRUE(q->eof());
}

TEST_P(QueryTest, AccentedTextRoundTripsInWindows1252)
{
    const QString text = QStringLiteral("Calçado Ação Pé de Vento € – Ü");
    // Both the bound parameter and the literal written inside the SQL must read back equal to
    // text.
    auto ins = query(QStringLiteral("insert into PRODUTO (COD_PR, DESC_PR) values ('X1', :D)"));
    ins->paramByName(QStringLiteral("D")).setAsString(text);
    ins->execSql();
    auto lit = query(QStringLiteral("insert into PRODUTO (COD_PR, DESC_PR) values ('X2', 'Calçado Ação Pé de Vento € – Ü')"));
    lit->execSql();
    EXPECT_EQ(scalar(QStringLiteral("select DESC_PR from PRODUTO where COD_PR = 'X1'")).asString(), text);
    EXPECT_EQ(scalar(QStringLiteral("select DESC_PR from PRODUTO where COD_PR = 'X2'")).asString(), text);
    // Stored as one byte per character: the server counts 31 characters.
    EXPECT_EQ(scalar(QStringLiteral("select octet_length(DESC_PR) from PRODUTO where COD_PR = 'X1'")).asInteger(),
              text.size());
}

TEST_P(QueryTest, StatementsOutsideATransactionCommitAtOnce)
{
    // The second connection sees the row at once, so execSql outside a transaction has already
    // committed.
    auto other = database->connect();
    query(QStringLiteral("insert into FILIAL (COD_FI, NOME_FI) values (7, 'Sete')"))->execSql();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FILIAL where COD_FI = 7"), other.get()).asInteger(), 1);
}

TEST_P(QueryTest, CommitKeepsAndRollbackDiscardsEverythingSinceTheStart)
{
    auto other = database->connect();
    // The same descriptor is passed to startTransaction, rollback and commit.
    const db::TransactionDesc desc{1, db::IsolationLevel::ReadCommitted};

    conn->startTransaction(desc);
    EXPECT_TRUE(conn->inTransaction());
    query(QStringLiteral("insert into FILIAL (COD_FI) values (11)"))->execSql();
    query(QStringLiteral("insert into FILIAL (COD_FI) values (12)"))->execSql();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FILIAL where COD_FI in (11, 12)")).asInteger(), 2);
    conn->rollback(desc);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FILIAL where COD_FI in (11, 12)")).asInteger(), 0);

    conn->startTransaction(desc);
    query(QStringLiteral("insert into FILIAL (COD_FI) values (13)"))->execSql();
    // Before the commit, the other connection does not yet see row 13.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FILIAL where COD_FI = 13"), other.get()).asInteger(), 0);
    conn->commit(desc);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FILIAL where COD_FI = 13"), other.get()).asInteger(), 1);
}

TEST_P(QueryTest, ServerErrorsCarryTheServersMessage)
{
    try {
        query(QStringLiteral("select from nowhere"))->open();
        FAIL() << "bad SQL was accepted";
    } catch (const DatabaseError& e) {
        // The message must carry the server's own wording, not just a generic failure.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Token unknown"))) << e.message().toStdString();
    }
    query(QStringLiteral("insert into FILIAL (COD_FI) values (21)"))->execSql();
    try {
        query(QStringLiteral("insert into FILIAL (COD_FI) values (21)"))->execSql();
        FAIL() << "duplicate key was accepted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PK_FILIAL"))) << e.message().toStdString();
        // The failed insert leaves no transaction open on the connection.
        EXPECT_FALSE(conn->inTransaction());
    }
    // The connection still works after errors.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FILIAL where COD_FI = 21")).asInteger(), 1);
}

TEST_P(QueryTest, UnknownFieldOrParameterIsAClearError)
{
    auto q = query(QStringLiteral("select COD_FI from FILIAL where COD_FI = :F"));
    // An unknown name throws at lookup, whether for a parameter before open or for a field after
    // it.
    EXPECT_THROW(q->paramByName(QStringLiteral("NOPE")), DatabaseError);
    q->paramByName(QStringLiteral("F")).setAsInteger(1);
    q->open();
    EXPECT_THROW(q->fieldByName(QStringLiteral("NOPE")), DatabaseError);
}

TEST_P(QueryTest, StoredProcedureRunsWithNamedInputs)
{
    db::StoredProc proc;
    // The connection and the procedure name are set before any paramByName call. execProc runs the
    // procedure, and the row it writes to LOG_ALTERACOES is read back.
    proc.setConnection(conn.get());
    proc.setProcedureName(QStringLiteral("GRAVALOG"));
    proc.paramByName(QStringLiteral("chave")).setAsString(QStringLiteral("K1"));
    proc.paramByName(QStringLiteral("ARQ")).setAsString(QStringLiteral("FILIAL"));
    proc.paramByName(QStringLiteral("CAMPO")).setAsString(QStringLiteral("NOME_FI"));
    proc.paramByName(QStringLiteral("USUARIO")).setAsString(QStringLiteral("ANA"));
    proc.paramByName(QStringLiteral("DATA")).setAsDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    proc.paramByName(QStringLiteral("VRANT")).setAsString(QStringLiteral("Antes"));
    proc.paramByName(QStringLiteral("VRATU")).setAsString(QStringLiteral("Depois"));
    proc.execProc();
    auto q = query(QStringLiteral("select CHAVE_LA, CAMPO_LA, VRANT_LA, VRATU_LA from LOG_ALTERACOES"));
    q->open();
    ASSERT_FALSE(q->eof());
    EXPECT_EQ(q->fieldByName(QStringLiteral("CHAVE_LA")).asString(), QStringLiteral("K1"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("VRATU_LA")).asString(), QStringLiteral("Depois"));
}

GAVINET_BOTH_MODES(QueryTest);

} // namespace

namespace {

class QueryParamCheckTest : public testing_support::DbModeTest
{
};

TEST_P(QueryParamCheckTest, WithTheCheckOffPsqlVariablesReachTheServerAsWritten)
{
    // The query starts with empty SQL so that setParamCheck(false) is already in force when setSql
    // reads the text. :i is then left as written, params stays empty, and the block inserts 100 to
    // 102.
    auto q = query(QString());
    q->setParamCheck(false);
    q->setSql(QStringLiteral("execute block as declare i integer = 0; begin while (i < 3) do begin"
                             " insert into FILIAL (COD_FI) values (:i + 100); i = i + 1; end end"));
    EXPECT_EQ(q->params().count(), 0);
    q->execSql();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FILIAL where COD_FI between 100 and 102")).asInteger(), 3);
}

GAVINET_BOTH_MODES(QueryParamCheckTest);

} // namespace
