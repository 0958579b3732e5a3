/*
 * Exercises the report engine end to end. A fixture fills a ClientDataSet of movements, exposes it
 * to MotorRelatorio as the source "frxDBDataset1", sets the TITULO_RELATORIO variable and calls
 * preparar. The engine tests then check the plain text of each prepared page. Further tests cover
 * Code 128 bars and how they are painted, saving, loading and inheriting definitions, mask
 * formatting, and the expression parser and evaluator. Every expected failure is an ErroRelatorio
 * whose message begins with the report's name.
 */
#include "RelatorioTestSupport.h"

#include "reports/CodigoBarras.h"
#include "reports/ErroRelatorio.h"
#include "reports/PintorRelatorio.h"
#include "reports/ExpressaoRelatorio.h"
#include "reports/FonteClientDataSet.h"
#include "core/FormatoRelatorio.h"
#include "reports/MotorRelatorio.h"

#include <gtest/gtest.h>

using namespace relatorio;

namespace {

// The fixture holds the data set, the source built from the address of cds (declared just above
// it) and the engine, all shared by every call to preparar in one test.
class MotorRelatorioTest : public ::testing::Test
{
protected:
    // Each call refills cds with `linhas` rows and sets the definition, the source and the title
    // again on the same engine. This lets a test prepare twice with different definitions.
    RelatorioPreparado preparar(int linhas, const DefinicaoRelatorio& d = reports_test::definicaoMovimentos())
    {
        reports_test::preencherMovimentos(cds, linhas);
        motor.setDefinicao(d);
        motor.registrarFonte(&fonte);
        // The title goes through constanteTexto so the apostrophe in "d'hoje" becomes a quoted
        // literal rather than breaking the expression.
        motor.setVariavel(QStringLiteral("TITULO_RELATORIO"), ExpressaoRelatorio::constanteTexto(QStringLiteral("Movimentos d'hoje")));
        return motor.preparar();
    }
    // Counts prepared items across all pages whose object name equals `nome`. The tests use it to
    // prove each data row is printed exactly once, with none lost or duplicated at page breaks.
    static int contarObjeto(const RelatorioPreparado& r, const QString& nome)
    {
        int n = 0;
        for (const auto& p : r.paginas)
            for (const auto& it : p.itens)
                n += it.objeto >= 0 && r.nomesObjetos[it.objeto] == nome;
        return n;
    }

    db::ClientDataSet cds;
    FonteClientDataSet fonte{QStringLiteral("frxDBDataset1"), &cds};
    MotorRelatorio motor;
};

TEST_F(MotorRelatorioTest, GroupsTotalsAndPageNumbersOverTwoPages)
{
    // 60 rows form two groups of 30, E then S. Each group sums to 60 pairs, and the grand total is
    // 120.
    const RelatorioPreparado r = preparar(60);
    ASSERT_EQ(r.paginas.size(), 2u);
    const QString p1 = r.textoPagina(0), p2 = r.textoPagina(1);
    EXPECT_TRUE(p1.startsWith(QStringLiteral("Movimentos d'hoje\nProduto Qtde\nTipo: E\n1000 1 1.234,50"))) << p1.toStdString();
    EXPECT_TRUE(p1.contains(QStringLiteral("Total E: 60 pares em 30 caixas\nTipo: S"))) << p1.toStdString();
    EXPECT_TRUE(p1.endsWith(QStringLiteral("Página 1 de 2")));
    // Page 2 repeats the page header but not the title. It continues the S group at row 1047
    // without repeating "Tipo: S", so rows 1000 to 1046 fit on page 1.
    EXPECT_TRUE(p2.startsWith(QStringLiteral("Produto Qtde\n1047 3 1.234,50"))) << p2.toStdString();
    EXPECT_TRUE(p2.contains(QStringLiteral("Total S: 60 pares em 30 caixas\nTotal geral: 120\nPágina 2 de 2"))) << p2.toStdString();
    EXPECT_FALSE(p2.contains(QStringLiteral("Movimentos d'hoje")));
    // The 60 detail items match the 60 rows.
    EXPECT_EQ(contarObjeto(r, QStringLiteral("mmProduto")), 60);
}

TEST_F(MotorRelatorioTest, LongReportBreaksPagesWithinTheBodyAndNumbersEveryPage)
{
    const RelatorioPreparado r = preparar(1000);
    const int n = static_cast<int>(r.paginas.size());
    // 1000 rows must need more than 15 pages, so the body breaks many times.
    ASSERT_GT(n, 15);
    EXPECT_EQ(contarObjeto(r, QStringLiteral("mmProduto")), 1000);
    for (int i = 0; i < n; ++i) {
        // Every page, the first included, must end with its own number and the final count n. The
        // footer therefore needs the total page count when each page is numbered.
        EXPECT_TRUE(r.textoPagina(i).endsWith(QStringLiteral("Página %1 de %2").arg(i + 1).arg(n))) << i;
        for (const auto& it : r.paginas[i].itens)
            if (r.nomesObjetos[it.objeto] != QLatin1String("mmPagina")) {
                EXPECT_LE(it.area.bottom(), 297 - 10 - 6 + 1e-6);
            }
    }
    // The grand total keeps accumulating across all page breaks.
    EXPECT_TRUE(r.textoPagina(n - 1).contains(QStringLiteral("Total geral: 1999")));
}

TEST_F(MotorRelatorioTest, KeepTogetherAndNewPageMoveTheWholeGroup)
{
    // 60 rows: the second group does not fit below the first one.
    DefinicaoRelatorio d = reports_test::definicaoMovimentos();
    // bandas[2] is the group header, whose condition is ENTSAI_MV (see the load test). With
    // manterJunto set, the S group no longer starts at the foot of page 1. Page 1 ends right after
    // "Total E", and page 2 opens with the header, "Tipo: S" and row 1030, the first S row.
    d.paginas[0].bandas[2].manterJunto = true;
    RelatorioPreparado r = preparar(60, d);
    ASSERT_EQ(r.paginas.size(), 2u);
    EXPECT_TRUE(r.textoPagina(0).contains(QStringLiteral("Total E: 60 pares em 30 caixas\nPágina 1 de 2")));
    EXPECT_TRUE(r.textoPagina(1).startsWith(QStringLiteral("Produto Qtde\nTipo: S\n1030")));

    // 10 rows fit on one page, unless each group asks for its own.
    d = reports_test::definicaoMovimentos();
    EXPECT_EQ(preparar(10, d).paginas.size(), 1u);
    // novaPagina on the group header splits 10 rows, which would otherwise fit on one page, into
    // two pages. The S group starts page 2.
    d.paginas[0].bandas[2].novaPagina = true;
    r = preparar(10, d);
    ASSERT_EQ(r.paginas.size(), 2u);
    EXPECT_TRUE(r.textoPagina(1).startsWith(QStringLiteral("Produto Qtde\nTipo: S")));
}

TEST_F(MotorRelatorioTest, EmptyDataStillGivesOnePageWithTitleAndZeroTotals)
{
    // With no rows, no group header or detail line appears. The title, page header, a zero summary
    // and the footer still print.
    const RelatorioPreparado r = preparar(0);
    ASSERT_EQ(r.paginas.size(), 1u);
    EXPECT_EQ(r.textoPagina(0), QStringLiteral("Movimentos d'hoje\nProduto Qtde\nTotal geral: 0\nPágina 1 de 1"));
}

TEST_F(MotorRelatorioTest, FaultsNameTheReportInsteadOfCrashing)
{
    DefinicaoRelatorio d = reports_test::definicaoMovimentos();
    // bandas[3].objetos[0] is the detail text. An unknown field must produce an error naming both
    // the report and the field.
    d.paginas[0].bandas[3].objetos[0].texto = QStringLiteral("[frxDBDataset1.\"NAO_EXISTE\"]");
    try {
        preparar(3, d);
        FAIL() << "sem erro";
    } catch (const ErroRelatorio& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Relatório \"Movimentos\": campo frxDBDataset1.\"NAO_EXISTE\" não existe"));
    }
    // The cases are, in order: an unknown function, an unknown variable, a dangling operator, an
    // unclosed parenthesis, an unclosed quoted field name and an unclosed bracket. Only the
    // report-name prefix of the message is checked.
    for (const QString& texto : {QStringLiteral("[FuncaoNenhuma(1)]"), QStringLiteral("[VARIAVEL_NENHUMA]"), QStringLiteral("[1 +]"),
                                 QStringLiteral("[(1]"), QStringLiteral("[frxDBDataset1.\"X]"), QStringLiteral("sem fim [1")}) {
        d.paginas[0].bandas[3].objetos[0].texto = texto;
        try {
            preparar(3, d);
            ADD_FAILURE() << texto.toStdString();
        } catch (const ErroRelatorio& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Relatório \"Movimentos\": "))) << e.message().toStdString();
        }
    }
}

TEST_F(MotorRelatorioTest, RegisteredFunctionsReachTheHandlerWithUpperCaseNames)
{
    // The function is declared with a Pascal-style signature, a description and a category. The
    // handler then receives the name in upper case along with the already-evaluated arguments.
    motor.registrarFuncao(QStringLiteral("function RemoveCaracterString(xValor, xCaracter: String): string"),
                          QStringLiteral("Remove caractere de String"), QStringLiteral("QTX - Funções"));
    QString chamada;
    motor.setTratadorFuncao([&](const QString& nome, const QVariantList& a) {
        chamada = nome;
        // The handler removes every occurrence of the second argument from the first, so
        // '1.234.567' with '.' gives "1234567".
        return QVariant(a[0].toString().remove(a[1].toString()));
    });
    DefinicaoRelatorio d = reports_test::definicaoMovimentos();
    d.paginas[0].bandas[3].objetos[0].texto = QStringLiteral("[RemoveCaracterString('1.234.567', '.')]");
    const RelatorioPreparado r = preparar(1, d);
    EXPECT_EQ(chamada, QStringLiteral("REMOVECARACTERSTRING"));
    EXPECT_TRUE(r.textoPagina(0).contains(QStringLiteral("1234567 1")));
}

TEST_F(MotorRelatorioTest, DetailRowsFollowTheirMasterRowWithTheirOwnTotals)
{
    // Masters: the kinds; details: the movements of each kind, linked by ENTSAI_MV.
    db::ClientDataSet tipos;
    // Three masters are created. "X" has no movements, so it checks that a master prints even when
    // it has no detail rows.
    tipos.createDataSet({reports_test::campo("TIPO", db::FieldType::String, 1), reports_test::campo("NOME", db::FieldType::String, 20)});
    for (const auto& [t, n] : {std::pair{"E", "Entradas"}, {"S", "Saídas"}, {"X", "Sem movimento"}}) {
        tipos.append();
        tipos.fieldByName(QStringLiteral("TIPO")).setAsString(QLatin1String(t));
        tipos.fieldByName(QStringLiteral("NOME")).setAsString(QString::fromUtf8(n));
        tipos.post();
    }
    reports_test::preencherMovimentos(cds, 6);
    FonteClientDataSet fonteTipos(QStringLiteral("Tipos"), &tipos);
    DefinicaoRelatorio d;
    d.nome = QStringLiteral("Mestre-detalhe");
    d.datasets.append({QStringLiteral("Tipos"), {}, {}, {}});
    // The third and fourth members make this data set a detail of Tipos, matching ENTSAI_MV
    // against TIPO.
    d.datasets.append({QStringLiteral("frxDBDataset1"), {}, QStringLiteral("Tipos"), QStringLiteral("ENTSAI_MV=TIPO")});
    PaginaRelatorio p;
    p.bandas.append({TipoBanda::DadosMestre, QStringLiteral("MasterData1"), 6, QStringLiteral("Tipos"), {}, false, false,
                     {reports_test::texto(QStringLiteral("mmNome"), 0, 60, QStringLiteral("[Tipos.\"NOME\"]"))}});
    p.bandas.append({TipoBanda::DadosDetalhe, QStringLiteral("DetailData1"), 5, QStringLiteral("frxDBDataset1"), {}, false, false,
                     {reports_test::texto(QStringLiteral("mmProd"), 10, 40, QStringLiteral("[frxDBDataset1.\"PROD_MV\"] [frxDBDataset1.\"QTDE_MV\"]"))}});
    p.bandas.append({TipoBanda::Sumario, QStringLiteral("ReportSummary1"), 6, {}, {}, false, false,
                     {reports_test::texto(QStringLiteral("mmTotal"), 0, 80, QStringLiteral("[SUM(frxDBDataset1.\"QTDE_MV\")] pares, [COUNT()] tipos"))}});
    d.paginas.append(p);
    motor.setDefinicao(d);
    motor.registrarFonte(&fonte);
    motor.registrarFonte(&fonteTipos);
    // Six movements split into three E and three S. "Sem movimento" prints alone, with no detail
    // lines after it.
    EXPECT_EQ(motor.preparar().textoPagina(0),
              QStringLiteral("Entradas\n1000 1\n1001 2\n1002 3\nSaídas\n1003 1\n1004 2\n1005 3\nSem movimento\n12 pares, 3 tipos"));
}

TEST(CodigoBarrasTest, Code128BarsArePaintedInsideTheirArea)
{
    // The bars are rectangles in a unit square. The test checks each one against that square,
    // widened by 1e-6 for rounding.
    const auto barras = CodigoBarras::barras128(QStringLiteral("7891234000033"));
    ASSERT_GT(barras.size(), 10u);
    for (const QRectF& b : barras)
        EXPECT_TRUE(QRectF(0, 0, 1, 1).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(b));
    QString erro;
    // Both empty input and input outside Code 128 give no bars. Empty input also fills the error
    // text.
    EXPECT_TRUE(CodigoBarras::barras128(QString(), &erro).empty());
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_TRUE(CodigoBarras::barras128(QStringLiteral("日本"), &erro).empty());

    RelatorioPreparado r;
    // A single 50 x 30 page with one barcode item is painted at scale 1.0 so pixel positions can
    // be turned into millimetres.
    r.paginas.push_back({QSizeF(50, 30), {}});
    ItemPreparado it;
    it.tipo = TipoObjeto::CodigoBarras;
    it.area = QRectF(5, 5, 40, 15);
    it.texto = QStringLiteral("123456");
    it.estilo = r.estilo({});
    r.paginas[0].itens.push_back(it);
    const QImage img = PintorRelatorio(r).imagem(0, 1.0);
    int pretos = 0, foraPretos = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool preto = qGray(img.pixel(x, y)) < 128;
            // The conversion assumes 96 pixels per inch and 25.4 mm per inch, so pixel x = 96 maps
            // to 25.4 mm.
            const QPointF mm(x * 25.4 / 96, y * 25.4 / 96);
            (it.area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(mm) ? pretos : foraPretos) += preto;
        }
    EXPECT_GT(pretos, 100);
    EXPECT_EQ(foraPretos, 0);
}

TEST(DefinicaoRelatorioTest, SavedDefinitionLoadsBackTheSame)
{
    DefinicaoRelatorio d = reports_test::definicaoMovimentos();
    // The round trip also covers the base name, variables, dialogs and binary image data.
    d.base = QStringLiteral("RelatorioBase2.fr3");
    d.variaveis.append({QStringLiteral("MINHA"), QStringLiteral("'x'")});
    d.dialogos.append({QStringLiteral("dpOrdenacao"), QStringLiteral("Ordem"), {{QStringLiteral("ListBox"), QStringLiteral("listDisp"), {}}}});
    // The explicit length keeps the embedded NUL and the byte after it in the image bytes.
    d.paginas[0].bandas[0].objetos[0].imagem = QByteArray("\x89PNG\0\1", 6);
    d.paginas[0].bandas[0].objetos[0].tipo = TipoObjeto::Imagem;
    const QByteArray bytes = d.salvar();
    const DefinicaoRelatorio lida = DefinicaoRelatorio::carregar(bytes, QStringLiteral("X"));
    // Re-saving the loaded definition must reproduce the saved bytes exactly.
    EXPECT_EQ(lida.salvar(), bytes);
    EXPECT_EQ(lida.paginas[0].bandas[2].condicao, QStringLiteral("frxDBDataset1.\"ENTSAI_MV\""));
    EXPECT_EQ(lida.paginas[0].bandas[0].objetos[0].imagem, d.paginas[0].bandas[0].objetos[0].imagem);
    EXPECT_EQ(lida.base, QStringLiteral("RelatorioBase2.fr3"));
}

TEST(DefinicaoRelatorioTest, DefinitionThatDoesNotParseGivesAnErrorNamingTheReport)
{
    // Each case pairs input bytes with a fragment its error message must contain. The cases cover
    // an empty file, an XML file, a wrong format, an unsupported version, an unknown band type, a
    // master band without a data set, a non-numeric height, margins and pages that are not a list.
    const struct
    {
        const char* bytes;
        const char* motivo;
    } casos[] = {
        {"", "illegal value"},
        {"<?xml version=\"1.0\"?><TfrxReport/>", "illegal value"},
        {"{\"formato\":\"outro\",\"versao\":1}", "formato"},
        {"{\"formato\":\"gavinet-relatorio\",\"versao\":99}", "versão não suportada"},
        {"{\"formato\":\"gavinet-relatorio\",\"versao\":1,\"paginas\":[{\"bandas\":[{\"tipo\":\"Nada\"}]}]}", "tipo desconhecido"},
        {"{\"formato\":\"gavinet-relatorio\",\"versao\":1,\"paginas\":[{\"bandas\":[{\"tipo\":\"MasterData\"}]}]}", "sem dataset"},
        {"{\"formato\":\"gavinet-relatorio\",\"versao\":1,\"paginas\":[{\"altura\":\"alta\"}]}", "paginas[0].altura"},
        {"{\"formato\":\"gavinet-relatorio\",\"versao\":1,\"paginas\":[{\"margemSuperior\":200,\"margemInferior\":200}]}", "margens"},
        {"{\"formato\":\"gavinet-relatorio\",\"versao\":1,\"paginas\":{}}", "esperada uma lista"},
    };
    for (const auto& c : casos) {
        try {
            // The name passed to carregar is the one the error message must quote.
            DefinicaoRelatorio::carregar(QByteArray(c.bytes), QStringLiteral("Vendas do Mês"));
            ADD_FAILURE() << c.bytes;
        } catch (const ErroRelatorio& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Relatório \"Vendas do Mês\": definição inválida"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.motivo))) << c.bytes << " -> " << e.message().toStdString();
        }
    }
}

TEST(DefinicaoRelatorioTest, ChildOverridesAndExtendsItsBaseByName)
{
    DefinicaoRelatorio base = reports_test::definicaoMovimentos();
    // The child replaces the base's ReportTitle1 band by name. It changes the height to 12,
    // overrides mmTitulo and adds mmNovo. Every other base band is kept, so the band count equals
    // the base's, and the result takes the child's name.
    DefinicaoRelatorio filho;
    filho.nome = QStringLiteral("Filho");
    filho.base = QStringLiteral("RelatorioBase2.fr3");
    PaginaRelatorio p;
    p.nome = QStringLiteral("Page1");
    p.bandas.append({TipoBanda::TituloRelatorio, QStringLiteral("ReportTitle1"), 12, {}, {}, false, false,
                     {reports_test::texto(QStringLiteral("mmTitulo"), 0, 190, QStringLiteral("Outro título")),
                      reports_test::texto(QStringLiteral("mmNovo"), 0, 10, QStringLiteral("novo"))}});
    filho.paginas.append(p);
    const DefinicaoRelatorio r = filho.sobreBase(base);
    EXPECT_EQ(r.nome, QStringLiteral("Filho"));
    ASSERT_EQ(r.paginas.size(), 1);
    EXPECT_EQ(r.paginas[0].bandas.size(), base.paginas[0].bandas.size());
    EXPECT_EQ(r.paginas[0].bandas[0].altura, 12);
    ASSERT_EQ(r.paginas[0].bandas[0].objetos.size(), 2);
    EXPECT_EQ(r.paginas[0].bandas[0].objetos[0].texto, QStringLiteral("Outro título"));
}

TEST(FormatoRelatorioTest, NumbersAndDatesAsTheSuiteShowsThem)
{
    // Numbers use '.' for thousands and ',' for decimals. -0.001 rounds to "0,00" with no sign,
    // "0.###" drops trailing zeros, and text ignores the mask. In date masks "nn" is minutes, and
    // "mm" right after "hh" also means minutes. A midnight date-time without a mask prints the
    // date only.
    const struct
    {
        QVariant valor;
        const char* mascara;
        const char* esperado;
    } casos[] = {
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {-1234.5, "#,##0.00", "-1.234,50"},
        {0.5, "#,##0.00", "0,50"},
        {-0.001, "#,##0.00", "0,00"},
        {42, "0000", "0042"},
        {3.14159, "0.###", "3,142"},
        {2.0, "0.###", "2"},
        {1500, "R$ #,##0.00", "R$ 1.500,00"},
        {1234.5, "", "1234,5"},
        {qint64(7), "", "7"},
        {QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), "dd/mm/yyyy hh:nn:ss", "04/03/2026 05:06:07"},
        {QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), "d/m/yy hh:mm", "4/3/26 05:06"},
        {QDate(2026, 12, 25), "", "25/12/2026"},
        {QDateTime(QDate(2026, 12, 25), QTime(0, 0)), "", "25/12/2026"},
        {QDateTime(QDate(2026, 12, 25), QTime(13, 1, 2)), "", "25/12/2026 13:01:02"},
        {QStringLiteral("texto"), "#,##0.00", "texto"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatoRelatorio::comMascara(c.valor, QString::fromUtf8(c.mascara)), QString::fromUtf8(c.esperado)) << c.mascara;
}

TEST(ExpressaoRelatorioTest, OperatorsFunctionsAndConstants)
{
    // The stub returns "v" for every variable and nothing for fields, functions and aggregates.
    // IIF, FormatFloat, UpperCase and Copy must therefore be evaluated by the engine itself.
    struct Vazio : ContextoExpressao
    {
        QVariant campo(const NoExpressao&) override { return {}; }
        QVariant variavel(const QString&) override { return QStringLiteral("v"); }
        QVariant funcao(const QString&, const QVariantList&) override { return {}; }
        QVariant agregado(const NoExpressao&) override { return {}; }
    } ctx;
    // Among these cases, division by zero gives empty text, and '+' with a string concatenates. A
    // doubled quote inside a literal yields one quote, and Copy counts from 1.
    const struct
    {
        const char* expr;
        const char* esperado;
    } casos[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 / 2", "3,5"},
        {"1 / 0", ""},
        {"'a' + 'b' + 1", "ab1"},
        {"'O''Brien'", "O'Brien"},
        {"IIF(2 > 1, 'sim', 'não')", "sim"},
        {"IIF(NOT (1 = 1) OR 1 <> 1, 'sim', 'não')", "não"},
        {"FormatFloat('#,##0.00', 1234.5)", "1.234,50"},
        {"UpperCase('aço') + Copy('abcdef', 2, 3)", "AÇObcd"},
        {"-3 + 1", "-2"},
        {"TITULO", "v"},
    };
    for (const auto& c : casos) {
        const auto no = ExpressaoRelatorio::analisar(QString::fromUtf8(c.expr));
        EXPECT_EQ(FormatoRelatorio::texto(ExpressaoRelatorio::avaliar(*no, ctx)), QString::fromUtf8(c.esperado)) << c.expr;
    }
    // constanteTexto wraps text in single quotes and doubles any quote inside it.
    EXPECT_EQ(ExpressaoRelatorio::constanteTexto(QStringLiteral("D'AVILA")), QStringLiteral("'D''AVILA'"));
    // Deep nesting is refused, not a stack overflow.
    EXPECT_THROW(ExpressaoRelatorio::analisar(QString(5000, QLatin1Char('(')) + QStringLiteral("1") + QString(5000, QLatin1Char(')'))),
                 ErroRelatorio);
    // A long chain of unary minus nests just like 5000 parentheses and must be refused the same
    // way.
    EXPECT_THROW(ExpressaoRelatorio::analisar(QString(5000, QLatin1Char('-')) + QStringLiteral("1")), ErroRelatorio);
}

} // namespace
