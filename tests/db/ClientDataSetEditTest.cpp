/*
 * Exercises ClientDataSet editing. A pending edit is posted onto the row where it started before a
 * filter, a new order or a clone sharing the rows rebuilds the list. Details linked by
 * setMasterSource follow their master by field name and post their pending edits when it moves.
 * Nested datasets post when the parent row changes and obey the parent's change-log switch, and
 * TWQClientDataSet's OnStateChanged reports every state change. Results are read back through a
 * clone sorted by COD, so the tested dataset's own filter and order do not affect the check.
 */
#include "db/ClientDataSet.h"
#include "db/DatabaseError.h"
#include "db/TWQClientDataSet.h"

#include <gtest/gtest.h>
#include <functional>

using db::ClientDataSet;
using db::DatabaseError;
using db::FieldDef;
using db::FieldType;
using db::Value;

namespace {

// Builds a field definition from only its name, type and size.
FieldDef campo(const char* nome, FieldType tipo, int tamanho = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(nome);
    f.type = tipo;
    f.size = tamanho;
    return f;
}

const QList<FieldDef> kCampos{campo("COD", FieldType::Integer), campo("NOME", FieldType::String, 20)};

// Every test starts from the same three rows: 1 Ana, 2 Bia, 3 Caio.
void carregar(ClientDataSet& ds)
{
    ds.setData(kCampos, {{1, QStringLiteral("Ana")}, {2, QStringLiteral("Bia")}, {3, QStringLiteral("Caio")}});
}

// Every row as "COD NOME", in the order the dataset holds them unfiltered.
QStringList linhas(ClientDataSet& ds)
{
    // Reading through a clone leaves ds's filter, order and cursor untouched; sorting the clone by
    // COD lets expected lists be written in COD order, for example with "0 Zero" first.
    ClientDataSet todas;
    todas.cloneCursor(ds);
    todas.setIndexFieldNames(QStringLiteral("COD"));
    QStringList out;
    for (int r = 0; r < todas.recordCount(); ++r)
        out << todas.value(r, 0).asString() + QLatin1Char(' ') + todas.value(r, 1).asString();
    return out;
}

void digitar(ClientDataSet& ds, const char* campoNome, const Value& v)
{
    ds.fieldByName(QString::fromLatin1(campoNome)).setValue(v);
}

struct Caso
{
    const char* nome;
    bool registrar; // change log on
    // With the first row being edited (NOME typed as "Xavier"), something rebuilds the rows.
    std::function<void(ClientDataSet& ds, ClientDataSet& clone)> reconstruir;
    QStringList esperado;
    // The changeCount expected after the final post.
    int alteracoes;
};

// A pending edit is posted, as navigation posts it, before anything rebuilds the row list,
// and post() writes onto the row edit() started on, never onto another.
TEST(EdicaoPendente, EGravadaNaLinhaEmQueComecouAntesDeAsLinhasSeRefazerem)
{
    const QList<Caso> casos = {
        {"a filter hiding the row", true,
         [](ClientDataSet& ds, ClientDataSet&) {
             // "COD > 1" hides row 1 while it is being edited, yet the result shows the edit
             // posted to row 1 ("1 Xavier").
             ds.setFilter(QStringLiteral("COD > 1"));
             ds.setFiltered(true);
         },
         {"1 Xavier", "2 Bia", "3 Caio"}, 1},
        {"a filter switched on", true,
         [](ClientDataSet& ds, ClientDataSet&) {
             ds.setFilter(QStringLiteral("COD <> 1"));
             ds.setFiltered(false);
             // Turning the filter off and on again also rebuilds the rows, with the same result.
             ds.setFiltered(true);
         },
         {"1 Xavier", "2 Bia", "3 Caio"}, 1},
        {"a new order", true,
         [](ClientDataSet& ds, ClientDataSet&) { ds.setIndexFieldNames(QStringLiteral("COD"), QStringLiteral("COD")); },
         {"1 Xavier", "2 Bia", "3 Caio"}, 1},
        {"a clone deleting the row", true,
         [](ClientDataSet&, ClientDataSet& clone) {
             clone.first();
             // The clone deletes the very row ds is editing; only rows 2 and 3 remain, so "Xavier"
             // lands on no other row, and the deletion is the one logged change.
             clone.deleteRecord();
         },
         {"2 Bia", "3 Caio"}, 1},
        {"a clone deleting the row, with no change log", false,
         [](ClientDataSet&, ClientDataSet& clone) {
             clone.first();
             clone.deleteRecord();
         },
         {"2 Bia", "3 Caio"}, 0},
        {"a clone changing another field of the row", true,
         [](ClientDataSet&, ClientDataSet& clone) {
             clone.first();
             clone.edit();
             // With the name edit pending in ds, the clone changes COD on the same row; both
             // changes end on that row ("10 Xavier"), and only one change is counted.
             digitar(clone, "COD", 10);
             clone.post();
         },
         {"2 Bia", "3 Caio", "10 Xavier"}, 1},
        {"a clone appending a row", true,
         [](ClientDataSet&, ClientDataSet& clone) {
             clone.append();
             // The appended row adds a second logged change to the one from the name edit.
             digitar(clone, "COD", 0);
             digitar(clone, "NOME", QStringLiteral("Zero"));
             clone.post();
         },
         {"0 Zero", "1 Xavier", "2 Bia", "3 Caio"}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ClientDataSet ds;
        ds.setObjectName(QStringLiteral("cdsTeste"));
        carregar(ds);
        ds.setLogChanges(c.registrar);
        ClientDataSet clone;
        // The clone shares ds's rows, which is how the clone cases reach the row that ds is
        // editing.
        clone.cloneCursor(ds);
        ds.first();
        ds.edit();
        digitar(ds, "NOME", QStringLiteral("Xavier"));
        c.reconstruir(ds, clone);
        ds.post(); // nothing left to post, or the edit itself: never onto another row
        EXPECT_EQ(ds.state(), ClientDataSet::State::Browse);
        EXPECT_EQ(linhas(ds), c.esperado);
        EXPECT_EQ(ds.changeCount(), c.alteracoes);
    }
}

// Each move of the master posts the detail's pending work: first the edit under master 1, then the
// insert under master 2, which gives two logged changes.
TEST(EdicaoPendente, DoDetalheEGravadaQuandoOMestreMuda)
{
    ClientDataSet mestre;
    carregar(mestre);
    ClientDataSet itens;
    itens.setData({campo("MESTRE", FieldType::Integer), campo("ITEM", FieldType::String, 10)},
                  {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}});
    itens.setMasterSource(&mestre, QStringLiteral("COD"), QStringLiteral("MESTRE"));
    itens.edit();
    digitar(itens, "ITEM", QStringLiteral("editado"));
    mestre.next();
    itens.append();
    digitar(itens, "ITEM", QStringLiteral("novo"));
    mestre.next();
    EXPECT_EQ(itens.state(), ClientDataSet::State::Browse);
    EXPECT_EQ(itens.changeCount(), 2);
    mestre.first();
    ASSERT_EQ(itens.recordCount(), 1);
    EXPECT_EQ(itens.fieldByName(QStringLiteral("ITEM")).asString(), QStringLiteral("editado"));
    mestre.next();
    ASSERT_EQ(itens.recordCount(), 2);
    // The appended item shows up under master 2 even though only ITEM was typed, so the link
    // filled in MESTRE from the master's COD.
    EXPECT_EQ(itens.value(1, 1).asString(), QStringLiteral("novo"));
}

// While the master is appending or inserting, the detail shows no rows; cancelling restores master
// 1's two items, and posting the new master with COD 2 shows master 2's single item.
TEST(MestreDetalhe, MestreEmInclusaoMostraDetalheVazio)
{
    ClientDataSet mestre;
    carregar(mestre);
    ClientDataSet itens;
    itens.setData({campo("MESTRE", FieldType::Integer), campo("ITEM", FieldType::String, 10)},
                  {{1, QStringLiteral("a")}, {1, QStringLiteral("b")}, {2, QStringLiteral("c")}});
    itens.setMasterSource(&mestre, QStringLiteral("COD"), QStringLiteral("MESTRE"));
    ASSERT_EQ(itens.recordCount(), 2);
    mestre.append();
    EXPECT_TRUE(itens.isEmpty());
    mestre.cancel();
    EXPECT_EQ(itens.recordCount(), 2);
    mestre.insert();
    EXPECT_TRUE(itens.isEmpty());
    digitar(mestre, "COD", 2);
    mestre.post();
    EXPECT_EQ(itens.recordCount(), 1);
}

// The link names fields; their positions are found again when either side gets new data.
TEST(MestreDetalhe, LigacaoSegueOsCamposQuandoMestreOuDetalheReabrem)
{
    ClientDataSet mestre;
    carregar(mestre);
    ClientDataSet itens;
    itens.setData({campo("MESTRE", FieldType::Integer), campo("ITEM", FieldType::String, 10)},
                  {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}});
    itens.setMasterSource(&mestre, QStringLiteral("COD"), QStringLiteral("MESTRE"));
    // setRecNo counts from 1, so 2 is Bia with COD 2 and the detail shows item b only.
    mestre.setRecNo(2);
    ASSERT_EQ(itens.recordCount(), 1);

    // The detail again, its link field now second.
    itens.setData({campo("ITEM", FieldType::String, 10), campo("MESTRE", FieldType::Integer)},
                  {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 2}});
    // After the reload the link finds MESTRE in its new position, so master 2 now shows b and c,
    // with the cursor on b.
    EXPECT_EQ(itens.recordCount(), 2);
    EXPECT_EQ(itens.fieldByName(QStringLiteral("ITEM")).asString(), QStringLiteral("b"));

    // The master again, its key now second.
    mestre.setData({campo("NOME", FieldType::String, 20), campo("COD", FieldType::Integer)},
                   {{QStringLiteral("Ana"), 1}, {QStringLiteral("Bia"), 2}});
    mestre.setRecNo(1);
    // The master's reload moves COD to the second position, and the link finds it again; record 1
    // is Ana with COD 1, so the detail shows a.
    ASSERT_EQ(itens.recordCount(), 1);
    EXPECT_EQ(itens.fieldByName(QStringLiteral("ITEM")).asString(), QStringLiteral("a"));
}

QList<FieldDef> camposComItens()
{
    FieldDef itens = campo("ITENS", FieldType::DataSet);
    itens.nestedFields = std::make_shared<QList<FieldDef>>(QList<FieldDef>{campo("ITEM", FieldType::String, 10)});
    return {campo("COD", FieldType::Integer), itens};
}

// An append in the nested dataset, never posted explicitly, is posted when the parent moves to
// another row; row 2 starts empty, and back on row 1 the item is there, counted as one change of
// the parent.
TEST(Aninhados, EdicaoPendenteEGravadaQuandoALinhaMuda)
{
    ClientDataSet ds;
    ds.setData(camposComItens(), {{1, Value()}, {2, Value()}});
    ClientDataSet* itens = ds.nestedDataSet(QStringLiteral("ITENS"));
    itens->append();
    digitar(*itens, "ITEM", QStringLiteral("x"));
    ds.next();
    EXPECT_TRUE(itens->isEmpty());
    ds.first();
    ASSERT_EQ(itens->recordCount(), 1);
    EXPECT_EQ(itens->fieldByName(QStringLiteral("ITEM")).asString(), QStringLiteral("x"));
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST(Aninhados, RegistroDeAlteracoesDesligadoValeParaAsLinhasAninhadas)
{
    ClientDataSet ds;
    ds.setData(camposComItens(), {{1, Value()}, {2, Value()}});
    ClientDataSet* itens = ds.nestedDataSet(QStringLiteral("ITENS"));
    itens->append();
    digitar(*itens, "ITEM", QStringLiteral("x"));
    itens->post();
    ASSERT_EQ(ds.changeCount(), 1);
    // mergeChangeLog keeps the change in the data but clears the log, bringing changeCount to 0
    // before logging is switched off.
    ds.mergeChangeLog();
    ds.setLogChanges(false);
    itens->edit();
    digitar(*itens, "ITEM", QStringLiteral("y"));
    itens->post();
    ds.next();
    itens->append();
    digitar(*itens, "ITEM", QStringLiteral("z"));
    itens->post();
    EXPECT_EQ(ds.changeCount(), 0);
    // The nested dataset reports the parent's setting: edits and appends made through it after the
    // switch, on either parent row, add no changes.
    EXPECT_FALSE(itens->logChanges());
}

// OnStateChanged tells every edit, insert, post and cancel, whatever the display does.
TEST(EstadoDoDataSet, OnStateChangedAvisaTambemComControlesDesligados)
{
    db::TWQClientDataSet ds;
    ds.createDataSet(kCampos);
    QStringList estados;
    ds.OnStateChanged = [&](db::TWQClientDataSet& d) { estados << QString::number(static_cast<int>(d.state())); };
    // disableControls holds back display updates, but OnStateChanged still fires for each of the
    // six transitions; enableControls adds no further notification.
    ds.disableControls();
    ds.append();
    digitar(ds, "COD", 1);
    ds.post();
    ds.edit();
    ds.cancel();
    ds.insert();
    ds.cancel();
    ds.enableControls();
    // States are compared by their integer values, the same form the handler records.
    const auto s = [](ClientDataSet::State st) { return QString::number(static_cast<int>(st)); };
    EXPECT_EQ(estados, (QStringList{s(ClientDataSet::State::Insert), s(ClientDataSet::State::Browse),
                                    s(ClientDataSet::State::Edit), s(ClientDataSet::State::Browse),
                                    s(ClientDataSet::State::Insert), s(ClientDataSet::State::Browse)}));
}

} // namespace
