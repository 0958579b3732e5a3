// Costs of a grid over a client dataset that must not grow with the rows: appending and
// posting one row in a 100,000-row dataset shown in a table view, against the same in a
// 10-row one; and setting a two-term filter on 100,000 rows, against a plain loop testing
// the same condition on a vector.

#include "BenchTimer.h"

#include "db/ClientDataSet.h"
#include "db/DataSetModel.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTableView>

namespace {

constexpr int kRows = 100000;

QList<db::FieldDef> fields()
{
    const auto f = [](const char* name, db::FieldType type, int size = 0) {
        db::FieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = type;
        d.size = size;
        return d;
    };
    return {f("CODIGO", db::FieldType::Integer), f("DESCRICAO", db::FieldType::String, 60),
            f("QTDE", db::FieldType::Integer)};
}

struct Row
{
    qint64 codigo;
    QString descricao;
    qint64 qtde;
};

std::vector<Row> plainRows(int count)
{
    static const char* const words[] = {"SAPATO", "BOTA", "TENIS", "SANDALIA", "CHINELO", "COURO", "PRETO"};
    QRandomGenerator rng(4321);
    std::vector<Row> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out.push_back({i, QLatin1String(words[rng.bounded(7)]) + QLatin1Char(' ') + QString::number(rng.bounded(1000)),
                       rng.bounded(50)});
    return out;
}

std::vector<std::vector<db::Value>> datasetRows(const std::vector<Row>& plain)
{
    std::vector<std::vector<db::Value>> out;
    out.reserve(plain.size());
    for (const Row& r : plain)
        out.push_back({db::Value(r.codigo), db::Value(r.descricao), db::Value(r.qtde)});
    return out;
}

// A dataset in a shown table view whose current row follows the dataset's, as the suite's grids do.
struct Grid
{
    db::ClientDataSet cds;
    db::DataSetModel model{&cds};
    QTableView view;
    int next = 0;

    explicit Grid(const std::vector<Row>& rows)
    {
        cds.setData(fields(), datasetRows(rows));
        next = static_cast<int>(rows.size());
        view.setModel(&model);
        view.resize(600, 400);
        view.show();
        QObject::connect(&cds, &db::ClientDataSet::currentChanged, &view, [this] {
            if (!cds.isEmpty())
                view.setCurrentIndex(model.index(cds.recNo() - 1, 0));
        });
        QCoreApplication::processEvents();
    }

    void appendOne()
    {
        cds.append();
        cds.field(0).setAsInteger(next++);
        cds.field(1).setAsString(QStringLiteral("NOVO"));
        cds.field(2).setAsInteger(1);
        cds.post();
        QCoreApplication::processEvents();
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    {
        Grid small(plainRows(10));
        Grid large(plainRows(kRows));
        // Goal: at most 2 (the cost of an edit does not grow with the grid).
        report("grid_append_100k_vs_10", pairedRatio(200, [&] { small.appendOne(); }, [&] { large.appendOne(); }));
    }

    const std::vector<Row> plain = plainRows(kRows);
    db::ClientDataSet cds;
    cds.setData(fields(), datasetRows(plain));
    cds.setFiltered(true);
    bool flip = false;
    size_t kept = 0;
    const auto filter = [&] {
        // Two filters in turn, so every call builds the row list again.
        flip = !flip;
        cds.setFilter(flip ? QStringLiteral("QTDE >= 10 and DESCRICAO < 'PRETO'")
                           : QStringLiteral("QTDE >= 11 and DESCRICAO < 'PRETO'"));
    };
    const auto scan = [&] {
        const qint64 minimum = flip ? 10 : 11;
        const QString limit = QStringLiteral("PRETO");
        std::vector<const Row*> out;
        out.reserve(plain.size());
        for (const Row& r : plain)
            if (r.qtde >= minimum && r.descricao < limit)
                out.push_back(&r);
        kept = out.size();
    };
    // Goal: at most 3.
    report("filter_100k_vs_scan", pairedRatio(60, scan, filter, 5));
    if (kept == 0 || cds.recordCount() == 0)
        return 1;
    return 0;
}
