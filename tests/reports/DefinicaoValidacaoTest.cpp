/*
 * Checks report definitions in two ways. A parameterised test confirms that validar() and
 * carregar(), run on the saved form, reject the same broken definitions with messages that name
 * the same place. A round-trip test sets every property to a non-default value and reads it back
 * after salvar() and carregar(). Each invalid case starts from reports_test::definicaoMovimentos()
 * and applies one change through its mudar function.
 */
#include "RelatorioTestSupport.h"

#include "reports/ErroRelatorio.h"

#include <gtest/gtest.h>

#include <functional>

using namespace relatorio;

namespace {

// One invalid case. caso is a readable label for failure output, mudar breaks a copy of the
// fixture definition, and nomeado is the text that both error messages must contain.
struct CasoInvalido
{
    const char* caso;
    std::function<void(DefinicaoRelatorio&)> mudar;
    const char* nomeado;
};

class ValidacaoUnicaTest : public ::testing::TestWithParam<CasoInvalido>
{
};

// What the designer checks before saving is what the loader checks: a definition refused
// by one is refused by the other, naming the same place, so nothing saved fails to open.
TEST_P(ValidacaoUnicaTest, TheDesignerRefusesWhatTheLoaderWouldRefuse)
{
    // Each case works on a fresh copy, so one case's change never reaches another case.
    DefinicaoRelatorio d = reports_test::definicaoMovimentos();
    GetParam().mudar(d);
    // Both strings stay empty unless the matching step throws ErroRelatorio; the first two
    // expectations detect exactly that.
    QString noProjeto, naCarga;
    try {
        d.validar(QStringLiteral("R"));
    } catch (const ErroRelatorio& e) {
        noProjeto = e.message();
    }
    try {
        // The definition is saved exactly as modified and then loaded, so the loader sees the same
        // values that the designer was asked to refuse.
        DefinicaoRelatorio::carregar(d.salvar(), QStringLiteral("R"));
    } catch (const ErroRelatorio& e) {
        naCarga = e.message();
    }
    EXPECT_FALSE(noProjeto.isEmpty()) << GetParam().caso << ": the designer let it through";
    EXPECT_FALSE(naCarga.isEmpty()) << GetParam().caso << ": it loaded";
    EXPECT_TRUE(noProjeto.contains(QString::fromUtf8(GetParam().nomeado))) << noProjeto.toStdString();
    EXPECT_TRUE(naCarga.contains(QString::fromUtf8(GetParam().nomeado))) << naCarga.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ValidacaoUnicaTest,
    ::testing::Values(
        CasoInvalido{"margins that leave no printable height",
                     [](DefinicaoRelatorio& d) {
                         // Top and bottom margins of 150 each add up to 300, which this case
                         // expects to leave no printable height.
                         d.paginas[0].margemSuperior = 150;
                         d.paginas[0].margemInferior = 150;
                     },
                     "margens impossíveis"},
        CasoInvalido{"margins that leave no printable width",
                     [](DefinicaoRelatorio& d) { d.paginas[0].margemEsquerda = 210; }, "margens impossíveis"},
        CasoInvalido{"a page too small", [](DefinicaoRelatorio& d) { d.paginas[0].largura = 10; }, "margens impossíveis"},
        CasoInvalido{"an empty dataset name", [](DefinicaoRelatorio& d) { d.datasets.append({QString(), QStringLiteral("select 1"), {}, {}}); },
                     "datasets[1].nome"},
        CasoInvalido{"a font smaller than one point", [](DefinicaoRelatorio& d) { d.paginas[0].bandas[3].objetos[0].fonte.tamanho = 0.5; },
                     "objeto \"mmProduto\""},
        CasoInvalido{"a negative position", [](DefinicaoRelatorio& d) { d.paginas[0].bandas[3].objetos[1].x = -4; }, "entre 0 e 10000"},
        CasoInvalido{"a band taller than any paper", [](DefinicaoRelatorio& d) { d.paginas[0].bandas[3].altura = 20000; },
                     "entre 0 e 10000"}),
    [](const ::testing::TestParamInfo<CasoInvalido>& i) { return "caso" + std::to_string(i.index); });

// Every property set to something other than its default survives a save and a load with
// the value it was given.
TEST(DefinicaoSalvaTest, EveryPropertyComesBackWithTheValueSet)
{
    // Built from an empty definition, so every value checked below was set by this test and none
    // comes from a fixture.
    DefinicaoRelatorio d;
    d.nome = QStringLiteral("Completo");
    d.base = QStringLiteral("RelatorioBase2.fr3");
    // The second dataset has no SQL and names the first as its master, with the link ID_PED=ID, so
    // the round trip also covers a detail link.
    d.datasets = {{QStringLiteral("M"), QStringLiteral("select 1 as ID from RDB$DATABASE"), {}, {}},
                  {QStringLiteral("D"), {}, QStringLiteral("M"), QStringLiteral("ID_PED=ID")}};
    d.variaveis = {{QStringLiteral("X"), QStringLiteral("'um'")}};
    d.dialogos = {{QStringLiteral("dpOrdenacao"), QStringLiteral("Ordem"), {{QStringLiteral("ListBox"), QStringLiteral("listDisp"), QStringLiteral("t")}}}};
    PaginaRelatorio p;
    p.nome = QStringLiteral("Pg");
    p.largura = 297;
    p.altura = 210;
    p.margemEsquerda = 11;
    p.margemDireita = 12;
    p.margemSuperior = 13;
    p.margemInferior = 14;
    BandaRelatorio b;
    b.tipo = TipoBanda::DadosMestre;
    b.nome = QStringLiteral("MD");
    b.altura = 7.5;
    b.dataset = QStringLiteral("M");
    b.manterJunto = true;
    b.visivel = QStringLiteral("M.\"ID\" > 0");
    b.dividir = true;
    ObjetoRelatorio o;
    o.tipo = TipoObjeto::Texto;
    o.nome = QStringLiteral("mmTexto");
    o.x = 1.5;
    o.y = 2.5;
    o.largura = 30.25;
    o.altura = 6.5;
    o.texto = QStringLiteral("[M.\"ID\"]");
    o.fonte = FonteTexto{QStringLiteral("Courier"), 9, true, true};
    o.alinhamento = Alinhamento::Direita;
    o.moldura = true;
    o.espessura = 0.8;
    o.quebraLinha = true;
    o.formato = QStringLiteral("#,##0.00");
    o.esticar = true;
    o.deslocar = true;
    o.visivel = QStringLiteral("M.\"ID\" <> 2");
    b.objetos << o;
    BandaRelatorio g;
    g.tipo = TipoBanda::CabecalhoGrupo;
    g.nome = QStringLiteral("GH");
    g.condicao = QStringLiteral("M.\"ID\"");
    g.novaPagina = true;
    g.reimprimir = true;
    BandaRelatorio ph;
    ph.tipo = TipoBanda::CabecalhoPagina;
    ph.nome = QStringLiteral("PH");
    // Both flags are set to false, so the round trip shows that false is stored and not replaced
    // by a default on load.
    ph.primeiraPagina = false;
    ph.ultimaPagina = false;
    // The order is page header, group header, data band; the checks below read them at indexes 0,
    // 1 and 2, so the order must be preserved.
    p.bandas << ph << g << b;
    d.paginas << p;

    // The second argument is the name that carregar uses in its error messages; the loaded nome is
    // still checked against the saved one.
    const DefinicaoRelatorio l = DefinicaoRelatorio::carregar(d.salvar(), QStringLiteral("Completo"));
    EXPECT_EQ(l.nome, QStringLiteral("Completo"));
    EXPECT_EQ(l.base, QStringLiteral("RelatorioBase2.fr3"));
    ASSERT_EQ(l.datasets.size(), 2);
    EXPECT_EQ(l.datasets[0].sql, QStringLiteral("select 1 as ID from RDB$DATABASE"));
    EXPECT_EQ(l.datasets[1].mestre, QStringLiteral("M"));
    EXPECT_EQ(l.datasets[1].camposMestre, QStringLiteral("ID_PED=ID"));
    EXPECT_EQ(l.variaveis, (QList<QPair<QString, QString>>{{QStringLiteral("X"), QStringLiteral("'um'")}}));
    ASSERT_EQ(l.dialogos.size(), 1);
    EXPECT_EQ(l.dialogos[0].titulo, QStringLiteral("Ordem"));
    ASSERT_EQ(l.dialogos[0].controles.size(), 1);
    EXPECT_EQ(l.dialogos[0].controles[0].texto, QStringLiteral("t"));
    ASSERT_EQ(l.paginas.size(), 1);
    const PaginaRelatorio& lp = l.paginas[0];
    EXPECT_EQ(lp.nome, QStringLiteral("Pg"));
    EXPECT_EQ(lp.largura, 297);
    EXPECT_EQ(lp.altura, 210);
    EXPECT_EQ(lp.margemEsquerda, 11);
    EXPECT_EQ(lp.margemDireita, 12);
    EXPECT_EQ(lp.margemSuperior, 13);
    EXPECT_EQ(lp.margemInferior, 14);
    ASSERT_EQ(lp.bandas.size(), 3);
    EXPECT_FALSE(lp.bandas[0].primeiraPagina);
    EXPECT_FALSE(lp.bandas[0].ultimaPagina);
    EXPECT_EQ(lp.bandas[1].condicao, QStringLiteral("M.\"ID\""));
    EXPECT_TRUE(lp.bandas[1].novaPagina);
    EXPECT_TRUE(lp.bandas[1].reimprimir);
    const BandaRelatorio& lb = lp.bandas[2];
    EXPECT_EQ(lb.tipo, TipoBanda::DadosMestre);
    EXPECT_EQ(lb.nome, QStringLiteral("MD"));
    EXPECT_EQ(lb.altura, 7.5);
    EXPECT_EQ(lb.dataset, QStringLiteral("M"));
    EXPECT_TRUE(lb.manterJunto);
    EXPECT_EQ(lb.visivel, QStringLiteral("M.\"ID\" > 0"));
    EXPECT_TRUE(lb.dividir);
    ASSERT_EQ(lb.objetos.size(), 1);
    const ObjetoRelatorio& lo = lb.objetos[0];
    EXPECT_EQ(lo.nome, QStringLiteral("mmTexto"));
    // 1.5, 2.5, 30.25 and 6.5 are exact binary fractions, so exact equality holds; 0.8 below
    // passes only if the saved text parses back to the same double.
    EXPECT_EQ(lo.x, 1.5);
    EXPECT_EQ(lo.y, 2.5);
    EXPECT_EQ(lo.largura, 30.25);
    EXPECT_EQ(lo.altura, 6.5);
    EXPECT_EQ(lo.texto, QStringLiteral("[M.\"ID\"]"));
    EXPECT_EQ(lo.fonte, (FonteTexto{QStringLiteral("Courier"), 9, true, true}));
    EXPECT_EQ(lo.alinhamento, Alinhamento::Direita);
    EXPECT_TRUE(lo.moldura);
    EXPECT_EQ(lo.espessura, 0.8) << "a framed text keeps its frame's thickness";
    EXPECT_TRUE(lo.quebraLinha);
    EXPECT_EQ(lo.formato, QStringLiteral("#,##0.00"));
    EXPECT_TRUE(lo.esticar);
    EXPECT_TRUE(lo.deslocar);
    EXPECT_EQ(lo.visivel, QStringLiteral("M.\"ID\" <> 2"));
}

} // namespace
