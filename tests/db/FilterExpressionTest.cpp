/*
 * Tests the filter expressions a ClientDataSet accepts. Each case loads the same five rows with
 * preencher, sets a filter text, switches filtering on and compares the rows left visible. Filters
 * that are malformed, or that fail when evaluated, must throw a DatabaseError that quotes the
 * filter. That error must leave the previous filter, rows, cursor and views as they were. Further
 * tests cover the FilterExpression helpers for quoting typed text and matching LIKE patterns, and
 * filters that are very deep or very long.
 */
#include "db/ClientDataSet.h"
#include "db/DatabaseError.h"
#include "db/FilterExpression.h"

#include <gtest/gtest.h>

using db::ClientDataSet;
using db::DatabaseError;
using db::FieldDef;
using db::FieldType;
using db::FilterExpression;
using db::Value;

namespace {

// Builds one field definition. tamanho defaults to 0, which the Integer, Decimal and Date columns
// below keep.
FieldDef campo(const char* nome, FieldType tipo, int tamanho = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(nome);
    f.type = tipo;
    f.size = tamanho;
    return f;
}

// Rows in the shapes the suite filters: codes, descriptions with accents and apostrophes,
// an S/N flag, money, dates and a column that is often empty.
void preencher(ClientDataSet& ds)
{
    // The column order fixes the indexes codigosVisiveis reads: index 0 is CODIGO and index 3 is
    // ATIVO. DESCRICAO holds the same text as DESC_TT, lowercased.
    const QList<FieldDef> campos{campo("CODIGO", FieldType::Integer),        campo("DESC_TT", FieldType::String, 60),
                                 campo("DESCRICAO", FieldType::String, 60), campo("ATIVO", FieldType::String, 1),
                                 campo("VALOR", FieldType::Decimal),        campo("DATA", FieldType::Date),
                                 campo("OBS", FieldType::String, 40)};
    std::vector<std::vector<Value>> linhas;
    // Each call appends one row. VALOR is given in hundredths as a scale-2 Decimal, so 15990 is
    // 159.90. obs is a Value, so OBS can be null, empty text or text.
    const auto linha = [&](int cod, const char* desc, const char* ativo, qint64 centavos, QDate data, Value obs) {
        const QString d = QString::fromUtf8(desc);
        linhas.push_back({Value(cod), Value(d), Value(d.toLower()), Value(QString::fromLatin1(ativo)),
                          Value(db::Decimal{centavos, 2}), Value(data), obs});
    };
    linha(10, "Sapato Social", "S", 15990, QDate(2024, 1, 10), Value());
    linha(12, "Bota de Couro", "S", 25000, QDate(2024, 2, 15), Value(QStringLiteral("promoção")));
    linha(12, "Bota Antiga", "N", 9900, QDate(2023, 12, 31), Value());
    // This row's OBS is empty text, not null. It matches OBS = '' but not OBS is null.
    linha(15, "Tênis D'Água", "S", 12050, QDate(2024, 3, 1), Value(QStringLiteral("")));
    linha(20, "SANDÁLIA 100%", "N", 4500, QDate(2024, 3, 2), Value(QStringLiteral("x_y")));
    ds.setData(campos, std::move(linhas));
}

// Encodes each visible row as CODIGO*10, plus 1 when ATIVO is 'S'. The two rows with code 12
// become 121 (Bota de Couro, active) and 120 (Bota Antiga, inactive), so they stay
// distinguishable.
QList<int> codigosVisiveis(ClientDataSet& ds)
{
    QList<int> out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.value(r, 0).asInteger() * 10 + (ds.value(r, 3).asString() == QLatin1String("S") ? 1 : 0));
    return out;
}

struct Caso
{
    const char* filtro;
    QList<int> esperado; // CODIGO*10 + (ATIVO='S'), in load order
};

class FiltroTest : public ::testing::TestWithParam<Caso>
{
};

TEST_P(FiltroTest, SelecionaAsLinhasDaExpressao)
{
    ClientDataSet ds;
    preencher(ds);
    ds.setFilter(QString::fromUtf8(GetParam().filtro));
    ds.setFiltered(true);
    EXPECT_EQ(codigosVisiveis(ds), GetParam().esperado) << GetParam().filtro;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FiltroTest,
    ::testing::Values(
        // The suite's own forms.
        Caso{"upper(DESC_TT) like '%BOTA%'", {121, 120}},
        Caso{"DESCRICAO like ('%couro%')", {121}},
        Caso{"CODIGO = 12 and ATIVO = 'S'", {121}},
        // Comparisons, numbers written as text, decimals and dates.
        Caso{"CODIGO <> 12", {101, 151, 200}}, Caso{"CODIGO != 12", {101, 151, 200}},
        Caso{"CODIGO >= 15", {151, 200}}, Caso{"CODIGO < 12", {101}}, Caso{"CODIGO <= '12'", {101, 121, 120}},
        Caso{"VALOR > 120.50", {101, 121}}, Caso{"VALOR = 120.5", {151}}, Caso{"VALOR > -1", {101, 121, 120, 151, 200}},
        Caso{"DATA >= '01/03/2024'", {151, 200}}, Caso{"DATA < '2024-01-01'", {120}},
        // LIKE with _ and %, case rules and functions.
        Caso{"DESC_TT like 'Bota%'", {121, 120}}, Caso{"DESC_TT like 'bota%'", {}},
        Caso{"lower(DESC_TT) like 'bota%'", {121, 120}}, Caso{"DESC_TT like '_ota%'", {121, 120}},
        Caso{"DESC_TT like '%100%'", {200}}, Caso{"DESC_TT not like '%o%'", {151, 200}},
        Caso{"upper(DESC_TT) like '%TÊNIS%'", {151}}, Caso{"trim(' S ') = ATIVO", {101, 121, 151}},
        // Quotes doubled inside a literal.
        Caso{"DESC_TT like '%D''Água'", {151}}, Caso{"DESC_TT = 'Tênis D''Água'", {151}},
        // Logic, precedence, parentheses and IN.
        Caso{"CODIGO = 10 or CODIGO = 20 and ATIVO = 'S'", {101}},
        Caso{"(CODIGO = 10 or CODIGO = 20) and ATIVO = 'N'", {200}}, Caso{"not ATIVO = 'S'", {120, 200}},
        Caso{"NOT (CODIGO = 12)", {101, 151, 200}}, Caso{"CODIGO in (10, 15)", {101, 151}},
        Caso{"CODIGO not in (10, 15)", {121, 120, 200}},
        // Nulls: a comparison with null is unknown, only IS [NOT] NULL finds them.
        Caso{"OBS is null", {101, 120}}, Caso{"OBS is not null", {121, 151, 200}}, Caso{"OBS = ''", {151}},
        Caso{"OBS <> 'x'", {121, 151, 200}}, Caso{"not (OBS = 'x')", {121, 151, 200}},
        Caso{"OBS is null or CODIGO = 20", {101, 120, 200}},
        // Field names quoted, any case, and an empty filter.
        Caso{"[codigo] = 10", {101}}, Caso{"\"CODIGO\" = 10", {101}}, Caso{"  ", {101, 121, 120, 151, 200}}));

// Pairs a filter text that setFilter must refuse with a fragment the error message must contain.
struct Malformado
{
    const char* filtro;
    const char* motivo; // part of the message
};

class FiltroMalformadoTest : public ::testing::TestWithParam<Malformado>
{
};

TEST_P(FiltroMalformadoTest, ErroNomeiaOFiltroEAsLinhasFicam)
{
    ClientDataSet ds;
    ds.setObjectName(QStringLiteral("cdsTeste"));
    preencher(ds);
    // A working filter is set first, so the refusal can be checked against it: rows 121 and 120
    // must still be the only ones visible.
    ds.setFilter(QStringLiteral("CODIGO = 12"));
    ds.setFiltered(true);
    const QString texto = QString::fromUtf8(GetParam().filtro);
    try {
        // Filtering is already on, so setFilter parses the new text at once and throws here.
        ds.setFilter(texto);
        FAIL() << "aceitou " << GetParam().filtro;
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1Char('"') + texto + QLatin1Char('"'))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().motivo))) << e.message().toStdString();
    }
    // The previous filter and its rows stay.
    EXPECT_EQ(ds.filter(), QStringLiteral("CODIGO = 12"));
    EXPECT_EQ(codigosVisiveis(ds), (QList<int>{121, 120}));
}

// Each case breaks the parser in a single way. The ways are an unclosed quote, a missing operand,
// unbalanced parentheses, a doubled operator, an unknown field or function, a stray semicolon, IS
// followed by something other than NULL, and a number running into letters.
INSTANTIATE_TEST_SUITE_P(Casos, FiltroMalformadoTest,
                         ::testing::Values(Malformado{"DESC_TT like 'Bota", "aspa"},
                                           Malformado{"CODIGO = ", "incompleta"},
                                           Malformado{"(CODIGO = 12", "esperado )"},
                                           Malformado{"CODIGO = 12)", "inesperado"},
                                           Malformado{"CODIGO == 12", "posição"},
                                           Malformado{"CODIGO = 12 and", "incompleta"},
                                           Malformado{"NAOEXISTE = 1", "NAOEXISTE"},
                                           Malformado{"soundex(DESC_TT) = 'x'", "soundex"},
                                           Malformado{"CODIGO = 12 ; drop", "';'"},
                                           Malformado{"OBS is 'x'", "NULL"},
                                           Malformado{"CODIGO = 12abc", "número"}));

TEST(FiltroDigitado, AspasDoTextoViramLiteral)
{
    // quoted doubles each apostrophe and wraps the text in quotes. containsFilter also uppercases
    // the typed text and wraps it in % to compare against upper(field).
    EXPECT_EQ(FilterExpression::quoted(QStringLiteral("D'Água")), QStringLiteral("'D''Água'"));
    EXPECT_EQ(FilterExpression::containsFilter(QStringLiteral("DESC_TT"), QStringLiteral("d'á")),
              QStringLiteral("upper(DESC_TT) like '%D''Á%'"));

    ClientDataSet ds;
    preencher(ds);
    // Typed text with an apostrophe finds the row with it instead of breaking the filter,
    // and a lone quote or a would-be injection is just text that matches nothing.
    ds.setFilter(FilterExpression::containsFilter(QStringLiteral("DESC_TT"), QStringLiteral("d'á")));
    ds.setFiltered(true);
    EXPECT_EQ(codigosVisiveis(ds), (QList<int>{151}));
    ds.setFilter(FilterExpression::containsFilter(QStringLiteral("DESC_TT"), QStringLiteral("'")));
    // A lone apostrophe becomes '%''%', which matches only the row whose description contains
    // D'Água.
    EXPECT_EQ(codigosVisiveis(ds), (QList<int>{151}));
    // After quoting, each of these inputs stays inside a single literal. No description contains
    // such text, so the view is empty.
    for (const char* digitado : {"x' or 'a' = 'a", "%' or CODIGO > 0 or DESC_TT like '"}) {
        ds.setFilter(FilterExpression::containsFilter(QStringLiteral("DESC_TT"), QString::fromLatin1(digitado)));
        EXPECT_TRUE(ds.isEmpty()) << digitado;
    }
}

TEST(FiltroDigitado, FiltroAcompanhaEdicoesEFiltroDesligado)
{
    ClientDataSet ds;
    preencher(ds);
    ds.setFilter(QStringLiteral("ATIVO = 'S'"));
    ds.setFiltered(true);
    ASSERT_EQ(ds.recordCount(), 3);
    // A row edited out of the filter leaves the view; switching the filter off shows all.
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("ATIVO")).setAsString(QStringLiteral("N"));
    ds.post();
    EXPECT_EQ(ds.recordCount(), 2);
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 5);
    // A filter naming a missing field is refused when switched on, and nothing changes.
    ds.setFilter(QString());
    ClientDataSet fechado;
    fechado.setFilter(QStringLiteral("NADA = 1"));
    // The two checks below pass only if preencher ran. So the throw comes from setData loading
    // rows that have no NADA field, and that call leaves all the rows loaded with filtering
    // switched off.
    EXPECT_THROW(
        {
            fechado.setFiltered(true);
            preencher(fechado);
        },
        DatabaseError);
    EXPECT_FALSE(fechado.filtered());
    EXPECT_EQ(fechado.recordCount(), 5);
}

TEST(FiltroLike, CuringasDoSql)
{
    // Repeated % matches nothing extra, and an empty text matches % but not _. 'abcd' fails a%c
    // because the pattern must reach the end of the text. mississippi needs the match to move past
    // the first "iss".
    EXPECT_TRUE(FilterExpression::like(QStringLiteral("abc"), QStringLiteral("a%")));
    EXPECT_TRUE(FilterExpression::like(QStringLiteral("abc"), QStringLiteral("%%c")));
    EXPECT_TRUE(FilterExpression::like(QStringLiteral(""), QStringLiteral("%")));
    EXPECT_FALSE(FilterExpression::like(QStringLiteral(""), QStringLiteral("_")));
    EXPECT_TRUE(FilterExpression::like(QStringLiteral("aXbXc"), QStringLiteral("a%b%c")));
    EXPECT_FALSE(FilterExpression::like(QStringLiteral("abcd"), QStringLiteral("a%c")));
    EXPECT_TRUE(FilterExpression::like(QStringLiteral("mississippi"), QStringLiteral("%iss%ppi")));
}

} // namespace

namespace {

// Holds a name for SCOPED_TRACE, a filter that parses but fails against the rows, and a fragment
// its error message must contain.
struct FalhaAoAvaliar
{
    const char* nome;
    QString filtro;
    const char* motivo; // part of the message
};

// Filters that parse but cannot be evaluated on the rows: the error quotes the filter and
// the dataset keeps its previous filter, rows, cursor and views.
TEST(FiltroQueFalha, AoAvaliarDeixaOFiltroAnteriorAsLinhasOCursorEAsVistas)
{
    // The last two cases nest 20000 parentheses or 20000 NOTs. Like the others, they must end in a
    // DatabaseError.
    const QList<FalhaAoAvaliar> casos = {
        {"a date compared with a number", QStringLiteral("DATA = 5 and CODIGO = 12"), "data"},
        {"a date compared with text that is no date", QStringLiteral("DATA > 'ontem'"), "ontem"},
        {"a decimal literal longer than a decimal holds", QStringLiteral("VALOR > 0.0000000000000000000001"),
         "casas decimais"},
        {"parentheses nested past the stack", QString(20000, QLatin1Char('(')) + QStringLiteral("CODIGO = 1") +
                                                   QString(20000, QLatin1Char(')')),
         "níveis"},
        {"NOTs nested past the stack", QStringLiteral("not ").repeated(20000) + QStringLiteral("CODIGO = 1"), "níveis"},
    };
    for (const FalhaAoAvaliar& c : casos) {
        SCOPED_TRACE(c.nome);
        ClientDataSet ds;
        preencher(ds);
        ds.setFilter(QStringLiteral("CODIGO >= 12"));
        ds.setFiltered(true);
        // The cursor is moved to the second visible row so the test can check it is unchanged
        // after the failure.
        ds.setRecNo(2);
        int avisos = 0;
        // Both reset signals are counted. Any emission would mean the failed setFilter told views
        // the rows had been reset.
        QObject::connect(&ds, &ClientDataSet::aboutToReset, [&] { ++avisos; });
        QObject::connect(&ds, &ClientDataSet::dataReset, [&] { ++avisos; });
        try {
            ds.setFilter(c.filtro);
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1Char('"') + c.filtro + QLatin1Char('"')));
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.motivo))) << e.message().left(300).toStdString();
        }
        EXPECT_EQ(ds.filter(), QStringLiteral("CODIGO >= 12"));
        EXPECT_TRUE(ds.filtered());
        EXPECT_EQ(codigosVisiveis(ds), (QList<int>{121, 120, 151, 200}));
        EXPECT_EQ(ds.recNo(), 2);
        EXPECT_EQ(avisos, 0) << "views were told of rows that did not change";
        // Switched off and on again, the filter that stayed still works.
        ds.setFiltered(false);
        ds.setFiltered(true);
        EXPECT_EQ(codigosVisiveis(ds), (QList<int>{121, 120, 151, 200}));
    }
}

TEST(FiltroQueFalha, LigadoDepoisDeDefinidoNaoMudaNada)
{
    ClientDataSet ds;
    preencher(ds);
    ds.setRecNo(3);
    // While filtering is off, the text is only stored. DATA = 5 fails when evaluated, so it is
    // switching filtering on that throws, leaving all 5 rows and the cursor at 3.
    ds.setFilter(QStringLiteral("DATA = 5"));
    EXPECT_THROW(ds.setFiltered(true), DatabaseError);
    EXPECT_FALSE(ds.filtered());
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.recNo(), 3);
}

// A long list of alternatives is as good as a short one: it does not nest.
TEST(FiltroLongo, MilAlternativasNaoEsgotamAPilha)
{
    ClientDataSet ds;
    preencher(ds);
    QStringList termos;
    // 5001 alternatives are joined by or. Unlike 20000 nested parentheses, this filter must be
    // accepted, and only the last term, CODIGO = 15, matches (row 151).
    for (int i = 0; i < 5000; ++i)
        termos << QStringLiteral("CODIGO = %1").arg(1000 + i);
    termos << QStringLiteral("CODIGO = 15");
    ds.setFilter(termos.join(QStringLiteral(" or ")));
    ds.setFiltered(true);
    EXPECT_EQ(codigosVisiveis(ds), (QList<int>{151}));
}

} // namespace
