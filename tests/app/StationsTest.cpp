/*
 * Runs concurrent exit postings against one database. criarCaixas seeds one product, sixteen box
 * codes and two stock rows. rodar builds one posting object per station, each prepared on its own
 * connection, and then gives each station a thread that scans all sixteen codes in its own
 * shuffled order. Outcomes go into one shared Resultado under a mutex. The two tests then query
 * the movement and stock tables directly to see what the race left behind.
 */
#include "EstacaoFixture.h"

#include "app/LancamentoCaixaUnitaria.h"

#include <QSet>
#include <algorithm>
#include <mutex>
#include <random>
#include <thread>

namespace {

// Several stations, each on its own connection to the loopback server, scanning
// overlapping boxes of the same stock rows at the same time.
class StationsTest : public EstacaoFixture
{
protected:
    // The tests race several connections against one database, so the fixture is started in server
    // mode.
    void SetUp() override { iniciar(Mode::Server); }

    // Twelve boxes of one stock key and four of another; five pairs in stock of the first.
    void criarCaixas(int saldo)
    {
        sql(QStringLiteral("insert into PRODUTO (COD_PR, DESC_PR) values ('T1', 'Teste')"));
        sql(QStringLiteral("insert into PADRONIZ_PRODUTO (PROD_PP, PADRONIZ_PP, DESC_PP) values ('T1', '01', 'Preto')"));
        // Codes run from 9000001 to 9000016; i up to 12 gets size '40' and the rest get '41', so
        // 9000013 is the first size-41 box.
        for (int i = 1; i <= 16; ++i)
            sql(QStringLiteral("insert into CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, TAM_CX, MARCA_CX)"
                               " values (%1, 'T1', '01', '%2', 'PASSO FIRME')")
                    .arg(9000000 + i)
                    .arg(i <= 12 ? 40 : 41));
        // This is the size-40 balance under test; with saldo 5, only five of its twelve boxes can
        // leave.
        sql(QStringLiteral("insert into PROD_ESTOQUE (CODIGO_ES, PROD_ES, PADRON_ES, FILIAL_ES, NUMERACAO_ES, GRADE_ES,"
                           " MARCA_ES, QTDE_ES) values (0, 'T1', '01', 1, '40', '**', '01', %1)")
                .arg(saldo));
        // Size 41 gets a balance of 100, so its four boxes never run short and the row ends at 100
        // - 4 = 96.
        sql(QStringLiteral("insert into PROD_ESTOQUE (CODIGO_ES, PROD_ES, PADRON_ES, FILIAL_ES, NUMERACAO_ES, GRADE_ES,"
                           " MARCA_ES, QTDE_ES) values (0, 'T1', '01', 1, '41', '**', '01', 100)"));
    }

    struct Resultado
    {
        QStringList erros; // anything other than the checks' own refusals
        // Counts successful postings across all threads; it is only touched under the mutex in
        // rodar.
        int lancados = 0;
    };

    // vinculado is copied into each station's ProdEstoqueMov, which the second test sets so that
    // exits are tied to entries.
    Resultado rodar(int estacoes, bool vinculado)
    {
        std::vector<std::unique_ptr<db::Connection>> conexoes;
        std::vector<std::unique_ptr<LancamentoCaixaUnitaria>> postos;
        // All stations are built and prepared on the main thread before any thread starts;
        // afterwards each thread uses only the station at its own index.
        for (int i = 0; i < estacoes; ++i) {
            conexoes.push_back(banco->connect());
            auto posto = std::make_unique<LancamentoCaixaUnitaria>(SentidoLancamento::Saida);
            posto->Filial = 1;
            posto->ProdEstoqueMov = vinculado;
            posto->Preparar(conexoes.back().get());
            postos.push_back(std::move(posto));
        }
        Resultado r;
        std::mutex m;
        std::vector<std::thread> threads;
        for (int i = 0; i < estacoes; ++i) {
            // Everything is captured by reference except i, which each thread takes by value as
            // its station index.
            threads.emplace_back([&, i] {
                std::vector<int> caixas(16);
                std::iota(caixas.begin(), caixas.end(), 9000001);
                // Seeding with the station index gives each station a different order that repeats
                // from run to run.
                std::shuffle(caixas.begin(), caixas.end(), std::mt19937(static_cast<unsigned>(i)));
                for (int cx : caixas) {
                    try {
                        const ResultadoBipagem res = postos[static_cast<size_t>(i)]->LancarBipagem(QString::number(cx));
                        // The lock covers only the tally, not LancarBipagem, so the postings
                        // themselves overlap.
                        std::lock_guard<std::mutex> g(m);
                        // Refusals for an already-posted code or for missing stock are the
                        // expected losers of the race and are not counted as errors.
                        if (res.sucesso())
                            ++r.lancados;
                        else if (res.mensagem != QStringLiteral("Código já baixado no estoque") &&
                                 res.mensagem != QStringLiteral("Produto sem estoque suficiente"))
                            r.erros << res.mensagem;
                    } catch (const db::DatabaseError& e) {
                        // Any database exception is recorded as an error, so the test fails and
                        // prints it.
                        std::lock_guard<std::mutex> g(m);
                        r.erros << e.message();
                    }
                }
            });
        }
        // The threads capture r and m by reference, so all of them must finish before r is
        // returned.
        for (auto& t : threads)
            t.join();
        return r;
    }
};

TEST_F(StationsTest, EveryBoxIsPostedOnceAndStockNeverGoesBelowZero)
{
    criarCaixas(5);
    const Resultado r = rodar(4, false);
    EXPECT_TRUE(r.erros.isEmpty()) << r.erros.join(QStringLiteral("\n")).toStdString();
    // Five of the first key (all its stock) and every box of the second.
    EXPECT_EQ(r.lancados, 5 + 4);
    // Exactly nine exit movements exist among the sixteen codes: five from size 40 and four from
    // size 41.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV between 9000001 and"
                                   " 9000016 and ENTSAI_MV = 'S'"))
                  .asInteger(),
              9);
    // No code has more than one exit row, so no box was posted twice.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from (select CODIGO_CXUNIT_MV from PROD_ESTOQUE_MOV where"
                                   " ENTSAI_MV = 'S' group by CODIGO_CXUNIT_MV having count(*) > 1)"))
                  .asInteger(),
              0);
    // 5 in stock minus 5 exits leaves 0, and never a negative balance.
    EXPECT_EQ(valor(QStringLiteral("select QTDE_ES from PROD_ESTOQUE where PROD_ES = 'T1' and NUMERACAO_ES = '40'")).asInteger(), 0);
    EXPECT_EQ(valor(QStringLiteral("select QTDE_ES from PROD_ESTOQUE where PROD_ES = 'T1' and NUMERACAO_ES = '41'")).asInteger(), 96);
}

TEST_F(StationsTest, LinkedExitsConsumeEachEntryOnce)
{
    // A zero balance means size 40 has stock only from the entries inserted below.
    criarCaixas(0);
    // Five entries of the first key, each with one pair pending; the trigger makes the stock 5.
    for (int i = 0; i < 5; ++i)
        sql(QStringLiteral("insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV,"
                           " MARCA_MV, FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV)"
                           " values (0, 'BIPENTRA', current_timestamp, 'E', 'T1', '01', '01', 1, '40', '**', 1, 1)"));
    const Resultado r = rodar(4, true);
    EXPECT_TRUE(r.erros.isEmpty()) << r.erros.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(valor(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV where PROD_MV = 'T1' and NUMERACAO_MV = '40'"
                                   " and ENTSAI_MV = 'S'"))
                  .asInteger(),
              5);
    // Every pending pair of the entries has been consumed by the exits.
    EXPECT_EQ(valor(QStringLiteral("select sum(QTPEND_MV) from PROD_ESTOQUE_MOV where PROD_MV = 'T1' and ENTSAI_MV = 'E'")).asInteger(), 0);
    // No movement's pending quantity went negative.
    EXPECT_EQ(valor(QStringLiteral("select min(QTPEND_MV) from PROD_ESTOQUE_MOV where PROD_MV = 'T1'")).asInteger(), 0);
    // Each of the five exits points through CODENT_MV to a different entry.
    EXPECT_EQ(valor(QStringLiteral("select count(distinct CODENT_MV) from PROD_ESTOQUE_MOV where PROD_MV = 'T1'"
                                   " and NUMERACAO_MV = '40' and ENTSAI_MV = 'S'"))
                  .asInteger(),
              5);
}

} // namespace
