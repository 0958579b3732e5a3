/*
 * Builds report definitions in code, runs them through MotorRelatorio over in-memory datasets, and
 * checks the printed text. The cases cover totals and counts within group, master, page and
 * summary scopes, and typed MIN, MAX, AVG and COUNT with nulls. They also cover comparisons
 * between mixed types, and checks on load or prepare that refuse totals or subreports the engine
 * cannot fill. Small helpers build bands, subreport objects and sample rows. Each case writes the
 * expected text or the expected error text in full.
 */
#include "RelatorioTestSupport.h"

#include "reports/ErroRelatorio.h"
#include "reports/ExpressaoRelatorio.h"
#include "reports/FonteClientDataSet.h"
#include "reports/MedidorTexto.h"
#include "reports/MotorRelatorio.h"

#include <gtest/gtest.h>

#include <functional>

using namespace relatorio;

namespace {

// Every band is 5 mm high. The extra argument is the dataset name for data bands and the condition
// for other bands. A non-empty text adds one text object named "mm" plus the band name, which the
// tests use to find a band's output, such as mmPF or mmMD.
BandaRelatorio banda(TipoBanda tipo, const QString& nome, const QString& texto, const QString& extra = {})
{
    BandaRelatorio b;
    b.tipo = tipo;
    b.nome = nome;
    b.altura = 5;
    if (ehBandaDados(tipo))
        b.dataset = extra;
    else
        b.condicao = extra;
    if (!texto.isEmpty())
        b.objetos.append(reports_test::texto(QStringLiteral("mm") + nome, 0, 150, texto));
    return b;
}

// The object points at another page of the definition by name. y places it inside its band.
ObjetoRelatorio subrelatorio(const QString& nome, const QString& pagina, double y = 0)
{
    ObjetoRelatorio o;
    o.tipo = TipoObjeto::Subrelatorio;
    o.nome = nome;
    o.pagina = pagina;
    o.y = y;
    return o;
}

// Rows of a group field A and a quantity Q: group 1 holds 1, 2, 3, 4 and group 2 holds 5, 6.
void preencherGrupos(db::ClientDataSet& cds)
{
    using db::FieldType;
    cds.createDataSet({reports_test::campo("A", FieldType::Integer), reports_test::campo("Q", FieldType::Integer)});
    for (const auto& [a, q] : {std::pair{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}}) {
        cds.append();
        cds.fieldByName(QStringLiteral("A")).setAsInteger(a);
        cds.fieldByName(QStringLiteral("Q")).setAsInteger(q);
        cds.post();
    }
}

// Joins every page's text with a "--" line between pages. A one-page report gives just that page's
// text.
QString textoRelatorio(const RelatorioPreparado& r)
{
    QStringList paginas;
    for (int i = 0; i < static_cast<int>(r.paginas.size()); ++i)
        paginas << r.textoPagina(i);
    return paginas.join(QStringLiteral("\n--\n"));
}

// The grouped listing whose totals every case checks: a footer per group and a summary.
QList<BandaRelatorio> agrupado()
{
    // The header's condition is the group field, so a new group starts when A changes. The footer
    // lines start with "t" and the summary with "T", which is how the parameterized test picks out
    // the totals. Group 1 gives 1+2+3+4=10 over 4 rows, group 2 gives 5+6=11 over 2, and the
    // summary gives 21 over 6.
    return {banda(TipoBanda::CabecalhoGrupo, QStringLiteral("GH"), QStringLiteral("A=[G.\"A\"]"), QStringLiteral("G.\"A\"")),
            banda(TipoBanda::DadosMestre, QStringLiteral("MD"), QStringLiteral("[G.\"Q\"]"), QStringLiteral("G")),
            banda(TipoBanda::RodapeGrupo, QStringLiteral("GF"), QStringLiteral("t [SUM(G.\"Q\")] [COUNT()]")),
            banda(TipoBanda::Sumario, QStringLiteral("S"), QStringLiteral("T [SUM(G.\"Q\")] [COUNT()]"))};
}

struct CasoEscopo
{
    const char* caso;
    // A function, so each case builds a fresh definition when it runs.
    std::function<DefinicaoRelatorio()> definicao;
    // The totals' lines are joined with "|".
    const char* esperado; // the totals' lines, in order
};

class EscopoTotaisTest : public ::testing::TestWithParam<CasoEscopo>
{
protected:
    void SetUp() override { preencherGrupos(cds); }

    db::ClientDataSet cds;
    // Members are built in declaration order, so cds exists before the source that wraps it under
    // the name G.
    FonteClientDataSet fonte{QStringLiteral("G"), &cds};
    MotorRelatorio motor;
};

TEST_P(EscopoTotaisTest, EachTotalCountsOnlyThePrintedRowsOfTheBandsInItsScope)
{
    motor.setDefinicao(GetParam().definicao());
    motor.registrarFonte(&fonte);
    const QString texto = textoRelatorio(motor.preparar());
    QStringList totais;
    // Only lines that start with the total prefixes are kept. The row and header lines differ
    // between cases and are ignored.
    for (const QString& l : texto.split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("t ")) || l.startsWith(QLatin1String("T ")))
            totais << l;
    EXPECT_EQ(totais.join(QLatin1Char('|')), QString::fromUtf8(GetParam().esperado)) << texto.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EscopoTotaisTest,
    ::testing::Values(
        CasoEscopo{"a listing band over the same dataset before the grouped one",
                   [] {
                       DefinicaoRelatorio d;
                       d.nome = QStringLiteral("Escopo");
                       PaginaRelatorio p;
                       p.nome = QStringLiteral("Page1");
                       // The listing band reads the same rows first. The unchanged totals show
                       // that its rows are not counted by the grouped band's footers or summary.
                       p.bandas << banda(TipoBanda::DadosMestre, QStringLiteral("Lista"), QStringLiteral("L[G.\"Q\"]"), QStringLiteral("G"))
                                << agrupado();
                       d.paginas << p;
                       return d;
                   },
                   "t 10 4|t 11 2|T 21 6"},
        CasoEscopo{"a title subreport over the same dataset",
                   [] {
                       DefinicaoRelatorio d;
                       d.nome = QStringLiteral("Escopo");
                       PaginaRelatorio p;
                       p.nome = QStringLiteral("Page1");
                       BandaRelatorio titulo = banda(TipoBanda::TituloRelatorio, QStringLiteral("Titulo"), QStringLiteral("Titulo"));
                       titulo.altura = 10;
                       // The title band is 10 mm high and the subreport starts 5 mm down in it.
                       // The subreport runs the "Lista" page over dataset G before the grouped
                       // bands.
                       titulo.objetos << subrelatorio(QStringLiteral("Sub1"), QStringLiteral("Lista"), 5);
                       p.bandas << titulo << agrupado();
                       PaginaRelatorio lista;
                       lista.nome = QStringLiteral("Lista");
                       lista.bandas << banda(TipoBanda::DadosMestre, QStringLiteral("Lista"), QStringLiteral("L[G.\"Q\"]"), QStringLiteral("G"));
                       d.paginas << p << lista;
                       return d;
                   },
                   "t 10 4|t 11 2|T 21 6"},
        CasoEscopo{"another page over the same dataset run first",
                   [] {
                       DefinicaoRelatorio d;
                       d.nome = QStringLiteral("Escopo");
                       PaginaRelatorio lista;
                       lista.nome = QStringLiteral("Lista");
                       lista.bandas << banda(TipoBanda::DadosMestre, QStringLiteral("Lista"), QStringLiteral("L[G.\"Q\"]"), QStringLiteral("G"));
                       PaginaRelatorio p;
                       p.nome = QStringLiteral("Page1");
                       p.bandas << agrupado();
                       // Here the listing page comes first in the definition and runs before the
                       // grouped page.
                       d.paginas << lista << p;
                       return d;
                   },
                   "t 10 4|t 11 2|T 21 6"},
        CasoEscopo{"rows a print-if keeps out are not counted",
                   [] {
                       DefinicaoRelatorio d;
                       d.nome = QStringLiteral("Escopo");
                       PaginaRelatorio p;
                       p.nome = QStringLiteral("Page1");
                       p.bandas << agrupado();
                       // Index 1 is the master data band. Hiding Q=3 gives group 1 a total of
                       // 1+2+4=7 over 3 rows and the summary 18 over 5, while group 2 stays 11
                       // over 2.
                       p.bandas[1].visivel = QStringLiteral("G.\"Q\" <> 3");
                       d.paginas << p;
                       return d;
                   },
                   "t 7 3|t 11 2|T 18 5"}),
    [](const ::testing::TestParamInfo<CasoEscopo>& i) { return "caso" + std::to_string(i.index); });

// Dates, texts and numbers with a null in the middle; the first row is neither the least
// nor the greatest of any column.
class AgregadosTipadosTest : public ::testing::TestWithParam<std::pair<const char*, const char*>>
{
protected:
    void SetUp() override
    {
        using db::FieldType;
        cds.createDataSet({reports_test::campo("D", FieldType::Date), reports_test::campo("S", FieldType::String, 5),
                           reports_test::campo("N", FieldType::Float)});
        // The first row's date, 05/01/2026, is neither the earliest nor the latest. Compared as
        // dd/mm/yyyy text, "31/12/2025" would be the greatest, so MAX giving 01/03/2026 shows the
        // values are compared as dates.
        const struct
        {
            QDate d;
            const char* s;
            std::optional<double> n;
        } linhas[] = {{QDate(2026, 1, 5), "b", 2.0}, {QDate(2026, 3, 1), "a", std::nullopt}, {QDate(2025, 12, 31), "c", 4.0}};
        for (const auto& l : linhas) {
            cds.append();
            cds.fieldByName(QStringLiteral("D")).setValue(db::Value(l.d));
            cds.fieldByName(QStringLiteral("S")).setAsString(QLatin1String(l.s));
            if (l.n)
                cds.fieldByName(QStringLiteral("N")).setAsFloat(*l.n);
            cds.post();
        }
        // The empty dataset has only the numeric field, for the aggregates over no rows.
        vazio.createDataSet({reports_test::campo("N", FieldType::Float)});
    }

    // The data band prints nothing, so the report text is just the summary line. The angle
    // brackets make an empty result visible as "<>".
    QString sumario(const QString& texto, const QString& dataset)
    {
        DefinicaoRelatorio d;
        d.nome = QStringLiteral("Agregados");
        PaginaRelatorio p;
        p.bandas << banda(TipoBanda::DadosMestre, QStringLiteral("MD"), {}, dataset)
                 << banda(TipoBanda::Sumario, QStringLiteral("S"), QStringLiteral("<") + texto + QStringLiteral(">"));
        d.paginas << p;
        motor.setDefinicao(d);
        motor.registrarFonte(&fonte);
        // Both sources are registered on every call, whichever dataset the expression reads.
        motor.registrarFonte(&fonteVazia);
        return textoRelatorio(motor.preparar());
    }

    db::ClientDataSet cds, vazio;
    FonteClientDataSet fonte{QStringLiteral("T"), &cds};
    FonteClientDataSet fonteVazia{QStringLiteral("E"), &vazio};
    MotorRelatorio motor;
};

TEST_P(AgregadosTipadosTest, ComparesInTheFieldsTypeAndSkipsNulls)
{
    const QString texto = QString::fromUtf8(GetParam().first);
    // Expressions that read E run the data band over the empty dataset. All others run over the
    // three rows of T.
    const QString dataset = texto.contains(QLatin1String("E.\"")) ? QStringLiteral("E") : QStringLiteral("T");
    EXPECT_EQ(sumario(texto, dataset), QStringLiteral("<%1>").arg(QString::fromUtf8(GetParam().second))) << GetParam().first;
}

// With N null in the middle row, SUM is 6, AVG is (2+4)/2=3 and COUNT(N) is 2, while COUNT()
// counts all 3 rows. Over no rows MIN, MAX and AVG print nothing and COUNT() prints 0.
INSTANTIATE_TEST_SUITE_P(Casos, AgregadosTipadosTest,
                         ::testing::Values(std::pair{"[MAX(T.\"D\")]", "01/03/2026"}, std::pair{"[MIN(T.\"D\")]", "31/12/2025"},
                                           std::pair{"[MAX(T.\"S\")]", "c"}, std::pair{"[MIN(T.\"S\")]", "a"},
                                           std::pair{"[MAX(T.\"N\")]", "4"}, std::pair{"[MIN(T.\"N\")]", "2"},
                                           std::pair{"[AVG(T.\"N\")]", "3"}, std::pair{"[SUM(T.\"N\")]", "6"},
                                           std::pair{"[COUNT(T.\"N\")]", "2"}, std::pair{"[COUNT()]", "3"},
                                           std::pair{"[MIN(E.\"N\")]|[MAX(E.\"N\")]|[AVG(E.\"N\")]|[COUNT()]", "|||0"}));

// Comparisons in the title, over one row whose number is null and a text variable that
// holds a number.
class ComparacoesTest : public ::testing::TestWithParam<std::pair<const char*, const char*>>
{
};

TEST_P(ComparacoesTest, ComparesInTheValuesTypesAndNullWithNothing)
{
    using db::FieldType;
    db::ClientDataSet cds;
    cds.createDataSet({reports_test::campo("D", FieldType::Date), reports_test::campo("N", FieldType::Float),
                       reports_test::campo("B", FieldType::Boolean)});
    cds.append();
    cds.fieldByName(QStringLiteral("D")).setValue(db::Value(QDate(2026, 3, 1)));
    cds.fieldByName(QStringLiteral("B")).setValue(db::Value(true));
    cds.post();
    FonteClientDataSet fonte(QStringLiteral("V"), &cds);
    DefinicaoRelatorio d;
    d.nome = QStringLiteral("Comparações");
    // Both variables hold quoted text that looks like a number. 9 < '10' holds only when the
    // comparison is numeric, since "9" sorts after "10" as text.
    d.variaveis = {{QStringLiteral("NUM_TXT"), QStringLiteral("'10'")}, {QStringLiteral("COD_EMPRESA"), QStringLiteral("'1'")}};
    PaginaRelatorio p;
    // The title band prints once, so the row's fields are read from that single row.
    p.bandas << banda(TipoBanda::TituloRelatorio, QStringLiteral("T"), QStringLiteral("<[%1]>").arg(QString::fromUtf8(GetParam().first)));
    d.paginas << p;
    MotorRelatorio motor;
    motor.setDefinicao(d);
    motor.registrarFonte(&fonte);
    EXPECT_EQ(textoRelatorio(motor.preparar()), QStringLiteral("<%1>").arg(QString::fromUtf8(GetParam().second))) << GetParam().first;
}

// Every comparison against the null N is false, including = '' and <> 1. Adding a number to a text
// that holds one gives a number, while 'Caixa ' + 5 joins the texts. The true Boolean B plus 1
// gives 2.
INSTANTIATE_TEST_SUITE_P(
    Casos, ComparacoesTest,
    ::testing::Values(std::pair{"IIF(9 < NUM_TXT, 'V', 'F')", "V"}, std::pair{"IIF(NUM_TXT > 9, 'V', 'F')", "V"},
                      std::pair{"IIF(COD_EMPRESA = 1, 'V', 'F')", "V"},
                      std::pair{"IIF(V.\"D\" > '02/01/2026', 'V', 'F')", "V"}, std::pair{"IIF(V.\"D\" = '01/03/2026', 'V', 'F')", "V"},
                      std::pair{"IIF('15/12/2025' < V.\"D\", 'V', 'F')", "V"}, std::pair{"IIF(V.\"N\" < 0, 'V', 'F')", "F"},
                      std::pair{"IIF(V.\"N\" >= 0, 'V', 'F')", "F"}, std::pair{"IIF(V.\"N\" = '', 'V', 'F')", "F"},
                      std::pair{"IIF(V.\"N\" <> 1, 'V', 'F')", "F"}, std::pair{"'5' + 1", "6"}, std::pair{"1 + '5'", "6"},
                      std::pair{"'Caixa ' + 5", "Caixa 5"}, std::pair{"IIF('5' + 1 = 6, 'V', 'F')", "V"},
                      std::pair{"V.\"B\" + 1", "2"}));

// Orders and their items: order 1 has 3 and 4, order 2 has 10.
class MestreDetalheTotaisTest : public ::testing::Test
{
protected:
    // Order 1 has items 3 and 4, and order 2 has item 10.
    void SetUp() override
    {
        using db::FieldType;
        pedidos.createDataSet({reports_test::campo("ID", FieldType::Integer)});
        itens.createDataSet({reports_test::campo("ID_PED", FieldType::Integer), reports_test::campo("QTDE", FieldType::Integer)});
        for (int id : {1, 2}) {
            pedidos.append();
            pedidos.fieldByName(QStringLiteral("ID")).setAsInteger(id);
            pedidos.post();
        }
        for (const auto& [id, q] : {std::pair{1, 3}, {1, 4}, {2, 10}}) {
            itens.append();
            itens.fieldByName(QStringLiteral("ID_PED")).setAsInteger(id);
            itens.fieldByName(QStringLiteral("QTDE")).setAsInteger(q);
            itens.post();
        }
    }

    DefinicaoRelatorio definicao(const QString& totalMestre)
    {
        DefinicaoRelatorio d;
        d.nome = QStringLiteral("Pedidos");
        // Dataset D is a detail of M, linked by the item's ID_PED to the order's ID.
        d.datasets = {{QStringLiteral("M"), {}, {}, {}}, {QStringLiteral("D"), {}, QStringLiteral("M"), QStringLiteral("ID_PED=ID")}};
        PaginaRelatorio p;
        p.bandas << banda(TipoBanda::DadosMestre, QStringLiteral("MD"), totalMestre, QStringLiteral("M"))
                 << banda(TipoBanda::DadosDetalhe, QStringLiteral("DD"), QStringLiteral("item [D.\"QTDE\"]"), QStringLiteral("D"));
        d.paginas << p;
        return d;
    }

    db::ClientDataSet pedidos, itens;
    FonteClientDataSet fontePedidos{QStringLiteral("M"), &pedidos};
    FonteClientDataSet fonteItens{QStringLiteral("D"), &itens};
    MotorRelatorio motor;
};

TEST_F(MestreDetalheTotaisTest, AMasterBandTotalsTheDetailsOfItsOwnRow)
{
    // Totals in the master band cover only the details of the current order: order 1 gives 3+4=7
    // over 2 items, order 2 gives 10 over 1.
    motor.setDefinicao(definicao(QStringLiteral("Pedido [M.\"ID\"]: [SUM(D.\"QTDE\")] em [COUNT(D.\"QTDE\")]")));
    motor.registrarFonte(&fontePedidos);
    motor.registrarFonte(&fonteItens);
    EXPECT_EQ(textoRelatorio(motor.preparar()), QStringLiteral("Pedido 1: 7 em 2\nitem 3\nitem 4\nPedido 2: 10 em 1\nitem 10"));
}

TEST_F(MestreDetalheTotaisTest, ADataBandTotalOverADatasetNotBelowItIsRefusedOnLoadNamingTheObject)
{
    // X is a separate dataset, not below the master band's dataset. The check happens when the
    // saved definition is loaded, and the message names the text object mmMD.
    DefinicaoRelatorio d = definicao(QStringLiteral("[SUM(X.\"QTDE\")]"));
    d.datasets.append({QStringLiteral("X"), {}, {}, {}});
    try {
        DefinicaoRelatorio::carregar(d.salvar(), QStringLiteral("Pedidos"));
        ADD_FAILURE() << "loaded";
    } catch (const ErroRelatorio& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("objeto \"mmMD\""))) << e.message().toStdString();
    }
}

// The details' dataset is below the master's, but no band prints it: the total has no rows
// of this master row to count and is refused, not printed as zero.
TEST_F(MestreDetalheTotaisTest, AMasterBandTotalOverDetailsNoBandPrintsIsRefusedNamingTheBand)
{
    DefinicaoRelatorio d = definicao(QStringLiteral("Pedido [M.\"ID\"]: [SUM(D.\"QTDE\")]"));
    // Removing the detail band leaves D below M in the definition but printed by no band. The
    // definition still loads, and the refusal comes from preparar, naming the band.
    d.paginas[0].bandas.removeLast();
    motor.setDefinicao(DefinicaoRelatorio::carregar(d.salvar(), QStringLiteral("Pedidos")));
    motor.registrarFonte(&fontePedidos);
    motor.registrarFonte(&fonteItens);
    try {
        motor.preparar();
        ADD_FAILURE() << "prepared";
    } catch (const ErroRelatorio& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("banda \"MD\""))) << e.message().toStdString();
    }
}

class PaginasTotaisTest : public ::testing::Test
{
protected:
    // Every row has Q=1, so a page-footer sum equals the number of rows counted on that page. Only
    // the last row gets the long text, when one is given.
    void preencher(int linhas, const QString& longo = {})
    {
        using db::FieldType;
        cds.createDataSet({reports_test::campo("Q", FieldType::Integer), reports_test::campo("DESC", FieldType::String, 2000)});
        for (int i = 0; i < linhas; ++i) {
            cds.append();
            cds.fieldByName(QStringLiteral("Q")).setAsInteger(1);
            cds.fieldByName(QStringLiteral("DESC")).setAsString(i == linhas - 1 && !longo.isEmpty() ? longo : QStringLiteral("a"));
            cds.post();
        }
    }

    db::ClientDataSet cds;
    FonteClientDataSet fonte{QStringLiteral("G"), &cds};
    MotorRelatorio motor;
};

TEST_F(PaginasTotaisTest, ASplittingBandWhoseFirstLineDoesNotFitCountsOnThePageItPrintsOn)
{
    // Usable height 25 mm above the 5 mm footer: four 6 mm rows leave 1 mm, less than a line.
    preencher(5, QStringLiteral("palavra ").repeated(40));
    DefinicaoRelatorio d;
    d.nome = QStringLiteral("Divide");
    PaginaRelatorio p;
    // The page is 50 mm high. The usable height used in the comment above follows from the default
    // margins.
    p.altura = 50;
    BandaRelatorio dados = banda(TipoBanda::DadosMestre, QStringLiteral("MD"), {}, QStringLiteral("G"));
    dados.altura = 6;
    dados.dividir = true;
    ObjetoRelatorio desc = reports_test::texto(QStringLiteral("mmDesc"), 0, 40, QStringLiteral("[G.\"DESC\"]"));
    desc.quebraLinha = true;
    desc.esticar = true;
    dados.objetos << desc;
    // The page footer sums Q over the rows counted on each page.
    p.bandas << dados << banda(TipoBanda::RodapePagina, QStringLiteral("PF"), QStringLiteral("P[SUM(G.\"Q\")]"));
    d.paginas << p;
    motor.setDefinicao(d);
    motor.registrarFonte(&fonte);
    const RelatorioPreparado r = motor.preparar();
    ASSERT_GE(r.paginas.size(), 2u);
    QStringList rodapes;
    for (size_t i = 0; i < r.paginas.size(); ++i) {
        int descricoes = 0;
        for (const auto& it : r.paginas[i].itens) {
            if (r.nomesObjetos.value(it.objeto) == QLatin1String("mmPF"))
                rodapes << it.texto;
            // Short descriptions start with "a". Only the first four rows have one, and all four
            // must be on the first page.
            if (r.nomesObjetos.value(it.objeto) == QLatin1String("mmDesc") && it.texto.startsWith(QLatin1String("a")))
                ++descricoes;
        }
        if (i == 0) {
            EXPECT_EQ(descricoes, 4);
        }
    }
    // The fifth row's long text starts on page 2, and its count goes there: P4 then P1, not P5 on
    // the first page.
    EXPECT_EQ(rodapes.value(0), QStringLiteral("P4")) << textoRelatorio(r).toStdString();
    EXPECT_EQ(rodapes.value(1), QStringLiteral("P1")) << textoRelatorio(r).toStdString();
}

TEST_F(PaginasTotaisTest, ThePageCountIsKnownInsideExpressions)
{
    preencher(20);
    DefinicaoRelatorio d;
    d.nome = QStringLiteral("Contagem");
    PaginaRelatorio p;
    p.altura = 50;
    BandaRelatorio rodape = banda(TipoBanda::RodapePagina, QStringLiteral("PF"),
                                  QStringLiteral("[IIF(Page# < TotalPages#, 'continua...', 'fim')] faltam [TotalPages# - Page#] de [TotalPages#]"));
    ObjetoRelatorio ultima = reports_test::texto(QStringLiteral("mmUltima"), 160, 30, QStringLiteral("última"));
    // The object is kept only when the page number equals the page count, which is true on the
    // last page alone.
    ultima.visivel = QStringLiteral("Page# = TotalPages#");
    rodape.objetos << ultima;
    p.bandas << banda(TipoBanda::DadosMestre, QStringLiteral("MD"), QStringLiteral("[G.\"Q\"]"), QStringLiteral("G")) << rodape;
    d.paginas << p;
    motor.setDefinicao(d);
    motor.registrarFonte(&fonte);
    const RelatorioPreparado r = motor.preparar();
    const int n = static_cast<int>(r.paginas.size());
    ASSERT_GE(n, 3);
    for (int i = 0; i < n; ++i) {
        const QString t = r.textoPagina(i);
        // For 3 pages, page index 0 expects "continua... faltam 2 de 3" and index 2 expects "fim
        // faltam 0 de 3". The total is known while the first pages are filled.
        const QString esperado = QStringLiteral("%1 faltam %2 de %3").arg(i + 1 < n ? QStringLiteral("continua...") : QStringLiteral("fim")).arg(n - i - 1).arg(n);
        EXPECT_TRUE(t.contains(esperado)) << i << ": " << t.toStdString();
        EXPECT_EQ(t.contains(QStringLiteral("última")), i == n - 1) << i;
    }
}

TEST_F(PaginasTotaisTest, ATitleSubreportLongerThanAPageKeepsThePageHeaderOnTopAndClearOfTheFooter)
{
    preencher(40);
    DefinicaoRelatorio d;
    d.nome = QStringLiteral("Titulo longo");
    PaginaRelatorio p;
    p.nome = QStringLiteral("Page1");
    // The page is 80 mm high. Forty 5 mm list rows cannot fit on one page, so the subreport runs
    // over several.
    p.altura = 80;
    BandaRelatorio titulo = banda(TipoBanda::TituloRelatorio, QStringLiteral("TIT"), QStringLiteral("TITULO"));
    titulo.altura = 10;
    titulo.objetos << subrelatorio(QStringLiteral("Sub1"), QStringLiteral("Lista"), 5);
    p.bandas << titulo << banda(TipoBanda::CabecalhoPagina, QStringLiteral("CAB"), QStringLiteral("CABECALHO"))
             << banda(TipoBanda::RodapePagina, QStringLiteral("ROD"), QStringLiteral("RODAPE"));
    PaginaRelatorio lista;
    lista.nome = QStringLiteral("Lista");
    lista.bandas << banda(TipoBanda::DadosMestre, QStringLiteral("L"), QStringLiteral("linha [Line#]"), QStringLiteral("G"));
    d.paginas << p << lista;
    motor.setDefinicao(d);
    motor.registrarFonte(&fonte);
    const RelatorioPreparado r = motor.preparar();
    ASSERT_GE(r.paginas.size(), 2u);
    // The footer band is 5 mm high, so its top sits 5 mm above the bottom margin. No list row may
    // end below that line.
    const double rodapeTopo = p.altura - p.margemInferior - 5;
    int linhas = 0;
    for (size_t i = 0; i < r.paginas.size(); ++i) {
        const QStringList ls = r.textoPagina(static_cast<int>(i)).split(QLatin1Char('\n'));
        // On the first page one line comes before the header; on later pages the header is the
        // first line. Either way it appears only once per page.
        EXPECT_EQ(ls.value(i == 0 ? 1 : 0), QStringLiteral("CABECALHO")) << i << ": " << ls.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ls.count(QStringLiteral("CABECALHO")), 1) << i;
        EXPECT_EQ(ls.last(), QStringLiteral("RODAPE")) << i;
        for (const auto& it : r.paginas[i].itens)
            if (r.nomesObjetos.value(it.objeto) == QLatin1String("mmL")) {
                ++linhas;
                // The small tolerance absorbs rounding in the millimetre positions.
                EXPECT_LE(it.area.bottom(), rodapeTopo + 1e-6) << it.texto.toStdString() << " page " << i;
            }
    }
    // Every one of the 40 rows is printed once across all pages.
    EXPECT_EQ(linhas, 40);
}

TEST(LimitesRelatorioTest, AChainOfThousandsOfOperatorsIsRefusedWhenParsedNotByTheStack)
{
    // 20000 additions in a row are refused while parsing, with a message that mentions the levels.
    const QString cadeia = QStringLiteral("1") + QStringLiteral("+1").repeated(20000);
    try {
        ExpressaoRelatorio::analisar(cadeia);
        ADD_FAILURE() << "parsed";
    } catch (const ErroRelatorio& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("níveis"))) << e.message().left(200).toStdString();
    }
    // Just under the limit it still works out.
    EXPECT_EQ(ExpressaoRelatorio::analisar(QStringLiteral("1") + QStringLiteral("+1").repeated(150))->altura, 151);
    DefinicaoRelatorio d = reports_test::definicaoMovimentos();
    // Object 1 of band 3 is the one the error must name, mmQtde. Loading the saved definition
    // parses the expression and refuses it.
    d.paginas[0].bandas[3].objetos[1].texto = QLatin1Char('[') + cadeia + QLatin1Char(']');
    try {
        DefinicaoRelatorio::carregar(d.salvar(), QStringLiteral("Cadeia"));
        ADD_FAILURE() << "loaded";
    } catch (const ErroRelatorio& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("objeto \"mmQtde\""))) << e.message().left(300).toStdString();
    }
}

TEST(LimitesRelatorioTest, AWordWiderThanItsColumnIsCutIntoLinesThatFitAndKeepEveryCharacter)
{
    const MedidorTexto medidor(FonteTexto{});
    QString palavra;
    // The letters cycle from A to Z, giving one 10000-character word with no space to break at.
    for (int i = 0; i < 10000; ++i)
        palavra += QChar(u'A' + i % 26);
    const QStringList linhas = medidor.quebrar(palavra, 50);
    ASSERT_GT(linhas.size(), 100);
    // Joining the lines back gives the whole word, so no character is lost or added at the cuts.
    EXPECT_EQ(linhas.join(QString()), palavra);
    for (const QString& l : linhas)
        EXPECT_LE(medidor.largura(l), 50 + 0.05) << l.toStdString();
    // Each line but the last is full: the next character would not have fitted.
    for (qsizetype i = 0; i + 1 < linhas.size(); ++i)
        EXPECT_GT(medidor.largura(linhas[i] + linhas[i + 1].left(1)), 50 - 0.05) << i;
}

TEST(SubrelatoriosTest, ASubreportWhereTheEngineWouldNotRunItIsRefusedNamingTheObject)
{
    const struct
    {
        const char* caso;
        TipoBanda tipo;
        bool reimprimir;
    } casos[] = {{"page header", TipoBanda::CabecalhoPagina, false},
                 {"page footer", TipoBanda::RodapePagina, false},
                 {"repeated group header", TipoBanda::CabecalhoGrupo, true}};
    for (const auto& c : casos) {
        DefinicaoRelatorio d = reports_test::definicaoMovimentos();
        PaginaRelatorio lista;
        lista.nome = QStringLiteral("Lista");
        lista.bandas << banda(TipoBanda::DadosMestre, QStringLiteral("L"), QStringLiteral("x"), QStringLiteral("frxDBDataset1"));
        d.paginas << lista;
        // The subreport is added to every band of the case's type on the first page of the demo
        // definition.
        for (auto& b : d.paginas[0].bandas)
            if (b.tipo == c.tipo) {
                b.reimprimir = c.reimprimir;
                b.objetos << subrelatorio(QStringLiteral("SubProblema"), QStringLiteral("Lista"));
            }
        try {
            DefinicaoRelatorio::carregar(d.salvar(), QStringLiteral("Sub"));
            ADD_FAILURE() << c.caso;
        } catch (const ErroRelatorio& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("objeto \"SubProblema\""))) << c.caso << ": " << e.message().toStdString();
        }
        // validar must refuse the same definition directly, not only through loading.
        EXPECT_THROW(d.validar(QStringLiteral("Sub")), ErroRelatorio) << c.caso;
    }
}

} // namespace
