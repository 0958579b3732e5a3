/*
 * Runs four stations on threads against the server-mode database, kills the server and starts it
 * again through an external control script while they post, and then checks that the stock tables
 * stayed consistent. The test seeds 800 boxes of one product, 400 of them with a pending entry,
 * and gives each station 200 boxes. Each station counts its failed scans and its successful
 * postings after the crash. The server is killed only after the stations are running. The checks
 * run only after a probe connection succeeds, and they use a fresh connection.
 */
#include "EstacaoFixture.h"

#include "app/LancamentoCaixaUnitaria.h"

#include <QProcess>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Stations keep posting while the test server's process is killed and started again.
// Runs alone (the test registration keeps other tests off the server meanwhile). Only the
// instance the test command started is touched, through its control script.
class ServerFaultTest : public EstacaoFixture
{
protected:
    void SetUp() override { iniciar(Mode::Server); }

    // An empty path means no controllable server was started, and the test then skips.
    static QString controle() { return qEnvironmentVariable("GAVINET_TEST_SERVER_CTL"); }

    // QProcess::execute returns the script's exit code, so only a zero exit counts as success; a
    // script that cannot run also reads as false.
    static bool matarServidor() { return QProcess::execute(controle(), {QStringLiteral("kill")}) == 0; }
    static bool iniciarServidor() { return QProcess::execute(controle(), {QStringLiteral("start")}) == 0; }

    // Connects a new server-mode database up to 200 times, 100 ms apart, so it gives up after
    // about 20 seconds; each refused connection throws DatabaseError and is retried.
    static bool servidorVoltou()
    {
        for (int i = 0; i < 200; ++i) {
            try {
                const testing_support::TestDatabase sonda(testing_support::TestDatabase::Kind::PrincipalEmpty,
                                                          testing_support::TestDatabase::Mode::Server);
                sonda.connect()->open();
                return true;
            } catch (const db::DatabaseError&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        return false;
    }
};

TEST_F(ServerFaultTest, PostingsStayWholeAcrossAServerCrashAndStationsCarryOn)
{
    if (controle().isEmpty())
        GTEST_SKIP() << "the test server was not started by scripts/test-server.sh (GAVINET_TEST_SERVER_CTL not set)";
    // One stock key: 400 boxes with one pending entry each for the linked exits, and 400
    // boxes without entries for the entry stations.
    sql(QStringLiteral("insert into PRODUTO (COD_PR, DESC_PR) values ('F1', 'Falha')"));
    sql(QStringLiteral("insert into PADRONIZ_PRODUTO (PROD_PP, PADRONIZ_PP, DESC_PP) values ('F1', '01', 'Preto')"));
    db::Query bloco;
    bloco.setConnection(consulta.get());
    bloco.setParamCheck(false);
    bloco.setSql(QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < 800) do begin"
        " insert into CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, TAM_CX, MARCA_CX) values (7000000 + :i, 'F1', '01', '40',"
        " 'PASSO FIRME'); if (i < 400) then insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV,"
        " PADRON_MV, MARCA_MV, FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV) values (0, 'BIPENTRA',"
        " current_timestamp, 'E', 'F1', '01', '01', 1, '40', '**', 1, 1); i = i + 1; end end"));
    bloco.execSql();
    consulta->close();

    // falhas and depoisDaQueda are atomic because each station's thread updates them and the main
    // thread reads them.
    struct Posto
    {
        std::unique_ptr<db::Connection> conexao;
        std::unique_ptr<LancamentoCaixaUnitaria> logica;
        qint64 primeira;
        std::atomic<int> falhas{0};
        std::atomic<int> depoisDaQueda{0};
    };
    std::vector<std::unique_ptr<Posto>> postos;
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_unique<Posto>();
        p->conexao = banco->connect();
        const bool saida = i < 2;
        p->logica = std::make_unique<LancamentoCaixaUnitaria>(saida ? SentidoLancamento::Saida : SentidoLancamento::Entrada);
        p->logica->Filial = 1;
        p->logica->ProdEstoqueMov = true;
        p->logica->Preparar(p->conexao.get());
        // Exit stations 0 and 1 start at 7000000 and 7000200, the boxes that have a pending entry.
        // Entry stations 2 and 3 start at 7000400 and 7000600, the boxes with none.
        p->primeira = 7000000 + (saida ? 200 * i : 400 + 200 * (i - 2));
        postos.push_back(std::move(p));
    }

    std::atomic<bool> caiu{false};
    std::vector<std::thread> threads;
    for (auto& p : postos) {
        threads.emplace_back([&caiu, posto = p.get()] {
            for (int k = 0; k < 200; ++k) {
                try {
                    const ResultadoBipagem r = posto->logica->LancarBipagem(QString::number(posto->primeira + k));
                    // A success counts as after the crash only once caiu is set, which happens as
                    // soon as the kill script returns.
                    if (caiu && r.sucesso())
                        ++posto->depoisDaQueda;
                } catch (const db::DatabaseError&) {
                    // A scan cut off by the crash throws instead of returning a result; the short
                    // pause keeps a station from looping through its boxes while the server is
                    // down.
                    ++posto->falhas;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                // A station stops early after five postings past the crash; otherwise it runs
                // through all 200 of its boxes.
                if (caiu && posto->depoisDaQueda >= 5)
                    return;
            }
        });
    }
    // Gives the stations time to post before the kill, so the crash lands in the middle of their
    // work.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const bool morto = matarServidor();
    caiu = true;
    const bool iniciado = iniciarServidor();
    for (auto& t : threads)
        t.join();
    // These are asserted only after the join, so every thread has already finished before the test
    // can abort.
    ASSERT_TRUE(morto) << "the test server could not be killed";
    ASSERT_TRUE(iniciado) << "the test server did not start again";
    ASSERT_TRUE(servidorVoltou());

    int falhas = 0;
    for (auto& p : postos) {
        EXPECT_GE(p->depoisDaQueda, 5) << "a station did not post again after the restart";
        falhas += p->falhas;
    }
    EXPECT_GT(falhas, 0) << "no station noticed the crash";

    // consulta was opened before the kill, so it is replaced by a new connection before the checks
    // read the database.
    auto c = banco->connect();
    consulta = std::move(c);
    // Every exit consumed exactly one entry, and no entry was consumed without its exit.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV where PROD_MV = 'F1' and ENTSAI_MV = 'S'")).asInteger(),
              valor(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV where PROD_MV = 'F1' and ENTSAI_MV = 'E'"
                                   " and DOCTO_MV = 'BIPENTRA' and CODIGO_CXUNIT_MV is null and QTPEND_MV = 0")).asInteger());
    // Each exit must point through CODENT_MV to an entry whose pending quantity has reached zero.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV S where S.PROD_MV = 'F1' and S.ENTSAI_MV = 'S' and"
                                   " not exists (select 1 from PROD_ESTOQUE_MOV E where E.CODIGO_MV = S.CODENT_MV and"
                                   " E.QTPEND_MV = 0)")).asInteger(), 0);
    // No entry may be consumed by two exits.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from (select CODENT_MV from PROD_ESTOQUE_MOV where PROD_MV = 'F1' and"
                                   " ENTSAI_MV = 'S' group by CODENT_MV having count(*) > 1)")).asInteger(), 0);
    // Nothing posted twice.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from (select CODIGO_CXUNIT_MV, ENTSAI_MV from PROD_ESTOQUE_MOV where"
                                   " CODIGO_CXUNIT_MV is not null group by 1, 2 having count(*) > 1)")).asInteger(), 0);
    // The balance matches the movements.
    EXPECT_EQ(valor(QStringLiteral("select QTDE_ES from PROD_ESTOQUE where PROD_ES = 'F1'")).asInteger(),
              valor(QStringLiteral("select sum(iif(ENTSAI_MV = 'E', QTDE_MV, -QTDE_MV)) from PROD_ESTOQUE_MOV where PROD_MV = 'F1'")).asInteger());
}

} // namespace
