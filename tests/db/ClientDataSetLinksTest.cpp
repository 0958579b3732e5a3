/*
 * Runs the client dataset's linking features against seeded REPORTS rows and their
 * REPORTS_ORDENACAO sort orders. It covers a detail dataset filtered by its master's current row,
 * a nested dataset fed per master row through a parameterized query, clones that share one set of
 * rows, and named indexes with locate. Each test builds its datasets with Wired, which chains a
 * query, a provider and a client dataset. It checks the rows a dataset shows with coluna and the
 * stored rows with count. Changes stay pending in the dataset until applyUpdates, so database
 * checks come only after an apply.
 */
#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "db/DatabaseError.h"
#include "support/DbModeTest.h"

#include <QSignalSpy>

using db::ClientDataSet;
using db::DataSetProvider;
using db::Value;
using testing_support::DbModeTest;

namespace {

struct Wired
{
    // Members are declared in wiring order, so destruction runs in reverse: the dataset goes
    // before the provider it points to, and the provider goes before its query.
    db::Query query;
    DataSetProvider provider;
    ClientDataSet cds;

    // Links query, provider and dataset by pointer only; nothing is opened here, so each test
    // calls open itself.
    Wired(db::Connection* conn, const QString& sql)
    {
        query.setConnection(conn);
        query.setSql(sql);
        provider.setDataSet(&query);
        cds.setProvider(&provider);
    }
};

// Reads one integer column over the rows the dataset currently shows, in its current order, so the
// result reflects master links, filters and indexes.
QList<int> coluna(ClientDataSet& ds, const QString& campo)
{
    QList<int> out;
    const int f = ds.fieldIndex(campo);
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.value(r, f).asInteger());
    return out;
}

// Reports with their sort orders: report 1 has two, report 2 one.
class ClientDataSetLinksTest : public DbModeTest
{
protected:
    void SetUp() override
    {
        DbModeTest::SetUp();
        // When the base setup skips this mode, seeding is left out too.
        if (IsSkipped())
            return;
        // Report 1 gets sort orders 10 and 11 and report 2 gets 12; the later row counts start
        // from these three.
        for (const char* sql :
             {"insert into REPORTS (CODIGO_RP, DESCRICAO_RP, FORMULARIO_RP) values (1, 'Etiqueta', 'TFRMA')",
              "insert into REPORTS (CODIGO_RP, DESCRICAO_RP, FORMULARIO_RP) values (2, 'Resumo', 'TFRMB')",
              "insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, ORDENACAO_RO) values (10, 1, 'ANA', 'A')",
              "insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, ORDENACAO_RO) values (11, 1, 'BIA', 'B')",
              "insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, ORDENACAO_RO) values (12, 2, 'ANA', 'C')"})
            query(QString::fromLatin1(sql))->execSql();
    }

    // The where text is appended as is, so callers pass a complete condition.
    int count(const QString& where)
    {
        return scalar(QStringLiteral("select count(*) from REPORTS_ORDENACAO where ") + where).asInteger();
    }
};

TEST_P(ClientDataSetLinksTest, DetalheSegueOMestre)
{
    Wired mestre(conn.get(), QStringLiteral("select CODIGO_RP, DESCRICAO_RP from REPORTS order by CODIGO_RP"));
    Wired detalhe(conn.get(), QStringLiteral("select * from REPORTS_ORDENACAO order by ID_RO"));
    mestre.cds.open();
    detalhe.cds.open();
    // The link is set after both are open, with the master on its first row (code 1), so the
    // detail shows only IDs 10 and 11.
    detalhe.cds.setMasterSource(&mestre.cds, QStringLiteral("CODIGO_RP"), QStringLiteral("COD_REPORTS_RO"));
    EXPECT_EQ(coluna(detalhe.cds, QStringLiteral("ID_RO")), (QList<int>{10, 11}));
    mestre.cds.next();
    EXPECT_EQ(coluna(detalhe.cds, QStringLiteral("ID_RO")), (QList<int>{12}));

    // A new detail row belongs to the master's current row.
    detalhe.cds.append();
    // The link field is filled from the master's current CODIGO_RP, which is 2 after the next()
    // above.
    EXPECT_EQ(detalhe.cds.fieldByName(QStringLiteral("COD_REPORTS_RO")).asInteger(), 2);
    detalhe.cds.fieldByName(QStringLiteral("ID_RO")).setAsInteger(13);
    detalhe.cds.fieldByName(QStringLiteral("FRX_USER_NAME_RO")).setAsString(QStringLiteral("CAIO"));
    detalhe.cds.post();
    EXPECT_EQ(coluna(detalhe.cds, QStringLiteral("ID_RO")), (QList<int>{12, 13}));
    mestre.cds.first();
    EXPECT_EQ(coluna(detalhe.cds, QStringLiteral("ID_RO")), (QList<int>{10, 11}));
    // applyUpdates returns the number of rows that failed, so 0 means row 13 was written with code
    // 2.
    EXPECT_EQ(detalhe.cds.applyUpdates(0), 0);
    EXPECT_EQ(count(QStringLiteral("ID_RO = 13 and COD_REPORTS_RO = 2")), 1);

    // With display updates off the detail stays put; switching them on catches up once.
    QSignalSpy resets(&mestre.cds, &ClientDataSet::dataReset);
    mestre.cds.disableControls();
    // The master moves to report 2 while controls are off, yet the detail keeps report 1's rows
    // until enableControls.
    mestre.cds.next();
    EXPECT_EQ(coluna(detalhe.cds, QStringLiteral("ID_RO")), (QList<int>{10, 11}));
    mestre.cds.enableControls();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(coluna(detalhe.cds, QStringLiteral("ID_RO")), (QList<int>{12, 13}));

    // An empty master shows no detail rows; unlinking shows them all again.
    mestre.cds.setFilter(QStringLiteral("CODIGO_RP = 99"));
    mestre.cds.setFiltered(true);
    EXPECT_TRUE(detalhe.cds.isEmpty());
    detalhe.cds.setMasterSource(nullptr, {}, {});
    // Four rows: the three seeded ones plus the applied row 13.
    EXPECT_EQ(detalhe.cds.recordCount(), 4);
    // A detail field name the dataset lacks is refused with DatabaseError when the link is set.
    EXPECT_THROW(detalhe.cds.setMasterSource(&mestre.cds, QStringLiteral("CODIGO_RP"), QStringLiteral("NADA")),
                 db::DatabaseError);
}

TEST_P(ClientDataSetLinksTest, DatasetAninhadoPorLinha)
{
    Wired mestre(conn.get(), QStringLiteral("select CODIGO_RP, DESCRICAO_RP from REPORTS order by CODIGO_RP"));
    db::Query qOrd;
    qOrd.setConnection(conn.get());
    // The :CODIGO_RP parameter takes its value from the master field of the same name, so the
    // nested rows follow the master's current report.
    qOrd.setSql(QStringLiteral("select * from REPORTS_ORDENACAO where COD_REPORTS_RO = :CODIGO_RP order by ID_RO"));
    DataSetProvider dspOrd;
    dspOrd.setDataSet(&qOrd);
    // Registered before open, so the master gains an ORDENACOES field of type DataSet.
    mestre.cds.addNestedProvider(QStringLiteral("ORDENACOES"), &dspOrd);
    mestre.cds.open();
    ASSERT_EQ(mestre.cds.fieldDefs()[mestre.cds.fieldIndex(QStringLiteral("ORDENACOES"))].type, db::FieldType::DataSet);

    // The same pointer is used below after next() and then shows report 2's rows, so the nested
    // dataset is refilled in place as the master moves.
    ClientDataSet* ordenacoes = mestre.cds.nestedDataSet(QStringLiteral("ORDENACOES"));
    ASSERT_TRUE(ordenacoes->active());
    EXPECT_EQ(coluna(*ordenacoes, QStringLiteral("ID_RO")), (QList<int>{10, 11}));
    mestre.cds.next();
    EXPECT_EQ(coluna(*ordenacoes, QStringLiteral("ID_RO")), (QList<int>{12}));

    // Edits of nested rows are pending changes of the dataset and are applied with it.
    ordenacoes->edit();
    ordenacoes->fieldByName(QStringLiteral("ORDENACAO_RO")).setAsString(QStringLiteral("Z"));
    ordenacoes->post();
    // The nested edit of row 12 counts in the master's change log.
    EXPECT_EQ(mestre.cds.changeCount(), 1);
    // A new report with a sort order of its own: the row first, then its nested row.
    mestre.cds.append();
    mestre.cds.fieldByName(QStringLiteral("CODIGO_RP")).setAsInteger(3);
    // Appended while the master row is still being inserted; COD_REPORTS_RO is set by hand here.
    ordenacoes->append();
    ordenacoes->fieldByName(QStringLiteral("ID_RO")).setAsInteger(20);
    ordenacoes->fieldByName(QStringLiteral("COD_REPORTS_RO")).setAsInteger(3);
    ordenacoes->fieldByName(QStringLiteral("FRX_USER_NAME_RO")).setAsString(QStringLiteral("DAN"));
    ordenacoes->post();
    mestre.cds.post();
    EXPECT_EQ(coluna(*ordenacoes, QStringLiteral("ID_RO")), (QList<int>{20}));
    // Deleting a report takes its sort orders with it, before the report itself.
    mestre.cds.first();
    mestre.cds.deleteRecord();
    // 1 edit (row 12), 2 inserts (report 3 and row 20) and 3 deletes (report 1 with rows 10 and
    // 11).
    EXPECT_EQ(mestre.cds.changeCount(), 1 + 2 + 3);
    EXPECT_EQ(mestre.cds.applyUpdates(0), 0);
    EXPECT_EQ(mestre.cds.changeCount(), 0);
    EXPECT_EQ(count(QStringLiteral("COD_REPORTS_RO = 1")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from REPORTS where CODIGO_RP = 1")).asInteger(), 0);
    // Row 12's nested edit reached the database in the same apply.
    EXPECT_EQ(scalar(QStringLiteral("select ORDENACAO_RO from REPORTS_ORDENACAO where ID_RO = 12")).asString(),
              QStringLiteral("Z"));
    EXPECT_EQ(count(QStringLiteral("ID_RO = 20 and COD_REPORTS_RO = 3")), 1);
}

// A row and its nested rows are stored together or not at all when the caller has no
// transaction of its own.
TEST_P(ClientDataSetLinksTest, LinhaEAninhadasGravamJuntasOuNada)
{
    Wired mestre(conn.get(), QStringLiteral("select CODIGO_RP, DESCRICAO_RP from REPORTS order by CODIGO_RP"));
    db::Query qOrd;
    qOrd.setConnection(conn.get());
    qOrd.setSql(QStringLiteral("select * from REPORTS_ORDENACAO where COD_REPORTS_RO = :CODIGO_RP order by ID_RO"));
    DataSetProvider dspOrd;
    dspOrd.setDataSet(&qOrd);
    mestre.cds.addNestedProvider(QStringLiteral("ORDENACOES"), &dspOrd);
    mestre.cds.open();
    ClientDataSet* ordenacoes = mestre.cds.nestedDataSet(QStringLiteral("ORDENACOES"));
    mestre.cds.edit();
    mestre.cds.fieldByName(QStringLiteral("DESCRICAO_RP")).setAsString(QStringLiteral("Mudou"));
    mestre.cds.post();
    ordenacoes->append();
    ordenacoes->fieldByName(QStringLiteral("ID_RO")).setAsInteger(12); // taken by report 2
    ordenacoes->fieldByName(QStringLiteral("COD_REPORTS_RO")).setAsInteger(1);
    ordenacoes->fieldByName(QStringLiteral("FRX_USER_NAME_RO")).setAsString(QStringLiteral("EVA"));
    ordenacoes->post();
    // applyUpdates(0) allows no failed row, so the duplicate ID_RO throws.
    EXPECT_THROW(mestre.cds.applyUpdates(0), db::DatabaseError);
    // With no caller transaction, the apply leaves no transaction open after failing.
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("select DESCRICAO_RP from REPORTS where CODIGO_RP = 1")).asString(),
              QStringLiteral("Etiqueta"));
    EXPECT_EQ(mestre.cds.changeCount(), 2) << "nothing was stored, so nothing leaves the log";

    ordenacoes->edit();
    // The nested cursor is still on the row appended above; giving it a free ID lets the same two
    // changes apply.
    ordenacoes->fieldByName(QStringLiteral("ID_RO")).setAsInteger(30);
    ordenacoes->post();
    EXPECT_EQ(mestre.cds.applyUpdates(0), 0);
    EXPECT_EQ(mestre.cds.changeCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select DESCRICAO_RP from REPORTS where CODIGO_RP = 1")).asString(),
              QStringLiteral("Mudou"));
    EXPECT_EQ(count(QStringLiteral("ID_RO = 30 and COD_REPORTS_RO = 1")), 1);
}

TEST_P(ClientDataSetLinksTest, ClonesCompartilhamAsLinhas)
{
    Wired w(conn.get(), QStringLiteral("select * from REPORTS_ORDENACAO order by ID_RO"));
    w.cds.open();
    ClientDataSet clone;
    clone.cloneCursor(w.cds);
    // Ascending by user and descending by ID: ANA has 12 and 10 (12 first) and BIA has 11, giving
    // 12, 10, 11.
    clone.setIndexFieldNames(QStringLiteral("FRX_USER_NAME_RO;ID_RO"), QStringLiteral("ID_RO"));
    EXPECT_EQ(coluna(clone, QStringLiteral("ID_RO")), (QList<int>{12, 10, 11}));
    EXPECT_EQ(coluna(w.cds, QStringLiteral("ID_RO")), (QList<int>{10, 11, 12}));

    // Own position; shared rows and change log.
    w.cds.last();
    clone.first();
    clone.edit();
    clone.fieldByName(QStringLiteral("ORDENACAO_RO")).setAsString(QStringLiteral("NOVA"));
    // clone.first() is ID 12, the same row w.last() reached, so w sees the edit without moving.
    clone.post();
    EXPECT_EQ(w.cds.recNo(), 3);
    EXPECT_EQ(w.cds.fieldByName(QStringLiteral("ORDENACAO_RO")).asString(), QStringLiteral("NOVA"));
    EXPECT_EQ(w.cds.changeCount(), 1);
    w.cds.first();
    w.cds.deleteRecord();
    // Deleting ID 10 through the source removes it from the clone's view too.
    EXPECT_EQ(coluna(clone, QStringLiteral("ID_RO")), (QList<int>{12, 11}));
    EXPECT_EQ(w.cds.applyUpdates(0), 0);
    // The apply through the source clears the change log the clone shares.
    EXPECT_EQ(clone.changeCount(), 0);
    EXPECT_EQ(count(QStringLiteral("ID_RO = 10")), 0);
    EXPECT_EQ(count(QStringLiteral("ORDENACAO_RO = 'NOVA'")), 1);

    // Closing the source leaves the clone with the rows.
    w.cds.close();
    EXPECT_EQ(clone.recordCount(), 2);
}

TEST_P(ClientDataSetLinksTest, IndicesNomeadosELocalizacaoParcial)
{
    Wired w(conn.get(), QStringLiteral("select * from REPORTS_ORDENACAO order by ID_RO"));
    w.cds.open();
    w.cds.addIndex(QStringLiteral("porUsuario"), QStringLiteral("FRX_USER_NAME_RO;ID_RO"), QStringLiteral("ID_RO"));
    w.cds.addIndex(QStringLiteral("porId"), QStringLiteral("ID_RO"), QStringLiteral("ID_RO"));
    // Index names are matched ignoring case, and indexName gives back the name as it was added.
    w.cds.setIndexName(QStringLiteral("PORUSUARIO"));
    EXPECT_EQ(w.cds.indexName(), QStringLiteral("porUsuario"));
    EXPECT_EQ(coluna(w.cds, QStringLiteral("ID_RO")), (QList<int>{12, 10, 11}));
    w.cds.setIndexName(QStringLiteral("porId"));
    // porId sorts ID_RO descending, giving 12, 11, 10.
    EXPECT_EQ(coluna(w.cds, QStringLiteral("ID_RO")), (QList<int>{12, 11, 10}));
    EXPECT_THROW(w.cds.setIndexName(QStringLiteral("nenhum")), db::DatabaseError);
    w.cds.setIndexFieldNames(QStringLiteral("ID_RO"));
    // Choosing fields directly leaves no named index active, but both named definitions remain.
    EXPECT_TRUE(w.cds.indexName().isEmpty());
    ASSERT_EQ(w.cds.indexDefs().size(), 2);

    // The first flag ignores case and the second allows a prefix match, so 'bi' finds BIA, ID 11.
    EXPECT_TRUE(w.cds.locate(QStringLiteral("FRX_USER_NAME_RO"), {Value(QStringLiteral("bi"))}, true, true));
    EXPECT_EQ(w.cds.fieldByName(QStringLiteral("ID_RO")).asInteger(), 11);
    // Case-sensitive, 'bi' no longer matches BIA.
    EXPECT_FALSE(w.cds.locate(QStringLiteral("FRX_USER_NAME_RO"), {Value(QStringLiteral("bi"))}, false, true));
    // Without prefix matching, 'BI' must equal the whole value, and BIA does not.
    EXPECT_FALSE(w.cds.locate(QStringLiteral("FRX_USER_NAME_RO"), {Value(QStringLiteral("BI"))}, false, false));
    // Fields are separated by ';' with one value each; the text '2' matches the integer column and
    // 'AN' is a prefix of ANA, so only ID 12 matches.
    EXPECT_TRUE(w.cds.locate(QStringLiteral("COD_REPORTS_RO;FRX_USER_NAME_RO"),
                             {Value(QStringLiteral("2")), Value(QStringLiteral("AN"))}, false, true));
    EXPECT_EQ(w.cds.fieldByName(QStringLiteral("ID_RO")).asInteger(), 12);
}

// The TEST_P cases above run only once this instantiates the suite.
GAVINET_BOTH_MODES(ClientDataSetLinksTest);

} // namespace
