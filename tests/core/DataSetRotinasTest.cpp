/*
 * Tests the DataSetRotinas helpers over an in-memory ClientDataSet. QtdeRegistros counts rows and
 * gives 0 when closed. MarcarRegistro sets a boolean on the current row and posts it, swallowing
 * errors. MarcarTodos marks every row with one view reset and goes to the first row. LimparDataSet
 * empties the dataset, either logging each deletion or not. It keeps the master link, filter and
 * index, and opens a closed dataset empty.
 */
#include "core/DataSetRotinas.h"
#include "db/ClientDataSet.h"

#include <gtest/gtest.h>

namespace {

using db::FieldDef;
using db::FieldType;
using db::Value;

// One field list shared by the filled and the empty datasets, so both have the same columns.
QList<FieldDef> campos()
{
    FieldDef codigo;
    codigo.name = QStringLiteral("CODIGO");
    codigo.type = FieldType::Integer;
    FieldDef marcado;
    marcado.name = QStringLiteral("MARCADO");
    marcado.type = FieldType::Boolean;
    FieldDef nome;
    nome.name = QStringLiteral("NOME");
    nome.type = FieldType::String;
    nome.size = 20;
    return {codigo, marcado, nome};
}

// Three rows, none marked, with no pending changes.
void preencher(db::ClientDataSet& ds)
{
    // Rows are stored as 3, 1, 2, so storage order and CODIGO order differ.
    std::vector<std::vector<Value>> rows;
    rows.push_back({Value(3), Value(false), Value(QStringLiteral("c"))});
    rows.push_back({Value(1), Value(false), Value(QStringLiteral("a"))});
    rows.push_back({Value(2), Value(false), Value(QStringLiteral("b"))});
    ds.setData(campos(), std::move(rows));
}

// How often views were told to redraw everything.
class ContadorDeResets
{
public:
    // The dataset is the connection's context, and the destructor disconnects, so the lambda never
    // runs after the counter is gone.
    explicit ContadorDeResets(db::ClientDataSet& ds)
        : m_connection(QObject::connect(&ds, &db::ClientDataSet::dataReset, &ds, [this] { ++m_count; }))
    {
    }
    ~ContadorDeResets() { QObject::disconnect(m_connection); }
    int count() const { return m_count; }

private:
    int m_count = 0;
    QMetaObject::Connection m_connection;
};

// Walks from the first row to eof, so it moves the cursor.
QList<bool> marcas(db::ClientDataSet& ds)
{
    QList<bool> out;
    for (ds.first(); !ds.eof(); ds.next())
        out.append(ds.fieldByName(QStringLiteral("MARCADO")).asBoolean());
    return out;
}

TEST(DataSetRotinas, QtdeRegistros)
{
    db::ClientDataSet ds;
    EXPECT_EQ(DataSetRotinas::QtdeRegistros(ds), 0);
    preencher(ds);
    EXPECT_EQ(DataSetRotinas::QtdeRegistros(ds), 3);
    ds.close();
    EXPECT_EQ(DataSetRotinas::QtdeRegistros(ds), 0);
}

TEST(DataSetRotinas, MarcarRegistroSoNoAtual)
{
    db::ClientDataSet ds;
    preencher(ds);
    // Record 2 in storage order holds CODIGO 1. Only it is marked, posted as one change, and the
    // dataset is back in Browse.
    ds.setRecNo(2);
    DataSetRotinas::MarcarRegistro(ds, true, QStringLiteral("MARCADO"));
    EXPECT_EQ(ds.state(), db::ClientDataSet::State::Browse);
    EXPECT_EQ(marcas(ds), QList<bool>({false, true, false}));
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST(DataSetRotinas, MarcarRegistroIgnoraErros)
{
    db::ClientDataSet ds;
    preencher(ds);
    // An unknown field: nothing changes and no edit is left open.
    DataSetRotinas::MarcarRegistro(ds, true, QStringLiteral("NAO_EXISTE"));
    EXPECT_EQ(ds.state(), db::ClientDataSet::State::Browse);
    EXPECT_EQ(ds.changeCount(), 0);

    db::ClientDataSet fechado;
    EXPECT_NO_THROW(DataSetRotinas::MarcarRegistro(fechado, true, QStringLiteral("MARCADO")));
    db::ClientDataSet vazio;
    vazio.createDataSet(campos());
    EXPECT_NO_THROW(DataSetRotinas::MarcarRegistro(vazio, true, QStringLiteral("MARCADO")));
    EXPECT_EQ(vazio.state(), db::ClientDataSet::State::Browse);
}

TEST(DataSetRotinas, MarcarTodosEVoltaAoPrimeiro)
{
    db::ClientDataSet ds;
    preencher(ds);
    ds.setIndexFieldNames(QStringLiteral("CODIGO"));
    // With the index on CODIGO, record 3 is CODIGO 3. Afterwards the cursor is on record 1, which
    // is CODIGO 1 in index order.
    ds.setRecNo(3);

    const ContadorDeResets resets(ds);
    DataSetRotinas::MarcarTodos(ds, true, QStringLiteral("MARCADO"));
    // Views are told once, at the end, not once per row.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("CODIGO")).asInteger(), 1);
    EXPECT_EQ(marcas(ds), QList<bool>({true, true, true}));

    DataSetRotinas::MarcarTodos(ds, false, QStringLiteral("MARCADO"));
    EXPECT_EQ(marcas(ds), QList<bool>({false, false, false}));
}

TEST(DataSetRotinas, MarcarTodosNadaFazSemRegistros)
{
    db::ClientDataSet fechado;
    EXPECT_NO_THROW(DataSetRotinas::MarcarTodos(fechado, true, QStringLiteral("MARCADO")));
    db::ClientDataSet vazio;
    vazio.createDataSet(campos());
    const ContadorDeResets resets(vazio);
    DataSetRotinas::MarcarTodos(vazio, true, QStringLiteral("MARCADO"));
    // No rows means no reset signal at all.
    EXPECT_EQ(resets.count(), 0);
}

TEST(DataSetRotinas, LimparDataSetRegistrandoAsExclusoes)
{
    db::ClientDataSet ds;
    preencher(ds);
    // Each of the three rows becomes a logged deletion, and NOME becomes the index.
    DataSetRotinas::LimparDataSet(ds, QStringLiteral("NOME"), true);
    EXPECT_TRUE(ds.active());
    EXPECT_EQ(ds.recordCount(), 0);
    // Each row read is to be deleted in the database when the changes are applied.
    EXPECT_EQ(ds.changeCount(), 3);
    EXPECT_EQ(ds.indexFieldNames(), QStringLiteral("NOME"));
}

TEST(DataSetRotinas, LimparDataSetSemRegistrar)
{
    db::ClientDataSet ds;
    preencher(ds);
    ds.setIndexFieldNames(QStringLiteral("CODIGO"));
    // A posted insert that was never applied leaves no change behind once the rows are cleared
    // without logging.
    ds.append();
    ds.fieldByName(QStringLiteral("CODIGO")).setAsInteger(9);
    ds.post();
    DataSetRotinas::LimparDataSet(ds, QString(), false);
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_EQ(ds.changeCount(), 0);
    // An empty index argument leaves the dataset's own index alone.
    EXPECT_EQ(ds.indexFieldNames(), QStringLiteral("CODIGO"));
    EXPECT_EQ(ds.fieldCount(), 3);

    // Still usable as a working table afterwards.
    ds.append();
    ds.fieldByName(QStringLiteral("CODIGO")).setAsInteger(5);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST(DataSetRotinas, LimparDataSetFechadoCriaVazio)
{
    db::ClientDataSet ds;
    preencher(ds);
    ds.close();
    // A closed dataset comes back active and empty, with its three fields and no changes.
    DataSetRotinas::LimparDataSet(ds, QStringLiteral("CODIGO"), true);
    EXPECT_TRUE(ds.active());
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.fieldCount(), 3);
    EXPECT_EQ(ds.indexFieldNames(), QStringLiteral("CODIGO"));
}

// A detail with a filter and nested rows: every row goes, what was linked comes back.
TEST(DataSetRotinas, LimparDataSetPassaPorMestreFiltroEAninhados)
{
    db::ClientDataSet mestre;
    preencher(mestre);
    FieldDef filhos;
    filhos.name = QStringLiteral("FILHOS");
    filhos.type = FieldType::DataSet;
    filhos.nestedFields = std::make_shared<QList<FieldDef>>(campos());
    QList<FieldDef> camposDetalhe = campos();
    camposDetalhe.append(filhos);
    db::ClientDataSet detalhe;
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back({Value(1 + i % 2), Value(i == 3), Value(QStringLiteral("d%1").arg(i)), Value()});
    detalhe.setData(camposDetalhe, std::move(rows));
    db::ClientDataSet* netos = detalhe.nestedDataSet(QStringLiteral("FILHOS"));
    detalhe.first();
    for (int i = 0; i < 2; ++i) {
        netos->append();
        netos->fieldByName(QStringLiteral("CODIGO")).setAsInteger(i);
        netos->post();
    }
    // Merging makes the nested rows and the detail rows count as read data, not as pending
    // inserts.
    netos->mergeChangeLog(); // as if read from the database
    detalhe.mergeChangeLog();
    detalhe.setMasterSource(&mestre, QStringLiteral("CODIGO"), QStringLiteral("CODIGO"));
    detalhe.setFilter(QStringLiteral("MARCADO = false"));
    detalhe.setFiltered(true);
    // The master row CODIGO 3 matches no detail, so the link alone hides every row.
    mestre.first(); // CODIGO 3: no detail rows shown
    ASSERT_TRUE(detalhe.isEmpty());

    DataSetRotinas::LimparDataSet(detalhe, QStringLiteral("NOME"), true);
    // All four rows and the two nested rows are deletions to apply.
    EXPECT_EQ(detalhe.changeCount(), 6);
    EXPECT_EQ(detalhe.masterSource(), &mestre);
    EXPECT_TRUE(detalhe.filtered());
    EXPECT_EQ(detalhe.filter(), QStringLiteral("MARCADO = false"));
    EXPECT_EQ(detalhe.indexFieldNames(), QStringLiteral("NOME"));
    // The link and filter are removed only to show that no row is left behind them.
    detalhe.setMasterSource(nullptr, {}, {});
    detalhe.setFiltered(false);
    EXPECT_TRUE(detalhe.isEmpty());
}

TEST(DataSetRotinas, LimparSemRegistrarGuardaOQueJaEstavaRegistrado)
{
    db::ClientDataSet ds;
    preencher(ds);
    ds.first();
    // Deletes CODIGO 3, the first stored row.
    ds.deleteRecord(); // a deletion waiting to be applied
    DataSetRotinas::LimparDataSet(ds, QString(), false);
    EXPECT_TRUE(ds.isEmpty());
    // Clearing without logging leaves logging off. The earlier deletion stays, with its old
    // values.
    EXPECT_FALSE(ds.logChanges());
    ASSERT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(ds.changes()[0].kind, db::ChangeKind::Deleted);
    EXPECT_EQ(ds.changes()[0].oldValues[0].asInteger(), 3);
    // With logging off the working rows leave nothing to apply.
    ds.append();
    ds.fieldByName(QStringLiteral("CODIGO")).setAsInteger(7);
    ds.post();
    ds.edit();
    ds.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("x"));
    ds.post();
    // The append and the edit made with logging off add nothing.
    EXPECT_EQ(ds.changeCount(), 1);
    // Rows added while logging was off count as data: clearing with logging on logs them.
    DataSetRotinas::LimparDataSet(ds, QString(), true);
    EXPECT_TRUE(ds.logChanges());
    // Two changes: the earlier deletion plus the deletion of row 7, now logged as data.
    EXPECT_EQ(ds.changeCount(), 2);
}

} // namespace
