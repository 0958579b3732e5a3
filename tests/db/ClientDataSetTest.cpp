/*
 * Exercises a client dataset over FILIAL, REPORTS and PROD_ESTOQUE_MOV: loading rows with their
 * field definitions, logging inserts, edits and deletes, and writing them with applyUpdates. The
 * failure cases pin down its rules. A batch stores all or nothing of its own work, a row changed
 * elsewhere since it was read is refused, derived columns cannot be written, and every failed row
 * is reported. Each test wires a query, a provider and a dataset through Wired and checks results
 * with count or scalar queries. The last test sorts and searches rows loaded straight from memory.
 */
#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "db/DatabaseError.h"
#include "support/DbModeTest.h"

using db::ClientDataSet;
using db::DatabaseError;
using db::DataSetProvider;
using db::Value;
using testing_support::DbModeTest;

namespace {

// A client dataset over one query, the way windows wire theirs.
struct Wired
{
    // Declared in wiring order, so destruction removes the dataset first, then the provider, then
    // the query.
    db::Query query;
    DataSetProvider provider;
    ClientDataSet cds;

    Wired(db::Connection* conn, const QString& sql)
    {
        query.setConnection(conn);
        query.setSql(sql);
        provider.setDataSet(&query);
        cds.setProvider(&provider);
        cds.setObjectName(QStringLiteral("cdsTeste"));
    }
};

class ClientDataSetTest : public DbModeTest
{
protected:
    void SetUp() override
    {
        DbModeTest::SetUp();
        if (IsSkipped())
            return;
        // Seeds branches 1 to 3, all in 'Franca'; later tests reuse these codes to cause duplicate
        // keys.
        for (int i = 1; i <= 3; ++i)
            query(QStringLiteral("insert into FILIAL (COD_FI, NOME_FI, CIDADE_FI) values (%1, 'Filial %1', 'Franca')")
                      .arg(i))
                ->execSql();
    }

    int count(const QString& where)
    {
        // The condition is appended verbatim to the FILIAL count.
        return scalar(QStringLiteral("select count(*) from FILIAL where ") + where).asInteger();
    }
};

TEST_P(ClientDataSetTest, HoldsEveryRowWithItsFieldDefinitions)
{
    Wired w(conn.get(), QStringLiteral("select * from FILIAL order by COD_FI"));
    w.cds.open();
    EXPECT_EQ(w.cds.recordCount(), 3);
    // Field lookup by name ignores case.
    const int nome = w.cds.fieldIndex(QStringLiteral("nome_fi"));
    ASSERT_GE(nome, 0);
    EXPECT_EQ(w.cds.fieldDefs()[nome].type, db::FieldType::String);
    // The size comes from the column definition read at open.
    EXPECT_EQ(w.cds.fieldDefs()[nome].size, 60);
    QStringList names;
    for (w.cds.first(); !w.cds.eof(); w.cds.next())
        names << w.cds.fieldByName(QStringLiteral("NOME_FI")).asString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Filial 1"), QStringLiteral("Filial 2"), QStringLiteral("Filial 3")}));
}

TEST_P(ClientDataSetTest, AppliesInsertsEditsAndDeletesTogether)
{
    Wired w(conn.get(), QStringLiteral("select * from FILIAL order by COD_FI"));
    w.cds.open();
    w.cds.append();
    w.cds.fieldByName(QStringLiteral("COD_FI")).setAsInteger(4);
    w.cds.fieldByName(QStringLiteral("NOME_FI")).setAsString(QStringLiteral("Nova"));
    w.cds.post();
    w.cds.first();
    w.cds.edit();
    w.cds.fieldByName(QStringLiteral("NOME_FI")).setAsString(QStringLiteral("Matriz"));
    w.cds.post();
    w.cds.setRecNo(2);
    // Record 2 is COD_FI 2, as the check after the apply confirms.
    w.cds.deleteRecord();
    EXPECT_EQ(w.cds.changeCount(), 3);

    // All three changes go in one call: 0 failed rows and an empty log afterwards.
    EXPECT_EQ(w.cds.applyUpdates(0), 0);
    EXPECT_EQ(w.cds.changeCount(), 0);
    EXPECT_EQ(count(QStringLiteral("COD_FI = 4 and NOME_FI = 'Nova'")), 1);
    // The edit set only NOME_FI, and CIDADE_FI keeps its stored value.
    EXPECT_EQ(count(QStringLiteral("COD_FI = 1 and NOME_FI = 'Matriz' and CIDADE_FI = 'Franca'")), 1);
    EXPECT_EQ(count(QStringLiteral("COD_FI = 2")), 0);
}

TEST_P(ClientDataSetTest, AFailingRowStoresNothingOfTheBatch)
{
    Wired w(conn.get(), QStringLiteral("select * from FILIAL"));
    w.cds.open();
    w.cds.append();
    w.cds.fieldByName(QStringLiteral("COD_FI")).setAsInteger(5);
    w.cds.post();
    w.cds.append();
    w.cds.fieldByName(QStringLiteral("COD_FI")).setAsInteger(1); // already there
    w.cds.post();
    try {
        // With maxErrors 0 the first failure throws, and the error text names the violated
        // constraint.
        w.cds.applyUpdates(0);
        FAIL() << "duplicate key applied";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PK_FILIAL"))) << e.message().toStdString();
    }
    // Row 5 came first in the batch, yet it was not kept.
    EXPECT_EQ(count(QStringLiteral("COD_FI = 5")), 0);
    // Both changes stay logged, so the caller can correct them and retry.
    EXPECT_EQ(w.cds.changeCount(), 2);
}

TEST_P(ClientDataSetTest, AFailingBatchInsideATransactionLeavesTheRestOfTheTransaction)
{
    // The caller's own transaction holds row 8 before the dataset is opened.
    conn->startTransaction();
    query(QStringLiteral("insert into FILIAL (COD_FI) values (8)"))->execSql();
    Wired w(conn.get(), QStringLiteral("select * from FILIAL"));
    w.cds.open();
    w.cds.append();
    w.cds.fieldByName(QStringLiteral("COD_FI")).setAsInteger(9);
    w.cds.post();
    w.cds.append();
    w.cds.fieldByName(QStringLiteral("COD_FI")).setAsInteger(8);
    w.cds.post();
    // The batch fails on the duplicate 8.
    EXPECT_THROW(w.cds.applyUpdates(0), DatabaseError);
    conn->commit();
    // After the commit, the caller's row 8 survives and the batch's row 9 does not.
    EXPECT_EQ(count(QStringLiteral("COD_FI = 8")), 1);
    EXPECT_EQ(count(QStringLiteral("COD_FI = 9")), 0);
}

TEST_P(ClientDataSetTest, ARowChangedByAnotherStationSinceItWasReadFailsTheApply)
{
    Wired w(conn.get(), QStringLiteral("select * from FILIAL where COD_FI = 1"));
    w.cds.open();
    auto other = database->connect();
    // Another connection changes a column that this dataset does not edit, and the apply below
    // still refuses the row.
    query(QStringLiteral("update FILIAL set CIDADE_FI = 'Birigui' where COD_FI = 1"), other.get())->execSql();

    w.cds.edit();
    w.cds.fieldByName(QStringLiteral("NOME_FI")).setAsString(QStringLiteral("Mudou"));
    w.cds.post();
    try {
        w.cds.applyUpdates(0);
        FAIL() << "stale row applied";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("alterado por outro usuário"))) << e.message().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("NOME_FI = 'Mudou'")), 0);

    // The same goes for deleting it.
    w.cds.cancelUpdates();
    w.cds.deleteRecord();
    EXPECT_THROW(w.cds.applyUpdates(0), DatabaseError);
    EXPECT_EQ(count(QStringLiteral("COD_FI = 1")), 1);
}

TEST_P(ClientDataSetTest, TextLongerThanItsColumnIsCutAndTheDatabaseNumbersTheRow)
{
    // No row has CODIGO_MV 0, so the dataset opens empty with only its field definitions.
    Wired w(conn.get(), QStringLiteral("select * from PROD_ESTOQUE_MOV\nwhere CODIGO_MV=0"));
    w.cds.open();
    EXPECT_EQ(w.cds.recordCount(), 0);
    w.cds.append();
    const auto set = [&](const char* f, const Value& v) { w.cds.fieldByName(QString::fromUtf8(f)).setValue(v); };
    set("CODIGO_MV", 0);
    set("DOCTO_MV", QStringLiteral("BIPSAIDA"));
    set("DATA_MV", QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    set("ENTSAI_MV", QStringLiteral("S"));
    set("PROD_MV", QStringLiteral("1001"));
    set("PADRON_MV", QStringLiteral("01"));
    set("MARCA_MV", QStringLiteral("01"));
    set("FILIAL_MV", 1);
    set("NUMERACAO_MV", QStringLiteral("38"));
    set("GRADE_MV", QStringLiteral("**"));
    set("QTDE_MV", 1);
    set("QTPEND_MV", 1);
    set("USUARIO_MV", QStringLiteral("BIPAGEM_SAIDA"));
    set("CODIGO_CXUNIT_MV", QStringLiteral("123456789012345678"));
    // The value is cut to the column size when it is assigned, before post.
    EXPECT_EQ(w.cds.fieldByName(QStringLiteral("USUARIO_MV")).asString(), QStringLiteral("BIPAGEM_SA"));
    w.cds.post();
    w.cds.applyUpdates(0);
    auto q = query(QStringLiteral("select CODIGO_MV, USUARIO_MV, CODIGO_CXUNIT_MV from PROD_ESTOQUE_MOV"));
    q->open();
    ASSERT_FALSE(q->eof());
    // CODIGO_MV was set to 0, yet the stored row carries a positive number.
    EXPECT_GT(q->fieldByName(QStringLiteral("CODIGO_MV")).asInteger(), 0);
    EXPECT_EQ(q->fieldByName(QStringLiteral("USUARIO_MV")).asString(), QStringLiteral("BIPAGEM_SA"));
    // Text holding only digits is stored into this column and read back as a 64-bit integer.
    EXPECT_EQ(q->fieldByName(QStringLiteral("CODIGO_CXUNIT_MV")).asLargeInt(), 123456789012345678LL);
}

TEST_P(ClientDataSetTest, AnEditAndAnInsertGoTogetherInTheCallersTransaction)
{
    // This seed row is written before the transaction below starts, so the rollback keeps it.
    query(QStringLiteral("insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV,"
                         " MARCA_MV, FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV)"
                         " values (0, 'BIPENTRA', current_timestamp, 'E', '1001', '01', '01', 1, '38', '**', 1, 1)"))
        ->execSql();
    conn->startTransaction();
    Wired w(conn.get(), QStringLiteral("select first 1 skip 0 * from PROD_ESTOQUE_MOV P where P.ENTSAI_MV = 'E'"));
    w.cds.open();
    // The entry row's CODIGO_MV links the new exit row through CODENT_MV.
    const int entry = w.cds.fieldByName(QStringLiteral("CODIGO_MV")).asInteger();
    w.cds.edit();
    w.cds.fieldByName(QStringLiteral("QTPEND_MV")).setAsInteger(w.cds.fieldByName(QStringLiteral("QTPEND_MV")).asInteger() - 1);
    w.cds.post();
    w.cds.append();
    for (const char* f : {"DOCTO_MV", "PROD_MV", "PADRON_MV", "MARCA_MV", "NUMERACAO_MV", "GRADE_MV"})
        w.cds.fieldByName(QString::fromUtf8(f)).setAsString(QStringLiteral("**"));
    w.cds.fieldByName(QStringLiteral("CODIGO_MV")).setAsInteger(0);
    w.cds.fieldByName(QStringLiteral("DATA_MV")).setAsDateTime(QDateTime::currentDateTime());
    w.cds.fieldByName(QStringLiteral("ENTSAI_MV")).setAsString(QStringLiteral("S"));
    w.cds.fieldByName(QStringLiteral("FILIAL_MV")).setAsInteger(1);
    w.cds.fieldByName(QStringLiteral("QTDE_MV")).setAsInteger(1);
    w.cds.fieldByName(QStringLiteral("QTPEND_MV")).setAsInteger(0);
    w.cds.fieldByName(QStringLiteral("CODENT_MV")).setAsInteger(entry);
    w.cds.applyUpdates(0);
    // Rolling back the caller's transaction undoes whatever the apply wrote inside it.
    conn->rollback();
    // Only the seeded row remains, and its QTPEND_MV is back to 1.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV")).asInteger(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select QTPEND_MV from PROD_ESTOQUE_MOV")).asInteger(), 1);
}

// The provider writes to the table the statement's columns come from, whatever the text
// says first: a subquery or an EXTRACT(... FROM ...) before the real FROM fools no one.
TEST_P(ClientDataSetTest, EditsGoToTheTableTheColumnsComeFromAndDerivedOnesAreRefused)
{
    query(QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, FORMULARIO_RP) values (1, 'Etiqueta', 'TFRMA')"))
        ->execSql();
    Wired w(conn.get(), QStringLiteral("select (select first 1 R.DESCRICAO_RP from REPORTS R) as PRIMEIRO,\n"
                                       "       extract(year from current_date) as ANO, F.*\n"
                                       "from FILIAL F order by F.COD_FI"));
    w.cds.open();
    // The provider picked FILIAL from the F.* columns, not REPORTS from the subquery.
    EXPECT_EQ(w.provider.tableName(), QStringLiteral("FILIAL"));
    w.cds.edit();
    w.cds.fieldByName(QStringLiteral("NOME_FI")).setAsString(QStringLiteral("Matriz"));
    w.cds.post();
    EXPECT_EQ(w.cds.applyUpdates(0), 0);
    EXPECT_EQ(count(QStringLiteral("COD_FI = 1 and NOME_FI = 'Matriz'")), 1);

    // An edit of nothing but derived columns cannot be written: an error naming them, not
    // an empty update counted as done.
    w.cds.edit();
    w.cds.fieldByName(QStringLiteral("PRIMEIRO")).setAsString(QStringLiteral("Outro"));
    w.cds.fieldByName(QStringLiteral("ANO")).setAsInteger(1999);
    w.cds.post();
    try {
        w.cds.applyUpdates(0);
        FAIL() << "a dropped edit was reported as applied";
    } catch (const DatabaseError& e) {
        // The message lists the derived columns in field order.
        EXPECT_TRUE(e.message().contains(QStringLiteral("PRIMEIRO, ANO"))) << e.message().toStdString();
    }
    // The refused edit stays in the log.
    EXPECT_EQ(w.cds.changeCount(), 1);
}

// Whatever maxErrors is, the caller learns every row that failed and why.
TEST_P(ClientDataSetTest, EveryFailedRowComesBackWithItsMessage)
{
    Wired w(conn.get(), QStringLiteral("select * from FILIAL"));
    w.cds.open();
    // Codes 1 and 2 already exist; only 7 is new.
    for (int cod : {1, 2, 7}) {
        w.cds.append();
        w.cds.fieldByName(QStringLiteral("COD_FI")).setAsInteger(cod);
        w.cds.post();
    }
    QStringList erros;
    // maxErrors -1 lets the apply go through every row without throwing; it returns the failure
    // count, 2, and fills erros in row order.
    EXPECT_EQ(w.cds.applyUpdates(-1, &erros), 2);
    ASSERT_EQ(erros.size(), 2);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("PK_FILIAL")) && erros[0].contains(QStringLiteral("= 1"))) << erros[0].toStdString();
    EXPECT_TRUE(erros[1].contains(QStringLiteral("= 2"))) << erros[1].toStdString();
    EXPECT_EQ(count(QStringLiteral("COD_FI = 7")), 1);
    // Row 7 has left the log; the two failed rows stay for another try.
    EXPECT_EQ(w.cds.changeCount(), 2);

    // Stopped after more errors than allowed, the error still names every row that failed.
    try {
        // Two failures exceed the limit of 1, so this call throws.
        w.cds.applyUpdates(1, &erros);
        FAIL() << "applied";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("= 1")) && e.message().contains(QStringLiteral("= 2")))
            << e.message().toStdString();
    }
    // erros is refilled, not appended to: it holds 2 entries, not 4.
    EXPECT_EQ(erros.size(), 2);
}

GAVINET_BOTH_MODES(ClientDataSetTest);

TEST(ClientDataSetInMemory, IndexesSortAndFindKeyPositions)
{
    ClientDataSet cds;
    QList<db::FieldDef> fields(2);
    fields[0].name = QStringLiteral("COD_TA");
    fields[0].type = db::FieldType::String;
    fields[0].size = 3;
    fields[1].name = QStringLiteral("DESC_TA");
    fields[1].type = db::FieldType::String;
    fields[1].size = 40;
    std::vector<std::vector<Value>> rows = {{QStringLiteral("01"), QStringLiteral("PASSO FIRME")},
                                            {QStringLiteral("04"), QStringLiteral("PÉ DE VENTO")},
                                            {QStringLiteral("02"), QStringLiteral("CALÇADOS AURORA")}};
    // Loaded from memory, with no provider behind the dataset.
    cds.setData(fields, rows);
    cds.setIndexFieldNames(QStringLiteral("DESC_TA"));
    QStringList order;
    for (cds.first(); !cds.eof(); cds.next())
        order << cds.fieldByName(QStringLiteral("COD_TA")).asString();
    // Sorted by description, CALÇADOS, PASSO and PÉ give codes 02, 01 and 04.
    EXPECT_EQ(order, (QStringList{QStringLiteral("02"), QStringLiteral("01"), QStringLiteral("04")}));

    // findKey searches the fields of the current index, here DESC_TA.
    ASSERT_TRUE(cds.findKey({QStringLiteral("PÉ DE VENTO")}));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("COD_TA")).asString(), QStringLiteral("04"));
    // Accents count, so the unaccented text finds nothing.
    EXPECT_FALSE(cds.findKey({QStringLiteral("PE DE VENTO")}));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("COD_TA")).asString(), QStringLiteral("04")); // stays put

    cds.setIndexFieldNames(QStringLiteral("COD_TA"), QStringLiteral("COD_TA"));
    cds.first();
    // Descending codes put 04 first.
    EXPECT_EQ(cds.fieldByName(QStringLiteral("COD_TA")).asString(), QStringLiteral("04"));
    EXPECT_EQ(cds.recordCount(), 3);
    // Writing a field while browsing, with no edit or append, throws.
    EXPECT_THROW(cds.fieldByName(QStringLiteral("COD_TA")).setAsString(QStringLiteral("x")), DatabaseError);
}

} // namespace
