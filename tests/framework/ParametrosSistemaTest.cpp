/*
 * Tests for the parameter catalogue. The shared catalogue from ParametrosSistema() is checked for
 * its counts, its registration order and a few detailed entries, and ParametrosDoFormulario is
 * checked for how it matches window names and orders results. Catalogues built with
 * Conteudo::Vazio start empty, so a test can register entries by hand through AdicionarParametro,
 * AdicionarParametroOpcoes or RegistrarLista and see how names, window lists and option text are
 * stored. IndiceOpcaoDoValor and AtendePesquisa are tested on standalone TParametro objects. The
 * helpers descrever and texto turn result lists into one readable string, so a failed assertion
 * prints the whole list.
 */
#include "core/ESistemaError.h"
#include "framework/TParametrosSistema.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Keeps the list's order, so comparing the "group/name" strings also checks the order of the
// entries.
QStringList descrever(const QList<TParametro*>& lista)
{
    QStringList out;
    for (const TParametro* p : lista)
        out.append(p->Grupo + QLatin1Char('/') + p->Nome);
    return out;
}

// Joined into a std::string so gtest can print it on failure; an empty list becomes an empty
// string.
std::string texto(const QStringList& l)
{
    return l.join(QStringLiteral(", ")).toStdString();
}

// The n-th registration (0 = first) of a group and name in the catalogue.
const TParametro* registro(const QString& grupo, const QString& nome, int n = 0)
{
    for (const auto& p : ParametrosSistema().Parametros())
        if (p->Grupo == grupo && p->Nome == nome && n-- == 0) return p.get();
    return nullptr;
}

} // namespace

TEST(ParametrosSistema, HoldsTheWholeCatalogueWithItsCounts)
{
    const auto& lista = ParametrosSistema().Parametros();
    int livres = 0, simNao = 0, opcoes = 0;
    QSet<QString> grupos, pares;
    // Each entry falls into exactly one class: no options means free text, exactly S then N means
    // yes/no, and anything else, such as 0|1 or N|S, counts as an option list.
    for (const auto& p : lista) {
        if (p->Opcoes.isEmpty())
            ++livres;
        else if (p->Opcoes == QStringList{QStringLiteral("S"), QStringLiteral("N")})
            ++simNao;
        else
            ++opcoes;
        grupos.insert(p->Grupo);
        // The tab separator keeps two different group/name pairs from joining into the same key.
        pares.insert(p->Grupo + QLatin1Char('\t') + p->Nome);
    }
    // The three classes add up to this total: 527 + 860 + 63 = 1450.
    EXPECT_EQ(lista.size(), 1450u);
    EXPECT_EQ(livres, 527);
    EXPECT_EQ(simNao, 860);
    EXPECT_EQ(opcoes, 63);
    EXPECT_EQ(grupos.size(), 252);
    // With 1450 registrations and 1416 distinct pairs, 34 registrations repeat a group/name pair
    // that already exists.
    EXPECT_EQ(pares.size(), 1416);

    // Registration order: first group first, this program's group last.
    ASSERT_GE(lista.size(), 3u);
    EXPECT_EQ(lista.front()->Grupo + QLatin1Char('/') + lista.front()->Nome,
              QStringLiteral("ACERTO_COMISSAO/SELEC_DUP_PAGO_PARCIAL"));
    // The ASSERT_GE above makes size - 3 a valid index.
    EXPECT_EQ(lista[lista.size() - 3]->Nome, QStringLiteral("ALERTA_SONORO"));
    EXPECT_EQ(lista.back()->Grupo + QLatin1Char('/') + lista.back()->Nome,
              QStringLiteral("GAVINET/TIPO_MOVIMENTO"));
    // Built once: every call answers the same catalogue.
    EXPECT_EQ(&ParametrosSistema(), &ParametrosSistema());
}

TEST(ParametrosSistema, DetailedEntriesCarryTheirWindowsDescriptionsAndOptions)
{
    const TParametro* alerta = registro(QStringLiteral("GAVINET"), QStringLiteral("ALERTA_SONORO"));
    ASSERT_TRUE(alerta);
    // The window list is stored in upper case, which is why a lookup that ignores case can match
    // it.
    EXPECT_EQ(alerta->Formularios, QStringLiteral("FRMLANCESTPRODCXUNIT, FRMLANCESTPRODCXUNITENT"));
    EXPECT_EQ(alerta->Descricao,
              QStringLiteral("Define se será emitido um Alerta Sonoro junto com as Mensagens de "
                             "Validação da Etiqueta."));
    EXPECT_EQ(alerta->Opcoes, (QStringList{QStringLiteral("S"), QStringLiteral("N")}));

    const TParametro* autenticar = registro(QStringLiteral("SMTP"), QStringLiteral("AUTENTICAR"));
    ASSERT_TRUE(autenticar);
    // A 0|1 list is not the S|N pattern, so this entry counts among the option lists in the
    // counting test.
    EXPECT_EQ(autenticar->Opcoes, (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_EQ(
        autenticar->Descricao,
        QStringLiteral("Tipo de Autenticação de Login do Email. 0 - Sem Autenticação, 1 -Com Autenticação"));

    const TParametro* grade = registro(QStringLiteral("PRODUTO"), QStringLiteral("QTDE_NUMEROS_GRADE"));
    ASSERT_TRUE(grade);
    // The options run from 1 to 25, one for each number in the size grid.
    ASSERT_EQ(grade->Opcoes.size(), 25);
    EXPECT_EQ(grade->Opcoes.first(), QStringLiteral("1"));
    EXPECT_EQ(grade->Opcoes.last(), QStringLiteral("25"));

    const TParametro* mascara =
        registro(QStringLiteral("TABELA_PRECO"), QStringLiteral("MASCARA_PRECO_PROD"));
    ASSERT_TRUE(mascara);
    EXPECT_EQ(mascara->Opcoes,
              (QStringList{QStringLiteral("###,###,##0.00"), QStringLiteral("###,###,##0.0000")}));

    // With n = 1, registro returns the second registration of a repeated pair; both registrations
    // carry the same description.
    const TParametro* segundo =
        registro(QStringLiteral("PROD_ESTOQUE"), QStringLiteral("PROD_ESTOQUE_MOV"), 1);
    ASSERT_TRUE(segundo);
    EXPECT_EQ(segundo->Descricao,
              registro(QStringLiteral("PROD_ESTOQUE"), QStringLiteral("PROD_ESTOQUE_MOV"), 0)->Descricao);
}

struct CasoJanela
{
    const char* janela;
    // janela is read with fromLatin1, so the cases use plain ASCII window names.
    QStringList esperado; // group/name, in the order returned
};

class ParametrosDoFormularioTest : public ::testing::TestWithParam<CasoJanela>
{
};

TEST_P(ParametrosDoFormularioTest, ReturnsTheWindowsEntriesInDescendingNameOrder)
{
    const CasoJanela& c = GetParam();
    // Compared as joined strings so a failure shows the full returned list next to the expected
    // one.
    EXPECT_EQ(texto(descrever(ParametrosSistema().ParametrosDoFormulario(QString::fromLatin1(c.janela)))),
              texto(c.esperado));
}

// Descending name order puts TIPO_MOVIMENTO before FILIAL_ESTOQUE before ALERTA_SONORO.
const QStringList kSaida{QStringLiteral("GAVINET/TIPO_MOVIMENTO"), QStringLiteral("GAVINET/FILIAL_ESTOQUE"),
                         QStringLiteral("GAVINET/ALERTA_SONORO")};

// The first three cases differ only in case, and all of them return the same list.
INSTANTIATE_TEST_SUITE_P(
    Catalogo, ParametrosDoFormularioTest,
    ::testing::Values(CasoJanela{"frmLancEstProdCxUnit", kSaida}, CasoJanela{"FRMLANCESTPRODCXUNIT", kSaida},
                      CasoJanela{"frmlancestprodcxunit", kSaida},
                      // Second name of a list written with a comma and a blank.
                      CasoJanela{"frmLancEstProdCxUnitEnt", kSaida},
                      // Only the second registration lists this window.
                      CasoJanela{"frmRelPedProd", {QStringLiteral("PROD_ESTOQUE/PROD_ESTOQUE_MOV")}},
                      // Two entries of one name: the later registration first.
                      CasoJanela{"frmAtuEtiqCxCol",
                                 {QStringLiteral("PRODUCAO_ESTOQUE/FILIAL_ESTOQUE"),
                                  QStringLiteral("ATU_CAIXA_COLETIVA/FILIAL_ESTOQUE")}},
                      CasoJanela{"frmLogAtuAplic", {}}, CasoJanela{"", {}},
                      // A part of a listed name is not a window of the list.
                      CasoJanela{"frmLancEstProd",
                                 {QStringLiteral("PROD_ESTOQUE/VALIDAR_TIPO_LANCTO"),
                                  QStringLiteral("PROD_ESTOQUE/PROD_ESTOQUE_MOV"),
                                  QStringLiteral("PROD_ESTOQUE/PERMITIR_BAIXAR_EST_NEGATIVO"),
                                  QStringLiteral("PROD_ESTOQUE/ENTRADA_MOV_POR_CAIXA"),
                                  QStringLiteral("PROD_ESTOQUE/BLOQUEAR_EXCLUSAO")}}));

TEST(ParametrosDoFormulario, ReferencesTheCataloguesOwnEntriesFromTheSecondRegistration)
{
    const QList<TParametro*> r = ParametrosSistema().ParametrosDoFormulario(QStringLiteral("frmRelPedProd"));
    ASSERT_EQ(r.size(), 1);
    // The result holds the catalogue's own objects, so pointer equality with the second
    // registration shows that no copy is returned.
    EXPECT_EQ(r.first(), registro(QStringLiteral("PROD_ESTOQUE"), QStringLiteral("PROD_ESTOQUE_MOV"), 1));
}

TEST(ParametrosDoFormulario, OrdersNamesIgnoringCaseAndKeepsEqualNamesLastRegisteredFirst)
{
    // Empty catalogue: frmx matches beta, ALFA (G1, whose items are trimmed), ALFA (G2, where the
    // blank items from the doubled commas are ignored), ALFA_1 and ALFA1, but not GAMA, which
    // lists only frmY. Sorted by name in descending order ignoring case, beta comes first and
    // ALFA1 comes ahead of ALFA_1. The two ALFA entries keep the later registration (G2) first.
    TParametrosSistema cat(TParametrosSistema::Conteudo::Vazio);
    cat.AdicionarParametro(QStringLiteral("G1"), QStringLiteral("beta"), QStringLiteral("frmX"), {});
    cat.AdicionarParametro(QStringLiteral("G1"), QStringLiteral("ALFA"), QStringLiteral(" frmY , frmX "), {});
    cat.AdicionarParametro(QStringLiteral("G2"), QStringLiteral("GAMA"), QStringLiteral("frmY"), {});
    cat.AdicionarParametro(QStringLiteral("G2"), QStringLiteral("ALFA"), QStringLiteral("FRMX,,"), {});
    cat.AdicionarParametro(QStringLiteral("G3"), QStringLiteral("ALFA_1"), QStringLiteral("frmX"), {});
    cat.AdicionarParametro(QStringLiteral("G3"), QStringLiteral("ALFA1"), QStringLiteral("frmX"), {});
    EXPECT_EQ(texto(descrever(cat.ParametrosDoFormulario(QStringLiteral("frmx")))),
              "G1/beta, G3/ALFA1, G3/ALFA_1, G2/ALFA, G1/ALFA");
    // The stored list is upper-cased but keeps its blanks, so trimming happens only when the list
    // is matched.
    EXPECT_EQ(cat.Parametros()[1]->Formularios, QStringLiteral(" FRMY , FRMX "));
}

struct CasoOpcoes
{
    const char* texto;
    QStringList opcoes;
};

class AdicionarParametroOpcoesTest : public ::testing::TestWithParam<CasoOpcoes>
{
};

TEST_P(AdicionarParametroOpcoesTest, SplitsAtBarsDroppingEmptyItemsAndBlanks)
{
    TParametrosSistema cat(TParametrosSistema::Conteudo::Vazio);
    // The returned pointer refers to the entry that was just added.
    const TParametro* p =
        cat.AdicionarParametroOpcoes(QStringLiteral("G"), QStringLiteral("P"), QStringLiteral("f"),
                                     QStringLiteral("d"), QString::fromUtf8(GetParam().texto));
    EXPECT_EQ(texto(p->Opcoes), texto(GetParam().opcoes));
}

// An empty text gives no options, which is a free-text entry; accented items keep their letters
// because the source text is read as UTF-8.
INSTANTIATE_TEST_SUITE_P(Registro, AdicionarParametroOpcoesTest,
                         ::testing::Values(CasoOpcoes{"0|1", {QStringLiteral("0"), QStringLiteral("1")}},
                                           CasoOpcoes{"A||B", {QStringLiteral("A"), QStringLiteral("B")}},
                                           CasoOpcoes{" A | B |", {QStringLiteral("A"), QStringLiteral("B")}},
                                           CasoOpcoes{
                                               "HOMOLOGAÇÃO|PRODUÇÃO",
                                               {QStringLiteral("HOMOLOGAÇÃO"), QStringLiteral("PRODUÇÃO")}},
                                           CasoOpcoes{"", {}}));

TEST(ParametrosSistema, RegistersADataFilesLinesAndRefusesAMalformedOne)
{
    TParametrosSistema cat(TParametrosSistema::Conteudo::Vazio);
    // Each line is tab-separated: group, name, kind code, options, windows, description. The line
    // starting with # is skipped and the trailing \r is accepted. In the description, a
    // backslash-n becomes a newline and a doubled backslash becomes one backslash.
    cat.RegistrarLista(QStringLiteral("# comment\n"
                                      "G\tLIVRE\tL\t\tfrmA, frmB\tPrimeira linha\\nsegunda \\\\ fim\r\n"
                                      "G\tSN\tSN\tS|N\tfrmA\t\n"
                                      "G\tOP\tOP\tX| Y\t\t\n"));
    // The comment line produces no entry.
    ASSERT_EQ(cat.Parametros().size(), 3u);
    // The C++ literal contains the escapes as text, and RegistrarLista decodes them.
    EXPECT_EQ(cat.Parametros()[0]->Descricao, QStringLiteral("Primeira linha\nsegunda \\ fim"));
    EXPECT_EQ(cat.Parametros()[0]->Formularios, QStringLiteral("FRMA, FRMB"));
    EXPECT_EQ(cat.Parametros()[1]->Opcoes, (QStringList{QStringLiteral("S"), QStringLiteral("N")}));
    EXPECT_EQ(cat.Parametros()[2]->Opcoes, (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));

    try {
        cat.RegistrarLista(QStringLiteral("G\tA\tL\t\t\t\nG\tB\tXX\t\t\t\n"));
        FAIL() << "accepted an unknown kind";
    } catch (const ESistemaError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("linha 2"))) << e.what();
    }
}

struct CasoSelecao
{
    const char* valor;
    int indice;
};

class SelecaoOpcaoTest : public ::testing::TestWithParam<CasoSelecao>
{
};

TEST_P(SelecaoOpcaoTest, SelectsTheLastOptionEqualIgnoringCase)
{
    TParametro p;
    // N and n are both present so that a case-insensitive match finds two options.
    p.Opcoes = {QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("n")};
    p.Valor = QString::fromLatin1(GetParam().valor);
    // Each case traces to an index: "N" equals both N (1) and n (2) and the last one wins, giving
    // 2; "s" matches only S, giving 0; " S" is not trimmed and an empty value matches nothing, so
    // both give -1.
    EXPECT_EQ(p.IndiceOpcaoDoValor(), GetParam().indice);
}

INSTANTIATE_TEST_SUITE_P(Painel, SelecaoOpcaoTest,
                         ::testing::Values(CasoSelecao{"s", 0}, CasoSelecao{"S", 0}, CasoSelecao{"N", 2},
                                           CasoSelecao{"X", -1}, CasoSelecao{"", -1}, CasoSelecao{" S", -1}));

struct CasoPesquisa
{
    // The cases show the modes: 0 searches the name and description joined together, 1 only the
    // name, 2 only the description, and -1 matches nothing.
    int modo;
    const char* texto;
    bool atende;
};

class PesquisaTest : public ::testing::TestWithParam<CasoPesquisa>
{
};

TEST_P(PesquisaTest, MatchesTheChosenTextIgnoringCase)
{
    TParametro p;
    p.Nome = QStringLiteral("ALERTA_SONORO");
    p.Descricao = QStringLiteral("Define se será emitido um Alerta Sonoro.");
    // Matching ignores case even for accented letters: SERÁ is found in "será".
    EXPECT_EQ(p.AtendePesquisa(GetParam().modo, QString::fromUtf8(GetParam().texto)), GetParam().atende);
}

// ORODEF spans the end of ALERTA_SONORO and the start of "Define", so only the joined mode 0 finds
// it.
INSTANTIATE_TEST_SUITE_P(Painel, PesquisaTest,
                         ::testing::Values(CasoPesquisa{0, "sonoro", true},
                                           // The name runs straight into the description.
                                           CasoPesquisa{0, "ORODEF", true}, CasoPesquisa{1, "ORODEF", false},
                                           CasoPesquisa{1, "alerta_", true}, CasoPesquisa{1, "SERÁ", false},
                                           CasoPesquisa{2, "SERÁ", true}, CasoPesquisa{2, "ALERTA_", false},
                                           // The letters S, O, M are all there, but not together.
                                           CasoPesquisa{0, "SOM", false}, CasoPesquisa{-1, "A", false}));
