/*
 * Checks that DataSetModel turns each change of a ClientDataSet into the item-model signals a view
 * needs. Each case builds a fresh dataset from campos and linhas, runs its preparation before the
 * model exists, and then acts on the dataset. escutar records the model's signals as text in the
 * order they arrive, and the expected list is compared with that text. TesterMessages collects the
 * warnings of QAbstractItemModelTester, so any broken model rule fails the case. A second test
 * checks that changes made while controls are disabled reach the view as one reset.
 */
#include "db/ClientDataSet.h"
#include "db/DataSetModel.h"
#include "db/DatabaseError.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>
#include <functional>

using db::ClientDataSet;
using db::DataSetModel;
using db::Value;

namespace {

// Every complaint of the model tester, to fail the test with.
class TesterMessages
{
public:
    // The list is static, so it is cleared here to keep an earlier case's complaints out of this
    // one; the handler it replaces is kept for passing other messages on.
    TesterMessages()
    {
        messages().clear();
        s_previous = qInstallMessageHandler(&TesterMessages::handler);
    }
    // Puts back the handler that was active before, so later messages take the usual route.
    ~TesterMessages() { qInstallMessageHandler(s_previous); }
    static QStringList& messages()
    {
        // A function-local static, because the static handler has no object through which to reach
        // a member list.
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
    {
        // Only non-debug messages of the qt.modeltest category count as complaints; everything
        // else goes to the previous handler, if there was one.
        if (ctx.category && QByteArray(ctx.category) == "qt.modeltest" && type != QtDebugMsg)
            messages().append(msg);
        else if (s_previous)
            s_previous(type, ctx, msg);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

// An integer COD and a 20-character string NOME, shared by every case and by the "new data resets"
// case.
QList<db::FieldDef> campos()
{
    QList<db::FieldDef> fields(2);
    fields[0].name = QStringLiteral("COD");
    fields[0].type = db::FieldType::Integer;
    fields[1].name = QStringLiteral("NOME");
    fields[1].type = db::FieldType::String;
    fields[1].size = 20;
    return fields;
}

std::vector<std::vector<Value>> linhas()
{
    // The rows start in name order, so row positions match alphabetical positions until a case
    // changes the order.
    return {{1, QStringLiteral("Ana")}, {2, QStringLiteral("Bia")}, {3, QStringLiteral("Caio")}};
}

// What a view hears from the model, in order; a reset also notes the rows the model still
// showed when it was announced.
QStringList* escutar(DataSetModel& model, QObject* context)
{
    // The log is deleted when the context is destroyed; the model connections below also use the
    // context as receiver.
    auto* log = new QStringList;
    QObject::connect(context, &QObject::destroyed, [log] { delete log; });
    // Reads the rows at the time it is called, so inside the about-to-be-reset handler it shows
    // what the view still displays.
    const auto nomes = [&model] {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.index(r, 1).data().toString();
        return out.join(QLatin1Char(','));
    };
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, context,
                     [log, nomes] { log->append(QStringLiteral("antes do reset: ") + nomes()); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, context, [log] { log->append(QStringLiteral("reset")); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, context, [log](const QModelIndex&, int a, int b) {
        log->append(QStringLiteral("inseridas %1-%2").arg(a).arg(b));
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, context, [log](const QModelIndex&, int a, int b) {
        log->append(QStringLiteral("removidas %1-%2").arg(a).arg(b));
    });
    // The destination is counted before the move: moving row 0 to the end of three rows logs
    // "movida 0 antes de 3".
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, context,
                     [log](const QModelIndex&, int a, int, const QModelIndex&, int antesDe) {
                         log->append(QStringLiteral("movida %1 antes de %2").arg(a).arg(antesDe));
                     });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, context,
                     [log](const QModelIndex& a, const QModelIndex& b) {
                         // Only the row range is logged; the columns touched are not checked.
                         log->append(QStringLiteral("alterada %1-%2").arg(a.row()).arg(b.row()));
                     });
    return log;
}

QStringList nomesDoModelo(const DataSetModel& model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r, 1).data().toString();
    return out;
}

// recNo counts from 1, so editarNome(ds, 2, ...) edits Bia at model row 1 and the log shows
// "alterada 1-1".
void editarNome(ClientDataSet& ds, int recNo, const QString& nome)
{
    ds.setRecNo(recNo);
    ds.edit();
    ds.fieldByName(QStringLiteral("NOME")).setAsString(nome);
    ds.post();
}

struct Caso
{
    const char* nome;
    // Changes made here, such as an index or a filter, happen before any signal is heard.
    std::function<void(ClientDataSet&)> preparar; // before the model listens
    std::function<void(ClientDataSet&)> agir;
    QStringList sinais;
    QStringList depois;
};

TEST(DataSetModelSignals, EachChangeOfTheDatasetReachesTheViewAsTheRowsItTouched)
{
    const auto nada = [](ClientDataSet&) {};
    // Sorts by NOME, so an edit or append lands at its alphabetical position.
    const auto porNome = [](ClientDataSet& ds) { ds.setIndexFieldNames(QStringLiteral("NOME")); };
    const QList<Caso> casos = {
        {"an appended row is inserted after the last", nada,
         [](ClientDataSet& ds) {
             ds.append();
             ds.fieldByName(QStringLiteral("COD")).setAsInteger(4);
             ds.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Davi"));
             ds.post();
         },
         {QStringLiteral("inseridas 3-3")},
         {"Ana", "Bia", "Caio", "Davi"}},
        {"an inserted row goes before the current one", nada,
         [](ClientDataSet& ds) {
             // Bia is current at recNo 2, and the insert places the new row before her, at model
             // row 1.
             ds.setRecNo(2);
             ds.insert();
             ds.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Beto"));
             ds.post();
         },
         {QStringLiteral("inseridas 1-1")},
         {"Ana", "Beto", "Bia", "Caio"}},
        {"an appended row takes its place in the index", porNome,
         [](ClientDataSet& ds) {
             // With the name index, Bruna falls between Bia and Caio, so the insert is logged at
             // row 2, not 3.
             ds.append();
             ds.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Bruna"));
             ds.post();
         },
         {QStringLiteral("inseridas 2-2")},
         {"Ana", "Bia", "Bruna", "Caio"}},
        {"a deleted row is removed", nada, [](ClientDataSet& ds) { ds.setRecNo(2), ds.deleteRecord(); },
         {QStringLiteral("removidas 1-1")},
         {"Ana", "Caio"}},
        {"an edit in place changes that row only", nada,
         [](ClientDataSet& ds) { editarNome(ds, 2, QStringLiteral("Bela")); },
         {QStringLiteral("alterada 1-1")},
         {"Ana", "Bela", "Caio"}},
        {"an edit of the index field moves the row", porNome,
         [](ClientDataSet& ds) { editarNome(ds, 1, QStringLiteral("Zeca")); },
         {QStringLiteral("movida 0 antes de 3")},
         {"Bia", "Caio", "Zeca"}},
        {"an edit moving the row up", porNome, [](ClientDataSet& ds) { editarNome(ds, 3, QStringLiteral("Aba")); },
         {QStringLiteral("movida 2 antes de 0")},
         {"Aba", "Ana", "Bia"}},
        {"an edit leaving the filter removes the row",
         [](ClientDataSet& ds) {
             // Every starting row passes this filter; editing Ana to 'X' makes her fail it, so row
             // 0 is removed.
             ds.setFilter(QStringLiteral("NOME <> 'X'"));
             ds.setFiltered(true);
         },
         [](ClientDataSet& ds) { editarNome(ds, 1, QStringLiteral("X")); },
         {QStringLiteral("removidas 0-0")},
         {"Bia", "Caio"}},
        {"a new filter resets, announced while the old rows still show", nada,
         [](ClientDataSet& ds) {
             // Code 1 fails this filter, so Ana disappears; the reset must be announced while all
             // three names still show.
             ds.setFilter(QStringLiteral("COD > 1"));
             ds.setFiltered(true);
         },
         {QStringLiteral("antes do reset: Ana,Bia,Caio"), QStringLiteral("reset")},
         {"Bia", "Caio"}},
        {"a new order resets", nada,
         [](ClientDataSet& ds) { ds.setIndexFieldNames(QStringLiteral("COD"), QStringLiteral("COD")); },
         {QStringLiteral("antes do reset: Ana,Bia,Caio"), QStringLiteral("reset")},
         {"Caio", "Bia", "Ana"}},
        {"new data resets", nada,
         [](ClientDataSet& ds) { ds.setData(campos(), {{7, QStringLiteral("Gil")}}); },
         {QStringLiteral("antes do reset: Ana,Bia,Caio"), QStringLiteral("reset")},
         {"Gil"}},
        {"closing resets", nada, [](ClientDataSet& ds) { ds.close(); },
         {QStringLiteral("antes do reset: Ana,Bia,Caio"), QStringLiteral("reset")},
         {}},
    };
    // Each case gets its own capture, dataset, model, tester and context, so no signal or
    // complaint carries over.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TesterMessages captura;
        ClientDataSet ds;
        ds.setData(campos(), linhas());
        c.preparar(ds);
        DataSetModel model(&ds);
        // Warning mode turns the tester's failures into qt.modeltest messages, which the capture
        // collects.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QObject contexto;
        QStringList* log = escutar(model, &contexto);
        c.agir(ds);
        EXPECT_EQ(*log, c.sinais);
        EXPECT_EQ(nomesDoModelo(model), c.depois);
        EXPECT_TRUE(TesterMessages::messages().isEmpty()) << TesterMessages::messages().join('\n').toStdString();
    }
}

TEST(DataSetModelSignals, RowsChangedWhileControlsWereDisabledReachTheViewAsOneReset)
{
    TesterMessages captura;
    ClientDataSet ds;
    ds.setData(campos(), linhas());
    DataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QObject contexto;
    QStringList* log = escutar(model, &contexto);
    // From here on, three appends and a deletion must reach the view as no signal at all.
    ds.disableControls();
    for (int i = 0; i < 3; ++i) {
        ds.append();
        ds.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("N%1").arg(i));
        ds.post();
    }
    // The deletion removes Ana, which leaves Bia, Caio and the three appended rows in that order.
    ds.first();
    ds.deleteRecord();
    EXPECT_TRUE(log->isEmpty()) << log->join(';').toStdString();
    ds.enableControls();
    // ASSERT stops the test here, so last() is never called on an empty log.
    ASSERT_FALSE(log->isEmpty());
    // Only the last entry is fixed; what comes before the reset, such as its announcement, is not
    // checked.
    EXPECT_EQ(log->last(), QStringLiteral("reset"));
    EXPECT_EQ(nomesDoModelo(model), (QStringList{"Bia", "Caio", "N0", "N1", "N2"}));
    EXPECT_TRUE(TesterMessages::messages().isEmpty()) << TesterMessages::messages().join('\n').toStdString();
}

} // namespace
