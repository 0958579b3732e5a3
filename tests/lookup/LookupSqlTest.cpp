// Statements of the lookup windows, built without a database: the documented examples
// exactly, and typed quotes, wildcards and SQL fragments that must stay inside literals.
#include "lookup/CodigosPesquisa.h"
#include "lookup/ComboPesquisaSql.h"
#include "lookup/OrdenaCampos.h"
#include "lookup/PesquisaFind.h"
#include "lookup/PesquisaPadrao.h"
#include "lookup/PesquisaTabela.h"

#include <gtest/gtest.h>

namespace {

// Converts a UTF-8 literal to QString so that expected statements can hold accents such as 'são'.
QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// Builds a QStringList from UTF-8 literals, one element per statement line, to compare with
// Montagem::linhas.
QStringList L(std::initializer_list<const char*> linhas)
{
    QStringList l;
    for (const char* s : linhas)
        l.append(QString::fromUtf8(s));
    return l;
}

// One parameterised MontarSQL case: the search code, the column index (-1 for none), the typed
// text, whether to match anywhere (subProcura), and the expected lines and warning.
struct CasoFind
{
    const char* nome;
    int codigo;
    int item;           // search-by item
    const char* texto;
    bool subProcura;
    QStringList esperado;
    // Defaults to no warning, so only the cases with rejected input name one.
    PesquisaFind::Montagem::Aviso aviso = PesquisaFind::Montagem::Aviso::Nenhum;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CasoFind& c, std::ostream* os)
{
    *os << c.nome;
}

class PesquisaFindSqlTest : public ::testing::TestWithParam<CasoFind>
{
};

TEST_P(PesquisaFindSqlTest, BuildsTheStatement)
{
    const CasoFind& c = GetParam();
    PesquisaFind p;
    // Branches 1 and 100 are given to every code, but they show up as 'IN (1, 100)' only in
    // configurations that carry a branch filter.
    p.ConfigurarPesquisa(CodigosPesquisa::Obter(c.codigo, {QStringLiteral("1"), QStringLiteral("100")}).configuracao);
    // The title comes from the columns the configuration declares; item -1 leaves it empty.
    const QString titulo = c.item >= 0 ? p.Campos()[c.item].Titulo : QString();
    const PesquisaFind::Montagem m =
        p.MontarSQL(c.item, titulo, Q(c.texto), c.subProcura, QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(m.linhas, c.esperado);
    EXPECT_EQ(m.aviso, c.aviso);
}

using A = PesquisaFind::Montagem::Aviso;
// The cases cover how the filter joins the statement. It opens WHERE when none exists, and uses
// AND when the FROM line (code 18) or an extra line (codes 1, 15, 20) already has one. Starts-with
// matching is the default, and subProcura matches anywhere. Integer columns are compared bare, and
// are refused with ValorNumerico and no ORDER BY when the text is not a number or is too large.
// Quotes are doubled, and typed % and _ are escaped with an ESCAPE clause.
INSTANTIATE_TEST_SUITE_P(
    Casos, PesquisaFindSqlTest,
    ::testing::Values(
        CasoFind{"CidadeComecaCom", 11, 0, "são", false,
                 L({"select c.nome_ci, c.uf_ci", "from cidade c", "WHERE UPPER(nome_ci) LIKE UPPER('são%')",
                    "ORDER BY nome_ci"})},
        CasoFind{"CidadeSubProcura", 11, 0, "são", true,
                 L({"select c.nome_ci, c.uf_ci", "from cidade c", "WHERE UPPER(nome_ci) LIKE UPPER('%são%')",
                    "ORDER BY nome_ci"})},
        CasoFind{"FormasJuntaComAnd", 18, 0, "bico", false,
                 L({"SELECT DESC_TA", "FROM TABELA where NUM_TA = '10'", "AND UPPER(DESC_TA) LIKE UPPER('bico%')",
                    "ORDER BY DESC_TA"})},
        CasoFind{"MotoristaPorId", 29, 1, "12", false,
                 L({"SELECT M.ID_MT, M.NOME_MT", "FROM MOTORISTA M", "WHERE ID_MT = 12", "ORDER BY ID_MT"})},
        CasoFind{"ContasSegundoDgOrdenaPeloPrimeiro", 15, 5, "9", false,
                 L({"SELECT cod_CO, desc_TA, agencia_CO, digito_AG_CO, conta_CO, digito_CO_CO, descricao_CO, desativa_CO",
                    "FROM Conta c, Tabela t WHERE c.banco_CO = t.cod_TA", "AND t.num_TA = '50'",
                    "AND FILIAL_CO IN (1, 100) ", "AND UPPER(digito_CO_CO) LIKE UPPER('9%')",
                    "ORDER BY digito_Ag_CO"})},
        CasoFind{"TextoVazioSoOrdena", 0, 0, "", false,
                 L({"SELECT cod_CL, nome_CL, cgc_CL, cidade_CL, uf_CL, rua_CL", "FROM CLIENTE", "ORDER BY nome_CL"})},
        CasoFind{"InteiroInvalidoNaoFiltraNemOrdena", 0, 5, "1a", false,
                 L({"SELECT cod_CL, nome_CL, cgc_CL, cidade_CL, uf_CL, rua_CL", "FROM CLIENTE"}), A::ValorNumerico},
        CasoFind{"InteiroGrandeDemais", 29, 1, "99999999999", false,
                 L({"SELECT M.ID_MT, M.NOME_MT", "FROM MOTORISTA M"}), A::ValorNumerico},
        CasoFind{"RepresentanteJaTemWhere", 1, 2, "7", false,
                 L({"SELECT Cod_RE, Nome_RE, CNPJ_RE", "FROM REPRESENTANTE", "WHERE IDENTIFIC_RE IN ('R', 'G')",
                    "AND cod_RE = 7", "ORDER BY cod_RE"})},
        CasoFind{"ApostrofoDobrado", 0, 0, "D'AVILA", true,
                 L({"SELECT cod_CL, nome_CL, cgc_CL, cidade_CL, uf_CL, rua_CL", "FROM CLIENTE",
                    "WHERE UPPER(nome_CL) LIKE UPPER('%D''AVILA%')", "ORDER BY nome_CL"})},
        CasoFind{"FragmentoSqlFicaNoLiteral", 0, 0, "x' or '1'='1", false,
                 L({"SELECT cod_CL, nome_CL, cgc_CL, cidade_CL, uf_CL, rua_CL", "FROM CLIENTE",
                    "WHERE UPPER(nome_CL) LIKE UPPER('x'' or ''1''=''1%')", "ORDER BY nome_CL"})},
        CasoFind{"CoringasDigitadosValemPorSi", 12, 1, "50%_", false,
                 L({"select u.uf_uf, u.desc_uf", "from ufs u", "WHERE UPPER(desc_uf) LIKE UPPER('50\\%\\_%') ESCAPE '\\'",
                    "ORDER BY desc_uf"})},
        // A grouped statement takes the filter before its GROUP BY, opening its own WHERE.
        CasoFind{"LoteAgrupado", 8, 0, "24", false,
                 L({"select p.lote_po", "from programacao p", "WHERE UPPER(lote_po) LIKE UPPER('24%')",
                    "group by p.lote_po", "ORDER BY lote_po"})},
        CasoFind{"FilialComFiliais", 20, 1, "mat", false,
                 L({"SELECT COD_FI, NOME_FI", "from  FILIAL", "WHERE COD_FI IN (1, 100) ",
                    "AND UPPER(NOME_FI) LIKE UPPER('mat%')", "ORDER BY NOME_FI"})}),
    [](const auto& info) { return std::string(info.param.nome); });

// With no branches, code 20 keeps its fourth configuration line as an empty string instead of
// dropping it, so the statement carries that empty line and the filter opens WHERE itself.
TEST(PesquisaFindTest, FilialWithoutBranchesKeepsAnEmptyLineAndOpensItsOwnWhere)
{
    PesquisaFind p;
    p.ConfigurarPesquisa(CodigosPesquisa::Obter(20, {}).configuracao);
    ASSERT_EQ(p.Configuracao().size(), 4);
    EXPECT_EQ(p.Configuracao()[3], QString());
    // Called without a locale, MontarSQL still builds text filters; the empty line passes into the
    // statement as is.
    EXPECT_EQ(p.MontarSQL(1, Q("Nome"), Q("mat"), false).linhas,
              L({"SELECT COD_FI, NOME_FI", "from  FILIAL", "", "WHERE UPPER(NOME_FI) LIKE UPPER('mat%')",
                 "ORDER BY NOME_FI"}));
    // ForcarAnd still joins with AND, as its caller asks.
    PesquisaFind f;
    f.ForcarAnd = true;
    // A configuration is one column-spec line, with Title[column:TYPE]= per column, followed by
    // the statement lines; here the select line already contains a where.
    f.ConfigurarPesquisa(TArrStr{Q("Nome[nome:STR]="), Q("select nome from x where ativo = 'S'")});
    EXPECT_EQ(f.Conjuncao(), Q("AND"));
}

TEST(PesquisaFindTest, DatesFilterMonthFirstAndBadDatesStillOrder)
{
    PesquisaFind p;
    // TIM marks a date column and INT an integer column; the date column is item 0.
    p.ConfigurarPesquisa(TArrStr{Q("Data[DATA_PV:TIM]=Número[NUM_PV:INT]="), Q("select NUM_PV, DATA_PV"), Q("from PEDVENDA")});
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // '31/12/2024', read day first under pt-BR, goes into the literal month first as '12/31/2024'.
    EXPECT_EQ(p.MontarSQL(0, Q("Data"), Q("31/12/2024"), false, br).linhas,
              L({"select NUM_PV, DATA_PV", "from PEDVENDA", "WHERE DATA_PV = '12/31/2024'", "ORDER BY DATA_PV"}));
    // 31 February is not a date, so DataInvalida comes back and the WHERE is dropped; ORDER BY
    // stays because an item is selected.
    const PesquisaFind::Montagem ruim = p.MontarSQL(0, Q("Data"), Q("31/02/2024"), false, br);
    EXPECT_EQ(ruim.aviso, A::DataInvalida);
    EXPECT_EQ(ruim.linhas, L({"select NUM_PV, DATA_PV", "from PEDVENDA", "ORDER BY DATA_PV"}));
    // No item selected: neither filter nor order.
    EXPECT_EQ(p.MontarSQL(-1, QString(), Q("x"), false).linhas, L({"select NUM_PV, DATA_PV", "from PEDVENDA"}));
}

TEST(PesquisaFindTest, ReadsColumnEntries)
{
    // Entries are split on '='; within each, the text before '[' is the title, then comes
    // column:type, with an optional |width/order suffix.
    const QList<TArrFields> c = PesquisaFind::InterpretarEspecificacao(
        Q("Código[cod_CL:INT]=CNPJ/CPF[cgc_CL:STR]=Nome[NOME_CL:STR|40/1]=Linha[DESCLINHATP:STR|25]="));
    ASSERT_EQ(c.size(), 4);
    auto campos = [](const TArrFields& f) {
        return QStringList{f.Titulo, f.Campo, f.Tipo, f.Largura, f.Ordem};
    };
    EXPECT_EQ(campos(c[0]), L({"Código", "cod_CL", "INT", "0", "0"}));
    // A '/' anywhere in the entry starts Ordem, so for 'CNPJ/CPF' Ordem holds the text after the
    // slash, while the title, column and type still parse.
    EXPECT_EQ(campos(c[1]), L({"CNPJ/CPF", "cgc_CL", "STR", "0", "CPF[cgc_CL:STR"}));
    // Missing parts default to '0': this entry has width 40 and order 1, and the next one width 25
    // with order 0.
    EXPECT_EQ(campos(c[2]), L({"Nome", "NOME_CL", "STR", "40", "1"}));
    EXPECT_EQ(campos(c[3]), L({"Linha", "DESCLINHATP", "STR", "25", "0"}));

    PesquisaFind p;
    p.ConfigurarPesquisa(TArrStr{Q("Linha[DESCLINHATP:STR|25]=Repres[nome_re:COT]=Gerente[nome_ge:COT]="),
                                 Q("select x"), Q("from t")});
    // DESCLINHATP is filtered and ordered as T.DESC_TA, and the two COT columns both become
    // nome_re, on alias b for nome_re and alias d for nome_ge.
    EXPECT_EQ(p.MontarSQL(0, Q("Linha"), Q("a"), false).linhas,
              L({"select x", "from t", "WHERE UPPER(T.DESC_TA) LIKE UPPER('a%')", "ORDER BY T.DESC_TA"}));
    EXPECT_EQ(p.MontarSQL(1, Q("Repres"), Q("a"), false).linhas.value(2), Q("WHERE UPPER(b.nome_re) LIKE UPPER('a%')"));
    EXPECT_EQ(p.MontarSQL(2, Q("Gerente"), Q("a"), false).linhas.value(2), Q("WHERE UPPER(d.nome_re) LIKE UPPER('a%')"));
}

TEST(CodigosPesquisaTest, EveryCodeHasItsCaptionAndOthersNone)
{
    // The table holds 42 codes; 5 is not among them and 43 and -1 lie outside, so Obter marks all
    // three not valid.
    EXPECT_EQ(CodigosPesquisa::Codigos().size(), 42);
    EXPECT_EQ(CodigosPesquisa::Obter(14, {}).caption, Q("Pesquisa por Ação de Manutenção Preventiva."));
    EXPECT_EQ(CodigosPesquisa::Obter(2, {}).configuracao,
              L({"Nome[Nome_RE:STR]=CNPJ/CPF[cnpj_RE:STR]=Código[cod_RE:INT]=", "SELECT Cod_RE, Nome_RE, CNPJ_RE",
                 "FROM REPRESENTANTE", "WHERE IDENTIFIC_RE = 'P'"}));
    EXPECT_TRUE(CodigosPesquisa::Obter(13, {}).bancoAcesso);
    for (int invalido : {5, 43, -1})
        EXPECT_FALSE(CodigosPesquisa::Obter(invalido, {}).valida) << invalido;
    // A branch code that is not a number cannot leave its literal.
    EXPECT_EQ(CodigosPesquisa::Obter(20, {Q("1"), Q("2) or (1=1")}).configuracao.value(3),
              Q("WHERE COD_FI IN (1, '2) or (1=1') "));
}

TEST(PesquisaTabelaTest, GeneralTableAndCallerTable)
{
    PesquisaTabela p;
    // The general-table search matches DESC_TA anywhere, with '%' on both sides, and filters by
    // the table number as a quoted literal.
    EXPECT_EQ(p.MontarSQL(Q("70"), Q("couro")),
              L({"select COD_TA, DESC_TA", "from TABELA", "where NUM_TA = '70' and DESC_TA like '%couro%'",
                 "order by DESC_TA"}));
    // The quote in D'ÁGUA is doubled, and accents pass through unchanged.
    EXPECT_EQ(p.MontarSQL(Q("06"), Q("D'ÁGUA")).value(2), Q("where NUM_TA = '06' and DESC_TA like '%D''ÁGUA%'"));
    PesquisaTabela livre;
    livre.TabelaPesquisa = Q("CLIENTE");
    livre.CamposPesquisa = L({"COD_CL", "NOME_CL"});
    livre.CampoBusca = Q("NOME_CL");
    livre.CondicoesExtras = L({"and UF_CL = 'SP'"});
    // Setting TabelaPesquisa switches to the caller's table, fields and search column. The extra
    // conditions follow the where line verbatim, and with an empty table number no NUM_TA filter
    // appears.
    EXPECT_EQ(livre.MontarSQL(QString(), Q("x' or '1'='1")),
              L({"select COD_CL, NOME_CL", "from CLIENTE", "where NOME_CL like '%x'' or ''1''=''1%'", "and UF_CL = 'SP'",
                 "order by NOME_CL"}));
}

TEST(PesquisaPadraoTest, EqualityLikeAndColumnsOutOfTheSearch)
{
    PesquisaPadrao p;
    // ID_X, the only field with its last flag set, is left out of the offered columns. COD_RE, the
    // only one with its first two flags set, is the return column and is compared with '='.
    p.Campos = {TCampoPesquisa{Q("ID_X"), Q("Id"), false, false, 0, false, true},
                TCampoPesquisa{Q("COD_RE"), Q("Código"), true, true, 6, false, false},
                TCampoPesquisa{Q("NOME_RE"), Q("Nome"), false, false, 40, false, false}};
    p.LinhasSelect = L({"select ID_X, COD_RE, NOME_RE"});
    p.LinhasFrom = L({"from REPRESENTANTE"});
    p.LinhasOrdem = L({"order by NOME_RE"});
    // Search indexes count offered columns, so MontarSQL(0) means COD_RE and MontarSQL(1) means
    // NOME_RE, not Campos[0] and Campos[1].
    EXPECT_EQ(p.CamposOferecidos(), (QList<int>{1, 2}));
    EXPECT_EQ(p.CampoRetorno(), Q("COD_RE"));
    EXPECT_EQ(p.MontarSQL(0, Q("12")),
              L({"select ID_X, COD_RE, NOME_RE", "from REPRESENTANTE", "where COD_RE = 12", "order by NOME_RE"}));
    EXPECT_EQ(p.MontarSQL(1, Q("ana")).value(2), Q("where NOME_RE like '%ana%'"));
    // Text that is not a number no longer goes in bare.
    EXPECT_EQ(p.MontarSQL(0, Q("1 or 1=1")).value(2), Q("where CAST(COD_RE AS VARCHAR(8191)) = '1 or 1=1'"));
    EXPECT_EQ(p.MontarSQL(1, Q("x' or '1'='1")).value(2), Q("where NOME_RE like '%x'' or ''1''=''1%'"));
    p.LinhasWhere = L({"where IDENTIFIC_RE = 'R'"});
    // With LinhasWhere set, the filter becomes a separate ' and ...' line after it, at index 3.
    EXPECT_EQ(p.MontarSQL(0, Q("12")).value(3), Q(" and COD_RE = 12"));
    // Empty text adds no condition; the where and order lines still come out.
    EXPECT_EQ(p.MontarSQL(0, Q("")), L({"select ID_X, COD_RE, NOME_RE", "from REPRESENTANTE",
                                        "where IDENTIFIC_RE = 'R'", "order by NOME_RE"}));
}

TEST(ComboPesquisaSqlTest, CodesAsLiteralsAndKeyFilter)
{
    // Each comma-separated code is trimmed and quoted; inner spaces stay, as 'A B' shows.
    EXPECT_EQ(ComboPesquisaSql::CodigosSQL(Q("12, 15")), Q("'12', '15'"));
    EXPECT_EQ(ComboPesquisaSql::CodigosSQL(Q(" 12 ,A B")), Q("'12', 'A B'"));
    EXPECT_EQ(ComboPesquisaSql::CodigosSQL(Q("")), Q(""));
    EXPECT_EQ(ComboPesquisaSql::CodigosSQL(Q("1') or ('1'='1")), Q("'1'') or (''1''=''1'"));
    EXPECT_TRUE(ComboPesquisaSql::CodigoJaInformado(Q("5,7"), Q("7")));
    // Codes match as wholes, so 75 is not taken as 7.
    EXPECT_FALSE(ComboPesquisaSql::CodigoJaInformado(Q("5,7"), Q("75")));
    // Case counts, so 'a' does not match 'A'.
    EXPECT_FALSE(ComboPesquisaSql::CodigoJaInformado(Q("5,A"), Q("a")));

    struct Tecla
    {
        QChar c;
        bool numeros, umCodigo, aceita;
    };
    // The flags are numbers only and one code only. A letter passes only when numbers are not
    // required, a comma is refused when only one code is allowed, and backspace (8) passes in each
    // case listed.
    for (const Tecla& t : {Tecla{'a', false, false, true}, Tecla{'a', true, false, false}, Tecla{'1', true, true, true},
                           Tecla{',', true, true, false}, Tecla{',', true, false, true}, Tecla{QChar(8), true, true, true}})
        EXPECT_EQ(ComboPesquisaSql::TeclaAceita(t.c, t.numeros, t.umCodigo), t.aceita) << int(t.c.unicode());
}

TEST(ComboPesquisaSqlTest, DescriptionAndValidationStatements)
{
    // The fields are table, code column, description column, product flag, product and
    // general-table number; with a number set, a ' and num_ta like' line follows.
    ComboPesquisaSql::Descricao d{Q("TABELA"), Q("COD_TA"), Q("DESC_TA"), false, {}, Q("70")};
    EXPECT_EQ(ComboPesquisaSql::SqlDescricao(d, Q("10")),
              L({"select DESC_TA, COD_TA from TABELA where COD_TA like '10'", " and num_ta like '70'"}));
    EXPECT_EQ(ComboPesquisaSql::SqlValidacao(d, Q("10")),
              L({"select count(*) as NumReg from TABELA where COD_TA like '10'", " and num_ta like '70'"}));
    // The code is compared with LIKE, so quotes are doubled and, as the next check shows,
    // wildcards are escaped.
    EXPECT_EQ(ComboPesquisaSql::SqlValidacao(d, Q("x' or '1'='1")).value(0),
              Q("select count(*) as NumReg from TABELA where COD_TA like 'x'' or ''1''=''1'"));
    // A typed wildcard matches only itself: "%" is no valid code.
    EXPECT_EQ(ComboPesquisaSql::SqlValidacao(d, Q("%")).value(0),
              Q("select count(*) as NumReg from TABELA where COD_TA like '\\%' ESCAPE '\\'"));
    // With the product flag on, a product filter takes num_ta's place, and its column follows the
    // table: PROD_PP for PADRONIZ_PRODUTO, PROD_PA for PADRONIZ.
    ComboPesquisaSql::Descricao pad{Q("PADRONIZ_PRODUTO"), Q("PADRONIZ_PP"), Q("DESC_PP"), true, Q("1001"), {}};
    EXPECT_EQ(ComboPesquisaSql::SqlDescricao(pad, Q("001")),
              L({"select DESC_PP, PADRONIZ_PP from PADRONIZ_PRODUTO where PADRONIZ_PP like '001'",
                 " and PROD_PP like '1001'"}));
    pad.tabela = Q("PADRONIZ");
    EXPECT_EQ(ComboPesquisaSql::SqlDescricao(pad, Q("001")).value(1), Q(" and PROD_PA like '1001'"));
}

TEST(OrdenaCamposTest, SplitsCaptionsAndBuildsTheOrdering)
{
    // Titles are split on commas and trimmed, and the trailing comma yields no empty entry.
    EXPECT_EQ(OrdenaCampos::DividirTitulos(Q("Código, Descrição, Grupo, Tamanho, Class. Fiscal, Linha, Marca,")),
              L({"Código", "Descrição", "Grupo", "Tamanho", "Class. Fiscal", "Linha", "Marca"}));
    OrdenaCampos o;
    o.DefinirQuantidade(3);
    o.DefinirTitulos(Q("Número, Grade, Fornecedor"));
    EXPECT_EQ(o.Titulos, L({"Número", "Grade", "Fornecedor"}));
    const auto campo = [](const QString& t) { return t.toLower() + QStringLiteral("_x"); };
    // No titles give an empty string, not a bare ORDER BY.
    EXPECT_EQ(OrdenaCampos::Ordenacao({}, true, campo), QString());
    // Each title is mapped through the callback in list order, and true appends DESC once, after
    // the last column.
    EXPECT_EQ(OrdenaCampos::Ordenacao(L({"Grade", "Número"}), true, campo), Q("ORDER BY grade_x, número_x DESC"));
}

} // namespace
