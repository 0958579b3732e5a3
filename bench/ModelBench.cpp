// Cost of showing a large result in a grid: 100,000 rows loaded into a client dataset under
// its item model, then sorted by a text column as a title click does, compared with sorting
// the same texts in a plain vector.

#include "BenchTimer.h"

#include "db/ClientDataSet.h"
#include "db/DataSetModel.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>

namespace {

constexpr int kRows = 100000;

QList<db::FieldDef> fields()
{
    const auto f = [](const char* name, db::FieldType type, int size = 0, int scale = 0) {
        db::FieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = type;
        d.size = size;
        d.scale = scale;
        return d;
    };
    return {f("CODIGO", db::FieldType::Integer), f("DESCRICAO", db::FieldType::String, 60),
            f("VALOR", db::FieldType::Decimal, 0, 2)};
}

// Descriptions like a product list's: a few words from a small vocabulary and a number.
std::vector<QString> descriptions()
{
    static const char* const words[] = {"SAPATO", "BOTA", "TENIS", "SANDALIA", "CHINELO", "COURO", "PRETO",
                                        "MARROM", "BRANCO", "SOCIAL", "ESPORTE", "INFANTIL", "FEMININO", "MASCULINO"};
    QRandomGenerator rng(1234);
    std::vector<QString> out;
    out.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        QString s;
        for (int w = 0; w < 3; ++w)
            s += QLatin1String(words[rng.bounded(14)]) + QLatin1Char(' ');
        s += QString::number(rng.bounded(100000));
        out.push_back(s);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<QString> texts = descriptions();
    const auto rows = [&] {
        std::vector<std::vector<db::Value>> r;
        r.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            r.push_back({db::Value(i), db::Value(texts[static_cast<size_t>(i)]), db::Value(db::Decimal{i * 7 % 10000, 2})});
        return r;
    };

    std::vector<double> open, sort, vec, total;
    for (int run = 0; run < 7; ++run) {
        std::vector<std::vector<db::Value>> data = rows();
        db::ClientDataSet cds;
        db::DataSetModel model(&cds);
        auto t0 = std::chrono::steady_clock::now();
        cds.setData(fields(), std::move(data));
        auto t1 = std::chrono::steady_clock::now();
        model.sort(1, Qt::AscendingOrder);
        auto t2 = std::chrono::steady_clock::now();
        if (model.rowCount() != kRows || model.index(0, 1).data().toString() > model.index(1, 1).data().toString())
            return 1;

        std::vector<QString> plain = texts;
        auto t3 = std::chrono::steady_clock::now();
        std::sort(plain.begin(), plain.end());
        auto t4 = std::chrono::steady_clock::now();
        const auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
        open.push_back(ms(t0, t1));
        sort.push_back(ms(t1, t2));
        vec.push_back(ms(t3, t4));
        total.push_back((ms(t0, t1) + ms(t1, t2)) / ms(t3, t4));
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    report("model_open_100k_ms", median(open));
    report("model_sort_100k_ms", median(sort));
    report("vector_sort_100k_ms", median(vec));
    // Open plus sort, over the vector's sort of the same texts (goal: at most 3).
    report("model_sort_100k_vs_vector", median(total));
    return 0;
}
