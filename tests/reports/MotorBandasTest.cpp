/*
 * Drives MotorRelatorio through band layouts and checks the prepared pages, mostly through
 * textoPagina. Group headers and footers are matched by nesting, and page footers total only their
 * own page. Invalid totals and references are refused both by carregar and by preparar. Several
 * master bands each run over their own dataset, and stretching text grows its band, pushes later
 * objects down, or moves or splits across pages. Print conditions and first-page or last-page
 * flags hide bands, and sub-details and a subreport are laid out in place. The fixture's texto()
 * runs one definition over the G source and joins its pages.
 */
#include "RelatorioTestSupport.h"

#include "reports/ErroRelatorio.h"
#include "reports/FonteClientDataSet.h"
#include "reports/MotorRelatorio.h"

#include <gtest/gtest.h>

using namespace relatorio;

namespace {

// Every band built here is 5 high. extra is the dataset for data bands and the group condition for
// every other kind; a non-empty texto adds one object, 150 wide, named mm plus the band name.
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

// Rows A, B, C (three grouping levels) and a quantity Q, already in group order.
void preencherNiveis(db::ClientDataSet& cds)
{
    using db::FieldType;
    cds.createDataSet({reports_test::campo("A", FieldType::Integer), reports_test::campo("B", FieldType::String, 1),
                       reports_test::campo("C", FieldType::String, 1), reports_test::campo("Q", FieldType::Integer)});
    const struct
    {
        int a;
        const char *b, *c;
        int q;
    } linhas[] = {{1, "x", "p", 1}, {1, "x", "p", 2}, {1, "x", "q", 3}, {1, "y", "p", 4}, {2, "y", "p", 5}, {2, "y", "q", 6}};
    for (const auto& l : linhas) {
        cds.append();
        cds.fieldByName(QStringLiteral("A")).setAsInteger(l.a);
        cds.fieldByName(QStringLiteral("B")).setAsString(QLatin1String(l.b));
        cds.fieldByName(QStringLiteral("C")).setAsString(QLatin1String(l.c));
        cds.fieldByName(QStringLiteral("Q")).setAsInteger(l.q);
        cds.post();
    }
}

class MotorBandasTest : public ::testing::Test
{
protected:
    // Registers the G source, prepares the report and joins its pages with a -- line, so a page
    // break in any case would show in the expected text.
    QString texto(const DefinicaoRelatorio& d)
    {
        motor.setDefinicao(d);
        motor.registrarFonte(&fonte);
        const RelatorioPreparado r = motor.preparar();
        QStringList paginas;
        for (int i = 0; i < static_cast<int>(r.paginas.size()); ++i)
            paginas << r.textoPagina(i);
        return paginas.join(QStringLiteral("\n--\n"));
    }

    db::ClientDataSet cds;
    FonteClientDataSet fonte{QStringLiteral("G"), &cds};
    MotorRelatorio motor;
};

TEST_F(MotorBandasTest, GroupFootersCloseTheInnermostOpenGroupWhateverTheirNumber)
{
    preencherNiveis(cds);
    // A header for a field prints field=value and breaks on that field; a footer prints t, then
    // its name, then the sum of Q over the group it closes.
    const auto gh = [](const char* campo) {
        return banda(TipoBanda::CabecalhoGrupo, QStringLiteral("GH") + QLatin1String(campo), QStringLiteral("%1=[G.\"%1\"]").arg(QLatin1String(campo)),
                     QStringLiteral("G.\"%1\"").arg(QLatin1String(campo)));
    };
    const auto gf = [](const char* nome) {
        return banda(TipoBanda::RodapeGrupo, QStringLiteral("GF") + QLatin1String(nome), QStringLiteral("t%1 [SUM(G.\"Q\")]").arg(QLatin1String(nome)));
    };
    const BandaRelatorio dados = banda(TipoBanda::DadosMestre, QStringLiteral("MD"), QStringLiteral("[G.\"Q\"]"), QStringLiteral("G"));
    const BandaRelatorio sumario = banda(TipoBanda::Sumario, QStringLiteral("S"), QStringLiteral("T [SUM(G.\"Q\")]"));
    const struct
    {
        const char* caso;
        QList<BandaRelatorio> bandas;
        const char* esperado;
    } casos[] = {
        {"three levels",
         {gh("A"), gh("B"), gh("C"), dados, gf("C"), gf("B"), gf("A"), sumario},
         "A=1\nB=x\nC=p\n1\n2\ntC 3\nC=q\n3\ntC 3\ntB 6\nB=y\nC=p\n4\ntC 4\ntB 4\ntA 10\n"
         "A=2\nB=y\nC=p\n5\ntC 5\nC=q\n6\ntC 6\ntB 11\ntA 11\nT 21"},
        {"two levels",
         {gh("A"), gh("B"), dados, gf("B"), gf("A")},
         "A=1\nB=x\n1\n2\n3\ntB 6\nB=y\n4\ntB 4\ntA 10\nA=2\nB=y\n5\n6\ntB 11\ntA 11"},
        {"one footer for three headers closes the innermost",
         {gh("A"), gh("B"), gh("C"), dados, gf("C")},
         "A=1\nB=x\nC=p\n1\n2\ntC 3\nC=q\n3\ntC 3\nB=y\nC=p\n4\ntC 4\nA=2\nB=y\nC=p\n5\ntC 5\nC=q\n6\ntC 6"},
        {"a footer without a header is laid out once after the rows",
         {gh("A"), dados, gf("A"), gf("X")},
         "A=1\n1\n2\n3\n4\ntA 10\nA=2\n5\n6\ntA 11\ntX 21"},
        {"a header without a data band is laid out where it stands",
         {dados, gh("A")},
         "1\n2\n3\n4\n5\n6\nA=2"},
    };
    for (const auto& c : casos) {
        DefinicaoRelatorio d;
        d.nome = QStringLiteral("Grupos");
        PaginaRelatorio p;
        p.bandas = c.bandas;
        d.paginas.append(p);
        EXPECT_EQ(texto(d), QString::fromUtf8(c.esperado)) << c.caso;
    }
}

TEST_F(MotorBandasTest, PageFooterTotalsCountTheRowsPrintedOnThatPage)
{
    // Pages break between rows: the row that moves on counts on the page it lands on.
    reports_test::preencherMovimentos(cds, 200);
    // The fixture definition reads from frxDBDataset1, so a second source with that name is built
    // over the same rows.
    FonteClientDataSet mov(QStringLiteral("frxDBDataset1"), &cds);
    DefinicaoRelatorio d = reports_test::definicaoMovimentos();
    d.variaveis.append({QStringLiteral("TITULO_RELATORIO"), QStringLiteral("'Movimentos'")});
    // The object is added to the fixture's last band, which this test expects to print on every
    // page; it shows that page's sum of QTDE_MV and its row count.
    d.paginas[0].bandas.last().objetos.append(
        reports_test::texto(QStringLiteral("mmPares"), 0, 90, QStringLiteral("Pares: [SUM(frxDBDataset1.\"QTDE_MV\")] Linhas: [COUNT()]")));
    motor.setDefinicao(d);
    motor.registrarFonte(&mov);
    const RelatorioPreparado r = motor.preparar();
    // More than three pages means several breaks fall between rows.
    ASSERT_GT(r.paginas.size(), 3u);
    int paresTotal = 0;
    for (const auto& pagina : r.paginas) {
        int pares = 0, linhas = 0;
        QString rodape;
        for (const auto& it : pagina.itens) {
            // nomesObjetos maps an item's object index to its name; each mmQtde item is one
            // printed row carrying its quantity.
            if (r.nomesObjetos[it.objeto] == QLatin1String("mmQtde")) {
                pares += it.texto.toInt();
                ++linhas;
            }
            if (r.nomesObjetos[it.objeto] == QLatin1String("mmPares"))
                rodape = it.texto;
        }
        EXPECT_EQ(rodape, QStringLiteral("Pares: %1 Linhas: %2").arg(pares).arg(linhas));
        paresTotal += pares;
    }
    // The page totals must add up to the whole dataset's quantity, so no row is counted twice or
    // lost at a break.
    EXPECT_EQ(paresTotal, 399);
}

TEST_F(MotorBandasTest, TotalsWhereNothingAccumulatesAreRefusedWhenLoadedNamingTheObject)
{
    const struct
    {
        const char* caso;
        std::function<void(DefinicaoRelatorio&)> mudar;
        const char* nomeado;
    } casos[] = {
        {"group condition", [](DefinicaoRelatorio& d) { d.paginas[0].bandas[2].condicao = QStringLiteral("SUM(frxDBDataset1.\"QTDE_MV\")"); },
         "banda \"GroupHeader1\""},
        {"page header", [](DefinicaoRelatorio& d) { d.paginas[0].bandas[1].objetos[0].texto = QStringLiteral("[COUNT()]"); },
         "objeto \"mmCabProduto\""},
        {"title", [](DefinicaoRelatorio& d) { d.paginas[0].bandas[0].objetos[0].texto = QStringLiteral("[MAX(frxDBDataset1.\"QTDE_MV\")]"); },
         "objeto \"mmTitulo\""},
        {"variable", [](DefinicaoRelatorio& d) { d.variaveis.append({QStringLiteral("TOTAL"), QStringLiteral("SUM(1)")}); }, "variável \"TOTAL\""},
        {"text that does not parse", [](DefinicaoRelatorio& d) { d.paginas[0].bandas[3].objetos[1].texto = QStringLiteral("[1 +]"); },
         "objeto \"mmQtde\""},
        {"detail without master", [](DefinicaoRelatorio& d) { d.paginas[0].bandas[3].tipo = TipoBanda::DadosDetalhe; }, "banda \"MasterData1\""},
        {"subreport of a missing page",
         [](DefinicaoRelatorio& d) {
             ObjetoRelatorio o;
             o.tipo = TipoObjeto::Subrelatorio;
             o.nome = QStringLiteral("Sub1");
             o.pagina = QStringLiteral("Nenhuma");
             d.paginas[0].bandas[5].objetos.append(o);
         },
         "objeto \"Sub1\""},
    };
    for (const auto& c : casos) {
        DefinicaoRelatorio d = reports_test::definicaoMovimentos();
        c.mudar(d);
        try {
            DefinicaoRelatorio::carregar(d.salvar(), QStringLiteral("Vendas"));
            ADD_FAILURE() << c.caso;
        } catch (const ErroRelatorio& e) {
            // The prefix uses the name passed to carregar, here Vendas.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Relatório \"Vendas\": definição inválida ("))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.nomeado))) << c.caso << ": " << e.message().toStdString();
        }
        // Set straight into the engine, it is refused the same way instead of running.
        motor.setDefinicao(d);
        EXPECT_THROW(motor.preparar(), ErroRelatorio) << c.caso;
    }
}

TEST_F(MotorBandasTest, EveryMasterBandRunsOverItsOwnDatasetWithItsOwnDetails)
{
    reports_test::preencherMovimentos(cds, 4);
    db::ClientDataSet tipos, filiais;
    tipos.createDataSet({reports_test::campo("TIPO", db::FieldType::String, 1)});
    filiais.createDataSet({reports_test::campo("NOME", db::FieldType::String, 20)});
    // Two kinds, E and S, and two branches; Mov's four rows are linked to the kinds through
    // ENTSAI_MV=TIPO.
    for (const char* t : {"E", "S"}) {
        tipos.append();
        tipos.fieldByName(QStringLiteral("TIPO")).setAsString(QLatin1String(t));
        tipos.post();
    }
    for (const char* n : {"MATRIZ", "LOJA"}) {
        filiais.append();
        filiais.fieldByName(QStringLiteral("NOME")).setAsString(QLatin1String(n));
        filiais.post();
    }
    FonteClientDataSet mov(QStringLiteral("Mov"), &cds), fTipos(QStringLiteral("Tipos"), &tipos), fFiliais(QStringLiteral("Filiais"), &filiais);
    DefinicaoRelatorio d;
    d.nome = QStringLiteral("Dois mestres");
    d.datasets.append({QStringLiteral("Mov"), {}, QStringLiteral("Tipos"), QStringLiteral("ENTSAI_MV=TIPO")});
    PaginaRelatorio p;
    p.bandas = {banda(TipoBanda::DadosMestre, QStringLiteral("M1"), QStringLiteral("Tipo [Tipos.\"TIPO\"]"), QStringLiteral("Tipos")),
                banda(TipoBanda::DadosDetalhe, QStringLiteral("D1"), QStringLiteral("[Mov.\"PROD_MV\"]"), QStringLiteral("Mov")),
                banda(TipoBanda::RodapeGrupo, QStringLiteral("F0"), QStringLiteral("[COUNT()] tipos")),
                banda(TipoBanda::DadosMestre, QStringLiteral("M2"), QStringLiteral("Filial [Filiais.\"NOME\"]"), QStringLiteral("Filiais")),
                banda(TipoBanda::Sumario, QStringLiteral("S"), QStringLiteral("[SUM(Mov.\"QTDE_MV\")] pares"))};
    d.paginas.append(p);
    motor.setDefinicao(d);
    for (FonteDados* f : std::initializer_list<FonteDados*>{&mov, &fTipos, &fFiliais})
        motor.registrarFonte(f);
    EXPECT_EQ(motor.preparar().textoPagina(0),
              QStringLiteral("Tipo E\n1000\n1001\nTipo S\n1002\n1003\n2 tipos\nFilial MATRIZ\nFilial LOJA\n7 pares"));
}

// A text object that stretches: a product description of one to four lines in a 40 mm column.
DefinicaoRelatorio definicaoDescricoes(bool dividir)
{
    DefinicaoRelatorio d;
    d.nome = QStringLiteral("Descrições");
    PaginaRelatorio p;
    p.bandas.append(banda(TipoBanda::CabecalhoPagina, QStringLiteral("PH"), QStringLiteral("Cabeçalho")));
    BandaRelatorio md = banda(TipoBanda::DadosMestre, QStringLiteral("MD"), {}, QStringLiteral("D"));
    md.dividir = dividir;
    // The description sits at x 20 in a 40 mm column; it stretches, wraps and has a frame.
    ObjetoRelatorio desc = reports_test::texto(QStringLiteral("mmDesc"), 20, 40, QStringLiteral("[D.\"DESC\"]"));
    desc.esticar = true;
    desc.quebraLinha = true;
    desc.moldura = true;
    md.objetos = {reports_test::texto(QStringLiteral("mmCod"), 0, 20, QStringLiteral("[D.\"COD\"]")), desc};
    ObjetoRelatorio obs = reports_test::texto(QStringLiteral("mmObs"), 20, 40, QStringLiteral("obs [D.\"COD\"]"));
    // mmObs starts at y 5, below the description, and is shifted down by as much as the
    // description grows.
    obs.y = 5;
    obs.deslocar = true;
    md.objetos.append(obs);
    // The band is designed 10 high, one 5 mm row for the description and one for the note.
    md.altura = 10;
    p.bandas.append(md);
    d.paginas.append(p);
    return d;
}

void preencherDescricoes(db::ClientDataSet& cds, const QStringList& descricoes)
{
    cds.createDataSet({reports_test::campo("COD", db::FieldType::String, 4), reports_test::campo("DESC", db::FieldType::String, 4000)});
    int i = 1;
    for (const QString& t : descricoes) {
        cds.append();
        // COD is the row's 1-based position padded to three digits: 001, 002, 003.
        cds.fieldByName(QStringLiteral("COD")).setAsString(QStringLiteral("%1").arg(i++, 3, 10, QLatin1Char('0')));
        cds.fieldByName(QStringLiteral("DESC")).setAsString(t);
        cds.post();
    }
}

const ItemPreparado* item(const RelatorioPreparado& r, int pagina, const QString& nome, int n = 0)
{
    for (const auto& it : r.paginas[pagina].itens)
        if (r.nomesObjetos[it.objeto] == nome && n-- == 0)
            return &it;
    return nullptr;
}

TEST_F(MotorBandasTest, StretchingTextGrowsItsBandAndShiftsWhatLiesBelow)
{
    const QString longa = QStringLiteral("SAPATO SOCIAL MASCULINO EM COURO LEGÍTIMO COM SOLADO DE BORRACHA ANTIDERRAPANTE E PALMILHA ANATÔMICA");
    const QString curta = QStringLiteral("BOTA");
    preencherDescricoes(cds, {longa, curta, QStringLiteral("linha um\nlinha dois")});
    FonteClientDataSet d(QStringLiteral("D"), &cds);
    motor.setDefinicao(definicaoDescricoes(false));
    motor.registrarFonte(&d);
    const RelatorioPreparado r = motor.preparar();
    ASSERT_EQ(r.paginas.size(), 1u);
    const ItemPreparado *d1 = item(r, 0, QStringLiteral("mmDesc")), *d2 = item(r, 0, QStringLiteral("mmDesc"), 1),
                        *d3 = item(r, 0, QStringLiteral("mmDesc"), 2);
    const ItemPreparado *o1 = item(r, 0, QStringLiteral("mmObs")), *o2 = item(r, 0, QStringLiteral("mmObs"), 1),
                        *c2 = item(r, 0, QStringLiteral("mmCod"), 1);
    // Every word is kept, broken into lines that fit the column.
    const QStringList linhas = d1->texto.split(QLatin1Char('\n'));
    // The long text needs at least three lines at this width, and joining the lines with spaces
    // must give back the original text.
    EXPECT_GE(linhas.size(), 3);
    EXPECT_EQ(linhas.join(QLatin1Char(' ')), longa);
    // More than twice the 5 mm designed height.
    EXPECT_GT(d1->area.height(), 5 * 2);
    // The note below the description moves down with it, and the next row starts below both.
    EXPECT_NEAR(o1->area.top(), d1->area.bottom(), 0.01);
    EXPECT_NEAR(c2->area.top(), o1->area.bottom(), 0.01);
    // A short text keeps the designed height; the next row is the band's designed height below.
    EXPECT_EQ(d2->texto, curta);
    // BOTA fits on one line, so nothing grows: the note stays 5 below the description and the next
    // row starts 10 below, the band's designed height.
    EXPECT_DOUBLE_EQ(d2->area.height(), 5);
    EXPECT_NEAR(o2->area.top(), d2->area.top() + 5, 0.01);
    EXPECT_NEAR(d3->area.top(), d2->area.top() + 10, 0.01);
    // A line break that is already in the data is kept as it is.
    EXPECT_EQ(d3->texto, QStringLiteral("linha um\nlinha dois"));
}

TEST_F(MotorBandasTest, ABandThatNoLongerFitsMovesOnOrSplitsByLinesWhenAllowed)
{
    // Twenty-five rows fill most of a page; the last row's text needs far more lines than are left.
    QStringList descricoes;
    for (int i = 0; i < 25; ++i)
        descricoes << QStringLiteral("curta");
    QStringList palavras;
    for (int i = 0; i < 40; ++i)
        palavras << QStringLiteral("palavra%1").arg(i);
    descricoes << palavras.join(QLatin1Char(' '));
    preencherDescricoes(cds, descricoes);
    FonteClientDataSet d(QStringLiteral("D"), &cds);
    // The source is registered once; each pass of the loop only swaps the definition.
    motor.registrarFonte(&d);
    for (const bool dividir : {false, true}) {
        motor.setDefinicao(definicaoDescricoes(dividir));
        const RelatorioPreparado r = motor.preparar();
        ASSERT_GE(r.paginas.size(), 2u) << dividir;
        QStringList partes;
        for (int p = 0; p < static_cast<int>(r.paginas.size()); ++p)
            for (const auto& it : r.paginas[p].itens) {
                if (r.nomesObjetos[it.objeto] != QLatin1String("mmDesc") || !it.texto.startsWith(QLatin1String("palavra")))
                    continue;
                partes << it.texto;
                // No part may extend below 297 - 10 on the page; 1e-6 is allowed for rounding.
                EXPECT_LE(it.area.bottom(), 297 - 10 + 1e-6) << p;
            }
        // Split or moved, every line is printed once and in order.
        EXPECT_EQ(partes.join(QLatin1Char('\n')).split(QLatin1Char('\n')).join(QLatin1Char(' ')), palavras.join(QLatin1Char(' '))) << dividir;
        // The 26th mmCod item on page 0 belongs to the long row; it is there only when dividir
        // lets the row split.
        const bool naPrimeira = item(r, 0, QStringLiteral("mmCod"), 25) != nullptr;
        EXPECT_EQ(naPrimeira, dividir) << "the long row starts on the first page only when it may split";
        // A split gives two parts on two pages; a moved row gives one part on the next page.
        EXPECT_EQ(partes.size(), dividir ? 2 : 1);
    }
}

TEST_F(MotorBandasTest, PrintIfConditionsAndFirstOrLastPageBands)
{
    reports_test::preencherMovimentos(cds, 120);
    FonteClientDataSet mov(QStringLiteral("frxDBDataset1"), &cds);
    motor.registrarFonte(&mov);
    DefinicaoRelatorio d = reports_test::definicaoMovimentos();
    d.variaveis.append({QStringLiteral("TITULO_RELATORIO"), QStringLiteral("'Movimentos'")});
    // Rows of 1 pair are left out, and with them their totals; the price shows only above 2 pairs.
    d.paginas[0].bandas[3].visivel = QStringLiteral("frxDBDataset1.\"QTDE_MV\" > 1");
    d.paginas[0].bandas[3].objetos[2].visivel = QStringLiteral("frxDBDataset1.\"QTDE_MV\" > 2");
    // The page header is left off the first page, band 6 (the page footer) is left off the last
    // page, and the group header is printed again after a page break.
    d.paginas[0].bandas[1].primeiraPagina = false;
    d.paginas[0].bandas[6].ultimaPagina = false;
    d.paginas[0].bandas[2].reimprimir = true;
    motor.setDefinicao(d);
    const RelatorioPreparado r = motor.preparar();
    const int n = static_cast<int>(r.paginas.size());
    ASSERT_EQ(n, 2);
    const QString p1 = r.textoPagina(0), p2 = r.textoPagina(1);
    // Page 1 starts with the title and the group header but no page header. Row 1003, with 1 pair,
    // is absent, and only the row with 3 pairs shows a price.
    EXPECT_TRUE(p1.startsWith(QStringLiteral("Movimentos\nTipo: E\n1001 2\n1002 3 1.234,50\n1004 2\n"))) << p1.toStdString();
    EXPECT_TRUE(p1.endsWith(QStringLiteral("Página 1 de 2")));
    // The group goes on on the next page under its header again; the last page has no footer.
    EXPECT_TRUE(p2.startsWith(QStringLiteral("Produto Qtde\nTipo: S\n"))) << p2.toStdString();
    EXPECT_FALSE(p2.contains(QStringLiteral("Página")));
    // The group total and the grand total on the last page count only the rows that pass the
    // visivel condition.
    EXPECT_TRUE(p2.contains(QStringLiteral("Total S: 100 pares em 40 caixas"))) << p2.toStdString();
    EXPECT_TRUE(p2.contains(QStringLiteral("Total geral: 200"))) << p2.toStdString();
}

TEST_F(MotorBandasTest, SubDetailsAndASubreportRunInPlace)
{
    // Kinds, their products, each product's sizes; and a subreport listing the branches.
    db::ClientDataSet tipos, prods, tams, filiais;
    // criar builds a dataset of 10-character string fields and fills each row by position,
    // following the order of campos.
    const auto criar = [](db::ClientDataSet& c, std::initializer_list<const char*> campos, std::initializer_list<std::vector<const char*>> linhas) {
        QList<db::FieldDef> defs;
        for (const char* f : campos)
            defs << reports_test::campo(f, db::FieldType::String, 10);
        c.createDataSet(defs);
        for (const auto& l : linhas) {
            c.append();
            int i = 0;
            for (const char* f : campos)
                c.fieldByName(QLatin1String(f)).setAsString(QLatin1String(l[i++]));
            c.post();
        }
    };
    criar(tipos, {"TIPO"}, {{"E"}, {"S"}});
    criar(prods, {"TIPO", "PROD"}, {{"E", "1001"}, {"E", "1002"}, {"S", "1003"}});
    criar(tams, {"PROD", "TAM"}, {{"1001", "37"}, {"1001", "38"}, {"1003", "40"}});
    criar(filiais, {"NOME"}, {{"MATRIZ"}, {"LOJA"}});
    FonteClientDataSet ft(QStringLiteral("Tipos"), &tipos), fp(QStringLiteral("Prods"), &prods), fz(QStringLiteral("Tams"), &tams),
        ff(QStringLiteral("Filiais"), &filiais);
    DefinicaoRelatorio d;
    d.nome = QStringLiteral("Níveis");
    // Prods is a detail of Tipos on TIPO, and Tams is a detail of Prods on PROD, which gives three
    // levels.
    d.datasets = {{QStringLiteral("Prods"), {}, QStringLiteral("Tipos"), QStringLiteral("TIPO")},
                  {QStringLiteral("Tams"), {}, QStringLiteral("Prods"), QStringLiteral("PROD")}};
    PaginaRelatorio p;
    p.nome = QStringLiteral("Page1");
    BandaRelatorio titulo = banda(TipoBanda::TituloRelatorio, QStringLiteral("T"), QStringLiteral("Filiais:"));
    ObjetoRelatorio sub;
    sub.tipo = TipoObjeto::Subrelatorio;
    sub.nome = QStringLiteral("Subreport1");
    sub.x = 30;
    sub.y = 5;
    // The subreport lays out Page2 inside the title band, at x 30 and y 5 within it.
    sub.pagina = QStringLiteral("Page2");
    titulo.objetos.append(sub);
    p.bandas = {titulo, banda(TipoBanda::DadosMestre, QStringLiteral("M"), QStringLiteral("Tipo [Tipos.\"TIPO\"]"), QStringLiteral("Tipos")),
                banda(TipoBanda::DadosDetalhe, QStringLiteral("D"), QStringLiteral("Produto [Prods.\"PROD\"]"), QStringLiteral("Prods")),
                banda(TipoBanda::DadosSubDetalhe, QStringLiteral("S"), QStringLiteral("Tamanho [Tams.\"TAM\"]"), QStringLiteral("Tams"))};
    PaginaRelatorio p2;
    p2.nome = QStringLiteral("Page2");
    p2.bandas = {banda(TipoBanda::DadosMestre, QStringLiteral("MF"), QStringLiteral("[Filiais.\"NOME\"]"), QStringLiteral("Filiais"))};
    d.paginas = {p, p2};
    motor.setDefinicao(d);
    for (FonteDados* f : std::initializer_list<FonteDados*>{&ft, &fp, &fz, &ff})
        motor.registrarFonte(f);
    const RelatorioPreparado r = motor.preparar();
    // The subreport's page is no page of its own.
    ASSERT_EQ(r.paginas.size(), 1u);
    // The branches print right after Filiais:, where the subreport sits. The three levels then
    // nest kind, product and size, and 1002 has no sizes, so it prints alone.
    EXPECT_EQ(r.textoPagina(0), QStringLiteral("Filiais:\nMATRIZ\nLOJA\nTipo E\nProduto 1001\nTamanho 37\nTamanho 38\n"
                                               "Produto 1002\nTipo S\nProduto 1003\nTamanho 40"));
    const ItemPreparado* matriz = nullptr;
    for (const auto& it : r.paginas[0].itens)
        if (it.texto == QLatin1String("MATRIZ"))
            matriz = &it;
    ASSERT_NE(matriz, nullptr);
    // MATRIZ's position is the subreport's x 30 and y 5, each added to 10.
    EXPECT_DOUBLE_EQ(matriz->area.left(), 10 + 30);
    EXPECT_DOUBLE_EQ(matriz->area.top(), 10 + 5);
}

} // namespace
