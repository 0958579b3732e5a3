#include "db/ClientDataSet.h"
#include "db/DataSetModel.h"
#include "db/DatabaseError.h"
#include "db/Statement.h"
#include "db/TWQClientDataSet.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using db::ClientDataSet;
using db::DatabaseError;
using db::DataSetModel;
using db::Decimal;
using db::FieldDef;
using db::FieldType;
using db::Value;

namespace {

FieldDef campo(const char* nome, FieldType tipo, int tamanho = 0, int escala = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(nome);
    f.type = tipo;
    f.size = tamanho;
    f.scale = escala;
    return f;
}

struct CasoNumero
{
    const char* nome;
    FieldDef campo;
    Value digitado;
    QString guardado; // as text; empty: refused with an error naming the field
};

// Numbers at the edges of their fields: a value that does not fit is an error naming the
// field, never a wrapped number; an integer field takes a float rounded to the nearest.
TEST(NumerosNosLimites, ValorQueNaoCabeEErroComONomeDoCampo)
{
    const QList<CasoNumero> casos = {
        {"integer field, 2.9999999", campo("QTDE", FieldType::Integer), Value(2.9999999), QStringLiteral("3")},
        {"integer field, -2.5", campo("QTDE", FieldType::Integer), Value(-2.5), QStringLiteral("-3")},
        {"integer field, 3 000 000 000", campo("QTDE", FieldType::Integer), Value(qint64(3000000000LL)), {}},
        {"integer field, 1e20", campo("QTDE", FieldType::Integer), Value(1e20), {}},
        {"large integer field, 1e19", campo("TOTAL", FieldType::LargeInt), Value(1e19), {}},
        {"large integer field, infinity", campo("TOTAL", FieldType::LargeInt),
         Value(std::numeric_limits<double>::infinity()), {}},
        {"large integer field, -9.2e18", campo("TOTAL", FieldType::LargeInt), Value(-9.2e18),
         QStringLiteral("-9200000000000000000")},
        {"NUMERIC(18,4), the largest int64", campo("VALOR", FieldType::Decimal, 0, 4),
         Value(std::numeric_limits<qint64>::max()), {}},
        {"NUMERIC(18,4), 922337203685477", campo("VALOR", FieldType::Decimal, 0, 4), Value(qint64(922337203685477LL)),
         QStringLiteral("922337203685477.0000")},
        {"NUMERIC(18,4), 1e300", campo("VALOR", FieldType::Decimal, 0, 4), Value(1e300), {}},
        {"NUMERIC(18,4), NaN", campo("VALOR", FieldType::Decimal, 0, 4), Value(std::nan("")), {}},
        {"NUMERIC(18,4), 12.34565", campo("VALOR", FieldType::Decimal, 0, 4), Value(Decimal{1234565, 5}),
         QStringLiteral("12.3457")},
        {"NUMERIC(18,4), text of 20 digits", campo("VALOR", FieldType::Decimal, 0, 4),
         Value(QStringLiteral("99999999999999999999")), {}},
        {"NUMERIC(18,2) from a NUMERIC(18,0) too large", campo("VALOR", FieldType::Decimal, 0, 2),
         Value(Decimal{100000000000000000LL, 0}), {}},
    };
    for (const CasoNumero& c : casos) {
        SCOPED_TRACE(c.nome);
        ClientDataSet ds;
        ds.setData({c.campo}, {{Value()}});
        ds.edit();
        if (c.guardado.isEmpty()) {
            try {
                ds.field(0).setValue(c.digitado);
                FAIL() << "stored " << ds.field(0).asString().toStdString();
            } catch (const DatabaseError& e) {
                EXPECT_TRUE(e.message().contains(c.campo.name)) << e.message().toStdString();
            }
        } else {
            ds.field(0).setValue(c.digitado);
            EXPECT_EQ(ds.field(0).asString(), c.guardado);
        }
        ds.cancel();
    }
}

// Type codes this layer cannot read (Firebird 4's) are refused by name, never read as NULL.
TEST(TiposDesconhecidos, SaoRecusadosPeloNome)
{
    const QList<std::pair<unsigned, QString>> casos = {
        {32754, QStringLiteral("TIMESTAMP WITH TIME ZONE")}, {32755, QStringLiteral("TIMESTAMP WITH TIME ZONE")},
        {32748, QStringLiteral("TIMESTAMP WITH TIME ZONE")}, {32756, QStringLiteral("TIME WITH TIME ZONE")},
        {32752, QStringLiteral("INT128")},                   {32753, QStringLiteral("INT128")},
        {32760, QStringLiteral("DECFLOAT")},                 {32762, QStringLiteral("DECFLOAT")},
        {540, QStringLiteral("ARRAY")},                      {12345, QStringLiteral("12344")},
    };
    for (const auto& [codigo, nome] : casos) {
        SCOPED_TRACE(codigo);
        try {
            db::Statement::fieldType(codigo, 0, 0, QStringLiteral("VALOR_TZ"));
            FAIL() << "read as a known type";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(nome) && e.message().contains(QStringLiteral("VALOR_TZ")))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(db::Statement::fieldType(580, 0, -4, {}), FieldType::Decimal); // NUMERIC(18,4)
    EXPECT_EQ(db::Statement::fieldType(521, 1, 0, {}), FieldType::Memo);
}

QList<FieldDef> camposGrade()
{
    return {campo("COD", FieldType::Integer), campo("NOME", FieldType::String, 20), campo("PRECO", FieldType::Decimal, 0, 2)};
}

std::vector<std::vector<Value>> linhasGrade()
{
    return {{1, QStringLiteral("Ana"), Value()}, {2, QStringLiteral("Bia"), Value()}, {3, QStringLiteral("Caio"), Value()}};
}

QString codDe(ClientDataSet& ds, const QString& nome)
{
    ClientDataSet todas;
    todas.cloneCursor(ds);
    return todas.locate(QStringLiteral("NOME"), {Value(nome)}) ? todas.fieldByName(QStringLiteral("COD")).asString()
                                                               : QString();
}

// A cell typed in the grid lands on the row clicked, even when posting the form's pending
// edit first moves the rows.
TEST(GradeEdicao, CelulaEditadaCaiNaLinhaClicada)
{
    ClientDataSet ds;
    ds.setData(camposGrade(), linhasGrade());
    ds.setIndexFieldNames(QStringLiteral("NOME"));
    DataSetModel model(&ds);
    // The form renames Ana to Zeca without posting: once posted she sorts last.
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Zeca"));
    ASSERT_EQ(model.index(1, 1).data().toString(), QStringLiteral("Bia"));

    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Beto"), Qt::EditRole)) << model.lastError().toStdString();
    EXPECT_EQ(codDe(ds, QStringLiteral("Beto")), QStringLiteral("2"));
    EXPECT_EQ(codDe(ds, QStringLiteral("Caio")), QStringLiteral("3"));
    EXPECT_EQ(codDe(ds, QStringLiteral("Zeca")), QStringLiteral("1"));
}

// A grid edit that fails leaves the form's own pending edit as it was typed.
TEST(GradeEdicao, EdicaoDaGradeQueFalhaNaoDescartaAEdicaoDoFormulario)
{
    ClientDataSet ds;
    ds.setData(camposGrade(), linhasGrade());
    DataSetModel model(&ds);
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Zeca"));
    EXPECT_FALSE(model.setData(model.index(2, 0), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_FALSE(model.lastError().isEmpty());
    EXPECT_EQ(ds.state(), ClientDataSet::State::Edit);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Zeca"));
}

// Decimals typed in the grid follow the user's locale (pt_BR in the tests) and never lose
// their decimal point.
TEST(GradeEdicao, DecimaisDigitadosSeguemOIdiomaSemPerderAVirgula)
{
    const QList<std::pair<QString, QString>> casos = {
        {QStringLiteral("12,50"), QStringLiteral("12.50")},     {QStringLiteral("12.50"), QStringLiteral("12.50")},
        {QStringLiteral("1.250,5"), QStringLiteral("1250.50")}, {QStringLiteral("-0,5"), QStringLiteral("-0.50")},
        {QStringLiteral("7"), QStringLiteral("7.00")},          {QStringLiteral("12,5,0"), QString()},
        {QStringLiteral("1.2.3"), QString()},
    };
    for (const auto& [digitado, esperado] : casos) {
        SCOPED_TRACE(digitado.toStdString());
        ClientDataSet ds;
        ds.setData(camposGrade(), linhasGrade());
        DataSetModel model(&ds);
        const bool ok = model.setData(model.index(0, 2), digitado, Qt::EditRole);
        EXPECT_EQ(ok, !esperado.isEmpty()) << model.lastError().toStdString();
        ds.first();
        EXPECT_EQ(ds.fieldByName(QStringLiteral("PRECO")).asString(), esperado);
    }
}

QList<FieldDef> camposComItens()
{
    FieldDef itens = campo("ITENS", FieldType::DataSet);
    itens.nestedFields = std::make_shared<QList<FieldDef>>(QList<FieldDef>{campo("ITEM", FieldType::String, 10)});
    return {campo("COD", FieldType::Integer), itens};
}

// Deleting a row whose nested dataset is being edited or inserted into drops that edit
// with the row: nothing is posted under a deleted row, nothing reads freed rows.
TEST(Aninhados, ExcluirALinhaDescartaOQueSeDigitavaNasAninhadas)
{
    for (const bool novaLinha : {false, true}) {
        SCOPED_TRACE(novaLinha ? "a row appended here" : "a row as read");
        ClientDataSet ds;
        ds.setData(camposComItens(), {{1, Value()}, {2, Value()}});
        if (novaLinha) {
            ds.append();
            ds.field(0).setValue(3);
            ds.post();
        }
        ClientDataSet* itens = ds.nestedDataSet(QStringLiteral("ITENS"));
        itens->append();
        itens->field(0).setValue(QStringLiteral("x"));
        itens->post();
        itens->edit();
        itens->field(0).setValue(QStringLiteral("y"));
        ds.deleteRecord();
        EXPECT_EQ(itens->state(), ClientDataSet::State::Browse);
        EXPECT_TRUE(itens->isEmpty());
        EXPECT_EQ(ds.changeCount(), novaLinha ? 0 : 1);

        // The same with a nested row being inserted.
        itens->append();
        itens->field(0).setValue(QStringLiteral("z"));
        ds.deleteRecord();
        // With no row left the nested dataset closes; either way nothing is pending.
        EXPECT_EQ(itens->state(), novaLinha ? ClientDataSet::State::Browse : ClientDataSet::State::Inactive);
        EXPECT_EQ(ds.changeCount(), novaLinha ? 1 : 2);
        EXPECT_EQ(ds.recordCount(), novaLinha ? 1 : 0);
    }
}

// A clone whose index names a field its source lacks fails, and the views over it go on
// hearing of every change.
TEST(ResetInterrompido, CloneComIndiceInvalidoDeixaOsSinaisFuncionando)
{
    ClientDataSet fonte;
    fonte.setData(camposGrade(), linhasGrade());
    ClientDataSet clone;
    clone.setIndexFieldNames(QStringLiteral("NADA"));
    DataSetModel model(&clone);
    EXPECT_THROW(clone.cloneCursor(fonte), DatabaseError);
    EXPECT_EQ(model.rowCount(), 3);
    QSignalSpy resets(&clone, &ClientDataSet::dataReset);
    clone.setIndexFieldNames(QStringLiteral("NOME"), QStringLiteral("NOME"));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Caio"));
}

// KeyFields: a key field is in the key only, every other field is written only.
TEST(KeyFields, ChaveSoLocalizaOsOutrosSoSaoGravados)
{
    db::TWQClientDataSet ds;
    ds.createDataSet(camposGrade());
    ds.setKeyFields({QStringLiteral("cod")});
    const QList<FieldDef>& f = ds.fieldDefs();
    EXPECT_TRUE(f[0].inKey);
    EXPECT_FALSE(f[0].inUpdate);
    for (int i : {1, 2}) {
        EXPECT_FALSE(f[i].inKey);
        EXPECT_TRUE(f[i].inUpdate);
        EXPECT_FALSE(f[i].inWhere);
    }
}

} // namespace
