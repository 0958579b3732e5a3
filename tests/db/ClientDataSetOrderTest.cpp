/*
 * Checks how setIndexFieldNames orders an in-memory dataset, with one parameter case per order:
 * the sort fields, which of them descend, and the expected IDs. Each case loads the same five rows
 * through setData, with no provider or database. It then compares column 0 in the resulting order.
 */
#include "db/ClientDataSet.h"

#include <gtest/gtest.h>

using db::ClientDataSet;
using db::FieldDef;
using db::FieldType;
using db::Value;

namespace {

// Row ids (field ID) in the dataset's current order.
QList<int> ids(ClientDataSet& ds)
{
    QList<int> out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.value(r, 0).asInteger());
    return out;
}

// campos and desc are ';'-separated field lists; esperado holds the IDs in their expected order.
struct Ordem
{
    const char* campos;
    const char* desc;
    QList<int> esperado;
};

class OrdemTest : public ::testing::TestWithParam<Ordem>
{
};

// Texts, integers and a column mixing number kinds, with nulls and ties: ties keep the
// loaded order, nulls come first ascending and last descending.
TEST_P(OrdemTest, OrdenaComNulosEEmpates)
{
    const auto campo = [](const char* nome, FieldType tipo) {
        FieldDef f;
        f.name = QString::fromLatin1(nome);
        f.type = tipo;
        return f;
    };
    std::vector<std::vector<Value>> linhas;
    linhas.push_back({Value(1), Value(QStringLiteral("b")), Value(qint64(5)), Value(2.5)});
    linhas.push_back({Value(2), Value(), Value(qint64(3)), Value(qint64(1))});
    // By the expected orders, this Decimal sorts between the integer 1 and 2.5 in VAL.
    linhas.push_back({Value(3), Value(QStringLiteral("a")), Value(), Value(db::Decimal{150, 2})});
    linhas.push_back({Value(4), Value(QStringLiteral("b")), Value(qint64(3)), Value()});
    linhas.push_back({Value(5), Value(QStringLiteral("B")), Value(qint64(9)), Value(-1.0)});
    ClientDataSet ds;
    ds.setData({campo("ID", FieldType::Integer), campo("NOME", FieldType::String), campo("COD", FieldType::LargeInt),
                campo("VAL", FieldType::Unknown)},
               std::move(linhas));
    ds.setIndexFieldNames(QString::fromLatin1(GetParam().campos), QString::fromLatin1(GetParam().desc));
    EXPECT_EQ(ids(ds), GetParam().esperado) << GetParam().campos << " desc " << GetParam().desc;
}

// For NOME;COD with COD descending, IDs 1 and 4 tie on 'b' and COD 5 beats 3, so 1 comes before 4.
// Uppercase 'B' sorts before 'a', and an empty field list keeps the loaded order.
INSTANTIATE_TEST_SUITE_P(Casos, OrdemTest,
                         ::testing::Values(Ordem{"NOME", "", {2, 5, 3, 1, 4}}, Ordem{"NOME", "NOME", {1, 4, 3, 5, 2}},
                                           Ordem{"COD", "", {3, 2, 4, 1, 5}}, Ordem{"COD", "COD", {5, 1, 2, 4, 3}},
                                           Ordem{"VAL", "", {4, 5, 2, 3, 1}}, Ordem{"VAL", "VAL", {1, 3, 2, 5, 4}},
                                           Ordem{"NOME;COD", "COD", {2, 5, 3, 1, 4}},
                                           Ordem{"COD;NOME", "NOME", {3, 4, 2, 1, 5}}, Ordem{"", "", {1, 2, 3, 4, 5}}));

} // namespace
