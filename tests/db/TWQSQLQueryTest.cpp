/*
 * Tests how TWQSQLQuery assembles a statement from template lines, [NAME] placeholders and named
 * criteria, and how TWQClientDataSet opens rows from the same template and criteria through its
 * internal provider. setSQL registers the template's placeholders as string parameters, and
 * RegistrarParametros also registers those of criteria added afterwards. Values and Enabled flags
 * are set next, and only MontarSQL writes the result into sql(). Enabled criteria go into a WHERE
 * block, one per line, indented seven spaces and joined by AND, ahead of GROUP BY or ORDER BY. In
 * these tests, lookups of parameters and criteria by name ignore case.
 */
#include "db/DatabaseError.h"
#include "db/TWQClientDataSet.h"
#include "db/TWQSQLQuery.h"
#include "support/DbModeTest.h"

#include <gtest/gtest.h>

using db::TCriteria;
using db::TWQClientDataSet;
using db::TWQSQLQuery;
using testing_support::DbModeTest;

namespace {

// These three lines head every statement assembled from this template; none of them holds a
// bracketed placeholder.
const QStringList kAgencias{QStringLiteral("SELECT A.ID_AB, A.AGENCIA_AB, A.MUNICIPIO_AB, A.BANCO_AB, T.DESC_TA AS DESCBANCO"),
                            QStringLiteral("FROM AGENCIA_BANCARIA A"),
                            QStringLiteral("LEFT JOIN TABELA T ON T.NUM_TA = '50' AND T.COD_TA = A.BANCO_AB")};

// The bank agency lookup's query: three placeholders, three criteria stored disabled.
void montarAgencias(TWQSQLQuery& q)
{
    q.setSQL(kAgencias);
    // setSQL already registered the template's placeholders, of which there are none. The criteria
    // are added afterwards, so RegistrarParametros below is what registers their three
    // placeholders.
    q.Criteria().Add(QStringLiteral("BANCO_CRITERIA"), QStringLiteral("A.BANCO_AB = '[BANCO_PARAM]'"), false);
    q.Criteria().Add(QStringLiteral("AGENCIA_CRITERIA"), QStringLiteral("A.AGENCIA_AB LIKE '%[AGENCIA_PARAM]%'"), false);
    q.Criteria().Add(QStringLiteral("MUNICIPIO_CRITERIA"), QStringLiteral("A.MUNICIPIO_AB LIKE '%[MUNICIPIO_PARAM]%'"),
                     false);
    q.RegistrarParametros();
}

TEST(TWQSQLQuery, UmCriterioGanhaLinhaWhere)
{
    TWQSQLQuery q;
    montarAgencias(q);
    ASSERT_EQ(q.StringParams().Count(), 3);
    // Names differ only in case from the registered ones, and the lookups still find them.
    q.StringParams().ParametroPorNome(QStringLiteral("BANCO_param"))->Value = QStringLiteral("001");
    q.CriterioPorNome(QStringLiteral("banco_criteria"))->Enabled = true;
    q.MontarSQL();
    // With one enabled criterion comes a bare WHERE line, then the criterion indented seven
    // spaces, with 001 put inside its quotes.
    const QStringList esperado = kAgencias + QStringList{QStringLiteral("WHERE"), QStringLiteral("       A.BANCO_AB = '001'")};
    EXPECT_EQ(q.sql(), esperado);
}

TEST(TWQSQLQuery, TresCriteriosLigadosPorAnd)
{
    TWQSQLQuery q;
    montarAgencias(q);
    for (auto& c : q.Criteria())
        c.Enabled = true;
    q.StringParams().ParametroPorNome(QStringLiteral("BANCO_PARAM"))->Value = QStringLiteral("001");
    q.StringParams().ParametroPorNome(QStringLiteral("AGENCIA_PARAM"))->Value = QStringLiteral("12");
    q.MontarSQL();
    // Every criterion but the last ends in AND. MUNICIPIO_PARAM was never set, so its placeholder
    // becomes empty and leaves '%%'.
    const QStringList esperado =
        kAgencias + QStringList{QStringLiteral("WHERE"), QStringLiteral("       A.BANCO_AB = '001' AND"),
                                QStringLiteral("       A.AGENCIA_AB LIKE '%12%' AND"),
                                QStringLiteral("       A.MUNICIPIO_AB LIKE '%%'")};
    EXPECT_EQ(q.sql(), esperado);
}

TEST(TWQSQLQuery, ValorDigitadoFicaDentroDoTexto)
{
    TWQSQLQuery q;
    montarAgencias(q);
    q.CriterioPorNome(QStringLiteral("BANCO_CRITERIA"))->Enabled = true;
    q.CriterioPorNome(QStringLiteral("AGENCIA_CRITERIA"))->Enabled = true;
    // A quote cannot end the literal early, and a value is never scanned for placeholders.
    q.StringParams().ParametroPorNome(QStringLiteral("BANCO_PARAM"))->Value = QStringLiteral("0' OR '1'='1");
    q.StringParams().ParametroPorNome(QStringLiteral("AGENCIA_PARAM"))->Value = QStringLiteral("[BANCO_PARAM]");
    q.MontarSQL();
    // Index 4 is the first criterion line: three template lines, then WHERE. Each quote of the
    // value is doubled, so the whole value stays inside one literal.
    EXPECT_EQ(q.sql().at(4), QStringLiteral("       A.BANCO_AB = '0'' OR ''1''=''1' AND"));
    // The value [BANCO_PARAM] is copied as plain text and is not replaced by the other parameter's
    // value.
    EXPECT_EQ(q.sql().at(5), QStringLiteral("       A.AGENCIA_AB LIKE '%[BANCO_PARAM]%'"));
    // Outside quotes a value is a piece of the statement, as the program wrote it.
    TWQSQLQuery ordem;
    // setSQL alone registers CAMPO here, so the lookup below finds it without RegistrarParametros.
    ordem.setSQL(QStringLiteral("SELECT * FROM T ORDER BY [CAMPO]"));
    ordem.StringParams().ParametroPorNome(QStringLiteral("CAMPO"))->Value = QStringLiteral("NOME, COD");
    ordem.MontarSQL();
    EXPECT_EQ(ordem.sql(), QStringList{QStringLiteral("SELECT * FROM T ORDER BY NOME, COD")});
}

// A quote inside a comment or a double-quoted name starts no literal: the value after it is
// still known to be inside quotes and has its own quotes doubled.
TEST(TWQSQLQuery, AspasEmComentariosENomesNaoTrocamOLadoDoTexto)
{
    // Each case puts a quote before the placeholder that opens no literal, or a literal with
    // awkward content. The value's quote must still be doubled in the literal at the end, while
    // inside a double-quoted name the value goes in as written.
    const struct
    {
        const char* nome;
        QString modelo;
        QString esperado;
    } casos[] = {
        {"line comment", QStringLiteral("SELECT * FROM T -- the branch's name\nWHERE N = '[P]'"),
         QStringLiteral("SELECT * FROM T -- the branch's name\nWHERE N = 'O''Neil'")},
        {"block comment", QStringLiteral("SELECT /* it's */ * FROM T WHERE N = '[P]'"),
         QStringLiteral("SELECT /* it's */ * FROM T WHERE N = 'O''Neil'")},
        {"quoted name", QStringLiteral("SELECT \"it's\" FROM T WHERE N = '[P]'"),
         QStringLiteral("SELECT \"it's\" FROM T WHERE N = 'O''Neil'")},
        {"quoted name holding the value", QStringLiteral("SELECT \"[P]\" FROM T WHERE N = '[P]'"),
         QStringLiteral("SELECT \"O'Neil\" FROM T WHERE N = 'O''Neil'")},
        {"a doubled quote inside a literal", QStringLiteral("SELECT 'it''s' FROM T WHERE N = '[P]'"),
         QStringLiteral("SELECT 'it''s' FROM T WHERE N = 'O''Neil'")},
        {"dashes inside a literal are no comment", QStringLiteral("SELECT '--' FROM T WHERE N = '[P]'"),
         QStringLiteral("SELECT '--' FROM T WHERE N = 'O''Neil'")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TWQSQLQuery q;
        // Splitting at newlines gives one template line per text line, so the line comment ends at
        // the break and the WHERE literal on the next line is handled as code.
        q.setSQL(c.modelo.split(QLatin1Char('\n')));
        q.StringParams().ParametroPorNome(QStringLiteral("P"))->Value = QStringLiteral("O'Neil");
        q.MontarSQL();
        EXPECT_EQ(q.sql().join(QLatin1Char('\n')), c.esperado);
    }
}

// One assembly case: the template lines, the criteria texts, which the test adds under the names
// C1, C2 and so on, and the sql() lines expected.
struct Montagem
{
    QStringList modelo;
    QStringList criterios; // all enabled
    QStringList esperado;
};

class MontarSQLTest : public ::testing::TestWithParam<Montagem>
{
};

TEST_P(MontarSQLTest, ColocaOsCriteriosNoLugar)
{
    TWQSQLQuery q;
    q.setSQL(GetParam().modelo);
    int i = 0;
    for (const QString& c : GetParam().criterios)
        q.Criteria().Add(QStringLiteral("C%1").arg(++i), c);
    q.MontarSQL();
    EXPECT_EQ(q.sql(), GetParam().esperado);
}

// The cases place the WHERE before GROUP BY and ORDER BY and join an existing condition that ends
// in AND. A template line holding the ´WHERE´ marker is split there; the marker becomes a plain
// WHERE, and the criterion follows on a new line.
INSTANTIATE_TEST_SUITE_P(
    Casos, MontarSQLTest,
    ::testing::Values(
        // No criterion: the template with its placeholders replaced (empty here), no WHERE.
        Montagem{{"SELECT * FROM T WHERE X = '[P]'"}, {}, {"SELECT * FROM T WHERE X = ''"}},
        // ORDER BY on the same line is moved to its own line, the WHERE goes before it.
        // (the blank before ORDER BY stays at the end of the line above it)
        Montagem{{"SELECT * FROM T ORDER BY A"}, {"B = 1"}, {"SELECT * FROM T ", "WHERE", "       B = 1", "ORDER BY A"}},
        Montagem{{"SELECT * FROM T", "ORDER BY A"}, {"B = 1"}, {"SELECT * FROM T", "WHERE", "       B = 1", "ORDER BY A"}},
        Montagem{{"SELECT A, COUNT(*) FROM T", "GROUP BY A", "ORDER BY 2"},
                 {"B = 1", "C = 2"},
                 {"SELECT A, COUNT(*) FROM T", "WHERE", "       B = 1 AND", "       C = 2", "GROUP BY A", "ORDER BY 2"}},
        // A template with conditions joins with a trailing AND.
        Montagem{{"SELECT * FROM T", "WHERE X = 1 AND", "ORDER BY A"},
                 {"B = 1"},
                 {"SELECT * FROM T", "WHERE X = 1 AND", "       B = 1", "ORDER BY A"}},
        // The marker places the criteria in the main query, past a subquery's WHERE.
        Montagem{{"SELECT * FROM T \u00B4WHERE\u00B4 T.A IN (SELECT A FROM U WHERE U.K = 1) AND"},
                 {"B = 1"},
                 {"SELECT * FROM T ", "WHERE T.A IN (SELECT A FROM U WHERE U.K = 1) AND", "       B = 1"}},
        // A "[" never closed is no placeholder and does not hang the scan.
        Montagem{{"SELECT '[' || X FROM T"}, {"Y = '[V'"}, {"SELECT '[' || X FROM T", "WHERE", "       Y = '[V'"}}));

// Calling setSQL again, with the same template, registers every parameter anew with an empty
// value, including those of the criteria the query still holds.
TEST(TWQSQLQuery, DefinirOMesmoSQLLimpaOsValores)
{
    TWQSQLQuery q;
    montarAgencias(q);
    q.StringParams().ParametroPorNome(QStringLiteral("BANCO_PARAM"))->Value = QStringLiteral("001");
    q.setSQL(kAgencias);
    // Registered again, from the template and every criterion, all empty.
    ASSERT_EQ(q.StringParams().Count(), 3);
    for (const auto& p : q.StringParams())
        EXPECT_TRUE(p.Value.isEmpty()) << p.Name.toStdString();
    EXPECT_EQ(q.StringParams().Item(0).DisplayName(0), QStringLiteral("BANCO_PARAM"));
    // A parameter with no name shows Item followed by the index passed in.
    EXPECT_EQ(db::TStringParam().DisplayName(3), QStringLiteral("Item 3"));
    // Blanks around a criterion's name are dropped.
    EXPECT_EQ(db::TCriterionItem(QStringLiteral("  NOME  "), QString()).Name(), QStringLiteral("NOME"));
    // Names are registered case-sensitively: [a] and [A] are two placeholders.
    q.setSQL(QStringLiteral("SELECT '[a]', '[A]', '[a]' FROM RDB$DATABASE"));
    // The repeated [a] adds no entry. The criteria stay with the query, and their three
    // placeholders are registered again with the new template.
    EXPECT_EQ(q.StringParams().Count(), 5); // [a], [A] and the three of the criteria
}

// Before each test that is not skipped, the fixture inserts two REPORTS rows, codes 1 and 2, both
// for the same form; the tests read and change them.
class TWQClientDataSetTest : public DbModeTest
{
protected:
    void SetUp() override
    {
        DbModeTest::SetUp();
        // A skipped run inserts nothing.
        if (IsSkipped())
            return;
        query(QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, FORMULARIO_RP) "
                             "values (1, 'Etiqueta', 'etiqueta.fr3', 'TFRMCAIXA')"))
            ->execSql();
        query(QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, FORMULARIO_RP) "
                             "values (2, 'Resumo', 'resumo.fr3', 'TFRMCAIXA')"))
            ->execSql();
    }
};

TEST_P(TWQClientDataSetTest, AbreEditaEGravaPeloProvedorInterno)
{
    TWQClientDataSet cds;
    cds.setObjectName(QStringLiteral("cdsRelatorio"));
    // Both sides of each comparison are upper-cased, so the mixed-case values set below still
    // match row 2 only.
    cds.setSQL(QStringLiteral("select * from reports where UPPER(nomearquivo_rp) = UPPER(:arquivo) and "
                              "UPPER(formulario_rp) = UPPER(:formulario)"));
    // Without a connection the internal provider cannot work.
    try {
        cds.open();
        FAIL();
    } catch (const db::DatabaseError& e) {
        // The internal provider refuses to open without SQLConnection, and the dataset stays
        // closed.
        EXPECT_EQ(e.message(),
                  QStringLiteral("É necessário preencher a propriedade SQLConnection para utilizar o provider interno."));
    }
    EXPECT_FALSE(cds.active());

    cds.setSQLConnection(conn.get());
    // With CODIGO_RP as the key field, it alone is in the key and the WHERE of the write, and
    // other columns are only updated, as the fieldDefs checks confirm.
    cds.setKeyFields({QStringLiteral("CODIGO_RP")});
    cds.params()[QStringLiteral("arquivo")].setAsString(QStringLiteral("RESUMO.FR3"));
    cds.params()[QStringLiteral("formulario")].setAsString(QStringLiteral("tfrmcaixa"));
    QStringList estados;
    // The hook records each state change by name; opening fires none, and both post and cancel go
    // back to browse.
    cds.OnStateChanged = [&](TWQClientDataSet& d) {
        estados.append(d.state() == db::ClientDataSet::State::Edit     ? QStringLiteral("edit")
                       : d.state() == db::ClientDataSet::State::Insert ? QStringLiteral("insert")
                                                                       : QStringLiteral("browse"));
    };
    cds.open();
    ASSERT_EQ(cds.recordCount(), 1);
    EXPECT_TRUE(estados.isEmpty()); // opening is no edit
    const db::FieldDef& chave = cds.fieldDefs()[cds.fieldIndex(QStringLiteral("CODIGO_RP"))];
    const db::FieldDef& outro = cds.fieldDefs()[cds.fieldIndex(QStringLiteral("DESCRICAO_RP"))];
    EXPECT_TRUE(chave.inKey && chave.inWhere);
    EXPECT_TRUE(!outro.inKey && !outro.inWhere && outro.inUpdate);

    cds.edit();
    cds.fieldByName(QStringLiteral("DESCRICAO_RP")).setAsString(QStringLiteral("Resumo do dia"));
    cds.post();
    cds.edit();
    cds.cancel();
    // Edit, post, edit and cancel give four changes that alternate between edit and browse.
    EXPECT_EQ(estados, (QStringList{"edit", "browse", "edit", "browse"}));
    // Only the posted edit reaches the table; the cancelled one leaves nothing to apply.
    EXPECT_EQ(cds.applyUpdates(0), 0);
    EXPECT_EQ(scalar(QStringLiteral("select DESCRICAO_RP from REPORTS where CODIGO_RP = 2")).asString(),
              QStringLiteral("Resumo do dia"));
    EXPECT_EQ(cds.InternalProvider()->objectName(), QStringLiteral("internal"));
}

// setCriteria registers the criteria's placeholders at once, and each open runs the statement the
// last MontarSQL built.
TEST_P(TWQClientDataSetTest, CriteriosEPlaceholdersNaAbertura)
{
    TWQClientDataSet cds;
    cds.setSQLConnection(conn.get());
    cds.setSQL(QStringList{QStringLiteral("SELECT CODIGO_RP FROM REPORTS"), QStringLiteral("ORDER BY CODIGO_RP")});
    TCriteria criterios;
    criterios.Add(QStringLiteral("DESC"), QStringLiteral("DESCRICAO_RP LIKE '[TEXTO]%'"), false);
    cds.setCriteria(criterios);
    // The lookup finds TEXTO although it is asked for in lower case.
    ASSERT_NE(cds.StringParams().ParametroPorNome(QStringLiteral("texto")), nullptr);
    cds.MontarSQL();
    cds.open();
    EXPECT_EQ(cds.recordCount(), 2);
    cds.close();
    cds.Criterio(QStringLiteral("desc"))->Enabled = true;
    cds.StringParams().ParametroPorNome(QStringLiteral("TEXTO"))->Value = QStringLiteral("Eti");
    // Nothing changes until MontarSQL.
    cds.open();
    EXPECT_EQ(cds.recordCount(), 2);
    cds.close();
    cds.MontarSQL();
    cds.open();
    // The template's trailing % makes the criterion DESCRICAO_RP LIKE 'Eti%', which only Etiqueta,
    // code 1, matches.
    ASSERT_EQ(cds.recordCount(), 1);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("CODIGO_RP")).asInteger(), 1);
    // Typed text with a quote is searched for, not run.
    cds.close();
    // Doubling gives the literal 'x'' OR ''''=''%', so the LIKE searches for that text, finds no
    // description, and the dataset opens empty.
    cds.StringParams().ParametroPorNome(QStringLiteral("TEXTO"))->Value = QStringLiteral("x' OR ''='");
    cds.MontarSQL();
    cds.open();
    EXPECT_TRUE(cds.isEmpty());
}

GAVINET_BOTH_MODES(TWQClientDataSetTest);

} // namespace
