#include "EstacaoFixture.h"

#include "app/LancamentoCaixaUnitaria.h"
#include "app/ListaBipagens.h"
#include "app/TfrmLancEstProdCxUnitEnt.h"
#include "app/TfrmPrinc.h"
#include "app/WidgetMessageBoxes.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <future>
#include <thread>

using platform::RecordingTonePlayer;

namespace {

const QList<RecordingTonePlayer::Tone> kMelodiaErro = {{1800, 100}, {1450, 100}, {1800, 100}, {1450, 250}};

// A station held inside its posting (movement written, locks taken, not committed) until
// the test lets it go.
class EstacaoRetida
{
public:
    EstacaoRetida(testing_support::TestDatabase& banco, SentidoLancamento sentido, int filial)
        : conexao(banco.connect()), logica(std::make_unique<LancamentoCaixaUnitaria>(sentido))
    {
        logica->Filial = filial;
        logica->PermitirNegativo = true;
        logica->Preparar(conexao.get());
        logica->antesDeConfirmar = [this] {
            avisarDentro();
            m_soltar.get_future().wait();
        };
    }
    ~EstacaoRetida()
    {
        soltar();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Starts the scan on a thread of its own and returns once it holds its locks.
    void iniciar(const QString& codigo)
    {
        auto dentro = m_dentro.get_future();
        m_thread = std::thread([this, codigo] {
            try {
                resultado = logica->LancarBipagem(codigo);
            } catch (const db::DatabaseError& e) {
                erro = e.message();
                avisarDentro(); // it may never have reached the commit
            }
        });
        dentro.wait();
    }
    void soltar()
    {
        if (!m_solto) {
            m_solto = true;
            m_soltar.set_value();
        }
    }
    void terminar()
    {
        soltar();
        m_thread.join();
    }

    std::unique_ptr<db::Connection> conexao;
    std::unique_ptr<LancamentoCaixaUnitaria> logica;
    ResultadoBipagem resultado;
    QString erro;

private:
    void avisarDentro()
    {
        if (!m_avisado.exchange(true))
            m_dentro.set_value();
    }

    std::promise<void> m_dentro, m_soltar;
    std::atomic<bool> m_avisado{false};
    bool m_solto = false;
    std::thread m_thread;
};

class ScanSoundnessTest : public EstacaoFixture
{
protected:
    int lancamentos(const QString& codigo, const QString& entsai)
    {
        return valor(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = %1 and ENTSAI_MV = '%2'")
                         .arg(codigo, entsai))
            .asInteger();
    }
};

class ScanSoundnessModeTest : public ScanSoundnessTest, public ::testing::WithParamInterface<testing_support::TestDatabase::Mode>
{
protected:
    void SetUp() override { iniciar(GetParam()); }
};

// A scan is one statement between its transaction's start and end, whatever it answers:
// over a server, three round trips.
TEST_P(ScanSoundnessModeTest, EveryScanIsOneStatementBetweenItsTransactionsStartAndEnd)
{
    sql(QStringLiteral("delete from FECHA_MOVIMENTO where FILIAL_FM = 1"));
    auto conexao = banco->connect();
    LancamentoCaixaUnitaria l(SentidoLancamento::Saida);
    l.Filial = 1;
    l.PermitirNegativo = true;
    l.Preparar(conexao.get());
    ASSERT_TRUE(l.LancarBipagem(QStringLiteral("123")).sucesso()); // the first scan prepares its statement
    using Tipo = ResultadoBipagem::Tipo;
    const struct
    {
        const char* codigo;
        Tipo tipo;
    } casos[] = {{"124", Tipo::Lancado}, {"124", Tipo::Recusado}, {"424242", Tipo::NaoLocalizado}};
    for (const auto& caso : casos) {
        const quint64 antes = conexao->serverCalls();
        const ResultadoBipagem r = l.LancarBipagem(QString::fromLatin1(caso.codigo));
        EXPECT_EQ(r.tipo, caso.tipo) << caso.codigo << ": " << r.mensagem.toStdString();
        EXPECT_EQ(conexao->serverCalls() - antes, 3u) << caso.codigo;
    }
    EXPECT_EQ(lancamentos(QStringLiteral("124"), QStringLiteral("S")), 1);
}

// Two stations of different branches post the same box: the second waits for the first,
// then sees its exit and refuses. Over a server they meet on the box row; on a file the
// embedded engine holds for this process alone, on the boxes the process is posting.
TEST_P(ScanSoundnessModeTest, TheSameBoxFromTwoBranchesIsPostedOnce)
{
    const bool servidor = GetParam() == Mode::Server;
    consulta->open();
    EXPECT_EQ(consulta->fileHeldByThisProcess(), !servidor);
    sql(QStringLiteral("insert into FILIAL (COD_FI, NOME_FI) values (3, 'FILIAL TRES')"));
    sql(QStringLiteral("delete from FECHA_MOVIMENTO where FILIAL_FM in (1, 3)"));
    for (const char* caixa : {"123", "125"}) {
        EstacaoRetida a(*banco, SentidoLancamento::Saida, 1);
        a.iniciar(QString::fromLatin1(caixa));

        auto conexaoB = banco->connect();
        LancamentoCaixaUnitaria b(SentidoLancamento::Saida);
        b.Filial = 3;
        b.PermitirNegativo = true;
        b.Preparar(conexaoB.get());
        db::Query id;
        id.setConnection(conexaoB.get());
        id.setSql(QStringLiteral("select current_connection from rdb$database"));
        id.open();
        const qint64 anexoB = id.field(0).asLargeInt();
        id.close();

        std::atomic<bool> terminou{false};
        ResultadoBipagem rb;
        std::thread tb([&] {
            rb = b.LancarBipagem(QString::fromLatin1(caixa));
            terminou = true;
        });
        if (servidor) {
            // B is shown waiting: its statement is running on the server while A holds the box.
            bool esperando = false;
            for (int i = 0; i < 200 && !esperando && !terminou; ++i) {
                esperando = valor(QStringLiteral("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID = %1"
                                                 " and MON$STATE = 1")
                                      .arg(anexoB))
                                .asInteger() > 0;
                consulta->close(); // a fresh monitoring snapshot each time
                if (!esperando)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            EXPECT_TRUE(esperando);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        EXPECT_FALSE(terminou) << "the second station posted without waiting for the first";
        a.terminar();
        tb.join();
        EXPECT_TRUE(a.resultado.sucesso()) << a.erro.toStdString();
        EXPECT_EQ(rb.tipo, ResultadoBipagem::Tipo::Recusado);
        EXPECT_EQ(rb.mensagem, QStringLiteral("Código já baixado no estoque"));
        EXPECT_EQ(lancamentos(QString::fromLatin1(caixa), QStringLiteral("S")), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ScanSoundnessModeTest,
                         ::testing::Values(testing_support::TestDatabase::Mode::Embedded, testing_support::TestDatabase::Mode::Server),
                         [](const auto& info) {
                             return std::string(info.param == testing_support::TestDatabase::Mode::Server ? "Server" : "Embedded");
                         });

// A factory has many sales orders with reserved pairs. The scan's reservation sum, read while
// it holds the stock row, reads the reserved items of that stock row only, not every reserved
// item of every product: with two thousand of them elsewhere the scan reads next to none.
TEST_F(ScanSoundnessTest, TheReservationSumReadsOnlyTheItemsOfItsOwnStockRow)
{
    {
        db::Query itens;
        itens.setConnection(consulta.get());
        itens.setParamCheck(false); // the block's own variables
        itens.setSql(QStringLiteral("execute block as declare i integer = 1; begin while (i <= 2000) do begin"
                                    " insert into ITENSPV (PEDIDO_IT, ITEM_IT, PROD_IT, SIT_IT, MULTGRADE_IT)"
                                    " values (800000 + :i, 1, 'OUTRO', 'R', 2);"
                                    " insert into ITENSPVGRADE (PEDIDO_IT, ITEM_IT, TAM_IT, QTPED_IT, CODESTOQUE_IT)"
                                    " values (800000 + :i, 1, '40', 2, -:i); i = i + 1; end end"));
        itens.execSql();
    }
    auto conexao = banco->connect();
    LancamentoCaixaUnitaria logica(SentidoLancamento::Saida);
    logica.Filial = 1;
    logica.Preparar(conexao.get());
    db::Query lidos;
    lidos.setConnection(conexao.get());
    lidos.setSql(QStringLiteral("select coalesce(sum(R.MON$RECORD_IDX_READS + R.MON$RECORD_SEQ_READS), 0)"
                                " from MON$ATTACHMENTS A"
                                " join MON$TABLE_STATS T on T.MON$STAT_ID = A.MON$STAT_ID"
                                " join MON$RECORD_STATS R on R.MON$STAT_ID = T.MON$RECORD_STAT_ID"
                                " where A.MON$ATTACHMENT_ID = current_connection and T.MON$TABLE_NAME = 'ITENSPV'"));
    const auto itensLidos = [&lidos] {
        lidos.open();
        const qint64 n = lidos.field(0).asLargeInt();
        lidos.close();
        return n;
    };
    const qint64 antes = itensLidos();
    const ResultadoBipagem r = logica.LancarBipagem(QStringLiteral("123"));
    EXPECT_EQ(r.mensagem, QStringLiteral("Saída estoque realizada com sucesso"));
    EXPECT_LT(itensLidos() - antes, 20) << "the scan read the reserved items of other stock rows";
    // The reservations of the box's own stock row still count.
    EXPECT_EQ(logica.LancarBipagem(QStringLiteral("126")).mensagem, QStringLiteral("Produto sem estoque suficiente"));
}

// A station whose posting hangs (its connection dead to the server, or just slow) holds
// the box; past the wait the other station's scan is refused with a message and nothing
// is written, and its next scan works.
TEST_F(ScanSoundnessTest, AScanThatWaitsTooLongForAnotherStationIsRefusedAndTheNextWorks)
{
    sql(QStringLiteral("delete from FECHA_MOVIMENTO where FILIAL_FM = 1"));
    EstacaoRetida a(*banco, SentidoLancamento::Saida, 1);
    a.iniciar(QStringLiteral("123"));

    auto j = std::make_unique<TfrmLancEstProdCxUnit>(nullptr, TfrmPrinc::kCaminhoSaida);
    j->show();
    j->lancamento().EsperaBloqueio = 1;
    j->lancamento().AlertaSonoro = true;
    tons.clear();
    bipar(*j, QStringLiteral("123"));
    EXPECT_EQ(j->lbMens->text(), LancamentoCaixaUnitaria::kMensagemBloqueio);
    EXPECT_EQ(j->lbMens->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(tons.tones(), kMelodiaErro);
    EXPECT_EQ(j->ceTotVol->text(), QStringLiteral("0"));
    EXPECT_EQ(caixas.count(), 0) << "a busy box is a scan result, not an error box";

    bipar(*j, QStringLiteral("125"));
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Saída estoque realizada com sucesso"));
    a.terminar();
    EXPECT_EQ(lancamentos(QStringLiteral("123"), QStringLiteral("S")), 1);
    EXPECT_EQ(LancamentoCaixaUnitaria::kEsperaBloqueioSegundos, 30);
}

TEST_F(ScanSoundnessTest, TheServerDateComesFromTheFirstConfigRow)
{
    sql(QStringLiteral("delete from FECHA_MOVIMENTO where FILIAL_FM = 1"));
    sql(QStringLiteral("insert into CONFIG (CODIGO, RAZAO_SOCIAL) values (2, 'SEGUNDA')"));
    auto j = std::make_unique<TfrmLancEstProdCxUnit>(nullptr, TfrmPrinc::kCaminhoSaida);
    j->show();
    bipar(*j, QStringLiteral("123"));
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Saída estoque realizada com sucesso"));
    EXPECT_EQ(caixas.count(), 0);
}

struct CasoFechamento
{
    const char* nome;
    // Closings of branch 1 as (closing date, entered) expressions over the server's date.
    std::vector<std::pair<const char*, const char*>> fechamentos;
    int filial;
    const char* mensagem;
};

class ClosingAndBranchCases : public ScanSoundnessTest, public ::testing::WithParamInterface<CasoFechamento>
{
};

const char* const kFechado = "Fechado o movimento ESTOQUE - PROD. ACAB. para o período";

TEST_P(ClosingAndBranchCases, DecideThroughARealScan)
{
    const CasoFechamento& c = GetParam();
    sql(QStringLiteral("delete from FECHA_MOVIMENTO"));
    for (const auto& [data, digitacao] : c.fechamentos)
        sql(QStringLiteral("insert into FECHA_MOVIMENTO (ID_FM, FILIAL_FM, SETOR_FM, DT_FECHAMENTO_FM, DT_DIGITACAO_FM)"
                           " values (0, 1, 'EP', %1, %2)")
                .arg(QString::fromLatin1(data), QString::fromLatin1(digitacao)));
    auto j = std::make_unique<TfrmLancEstProdCxUnit>(nullptr, TfrmPrinc::kCaminhoSaida);
    j->show();
    j->lancamento().Filial = c.filial;
    bipar(*j, QStringLiteral("123"));
    EXPECT_EQ(j->lbMens->text(), QString::fromUtf8(c.mensagem)) << c.nome;
    const bool postado = QString::fromUtf8(c.mensagem) == QStringLiteral("Saída estoque realizada com sucesso");
    EXPECT_EQ(lancamentos(QStringLiteral("123"), QStringLiteral("S")), postado ? 1 : 0) << c.nome;

    // The services' own checks agree with the scan.
    if (c.filial == 1) {
        const QDateTime agora = Sistema()->DataServidor();
        EXPECT_EQ(Sistema()->MovimentoFechado(1, QStringLiteral("EP"), agora),
                  QString::fromUtf8(c.mensagem) == QString::fromUtf8(kFechado))
            << c.nome;
    }
}

const char* const kHoje = "cast(current_date as timestamp)";
const char* const kHoje2359 = "dateadd(1439 minute to cast(current_date as timestamp))";
const char* const kOntem = "cast(dateadd(-1 day to current_date) as timestamp)";
const char* const kOntem2359 = "dateadd(1439 minute to cast(dateadd(-1 day to current_date) as timestamp))";
const char* const kAntes = "dateadd(-2 day to current_timestamp)";
const char* const kAgora = "current_timestamp";
const char* const kSucesso = "Saída estoque realizada com sucesso";

INSTANTIATE_TEST_SUITE_P(
    Scans, ClosingAndBranchCases,
    ::testing::Values(CasoFechamento{"never closed", {}, 1, kSucesso},
                      CasoFechamento{"closed on the posting day", {{kHoje, kAgora}}, 1, kFechado},
                      CasoFechamento{"closed at 23:59 of the posting day", {{kHoje2359, kAgora}}, 1, kFechado},
                      CasoFechamento{"closed the day before", {{kOntem, kAgora}}, 1, kSucesso},
                      CasoFechamento{"closed at 23:59 of the day before", {{kOntem2359, kAgora}}, 1, kSucesso},
                      CasoFechamento{"a newer entry with an earlier date reopens",
                                     {{kHoje, kAntes}, {kOntem, kAgora}}, 1, kSucesso},
                      CasoFechamento{"a newer entry with a later date closes", {{kOntem, kAntes}, {kHoje, kAgora}}, 1,
                                     kFechado},
                      CasoFechamento{"the newest entry decides, whichever row came first",
                                     {{kOntem, kAgora}, {kHoje, kAntes}, {kHoje, kAntes}}, 1, kSucesso},
                      CasoFechamento{"an unknown branch", {}, 77, "Filial inválida"}));

TEST_F(ScanSoundnessTest, AClosingOfAnotherBranchOrSectorLeavesTheBranchOpen)
{
    sql(QStringLiteral("delete from FECHA_MOVIMENTO"));
    sql(QStringLiteral("insert into FECHA_MOVIMENTO (ID_FM, FILIAL_FM, SETOR_FM, DT_FECHAMENTO_FM, DT_DIGITACAO_FM)"
                       " values (0, 2, 'EP', current_timestamp, current_timestamp)"));
    sql(QStringLiteral("insert into FECHA_MOVIMENTO (ID_FM, FILIAL_FM, SETOR_FM, DT_FECHAMENTO_FM, DT_DIGITACAO_FM)"
                       " values (0, 1, 'MP', current_timestamp, current_timestamp)"));
    auto j = std::make_unique<TfrmLancEstProdCxUnit>(nullptr, TfrmPrinc::kCaminhoSaida);
    j->show();
    bipar(*j, QStringLiteral("123"));
    EXPECT_EQ(j->lbMens->text(), QString::fromUtf8(kSucesso));
}

// At the entry window, a box already entered is answered before a bad branch or a closed
// period.
TEST_F(ScanSoundnessTest, AnEntryAlreadyPostedIsAnsweredBeforeTheBranchAndTheClosing)
{
    sql(QStringLiteral("delete from FECHA_MOVIMENTO where FILIAL_FM = 1"));
    auto j = std::make_unique<TfrmLancEstProdCxUnitEnt>(nullptr, TfrmPrinc::kCaminhoEntrada);
    j->show();
    bipar(*j, QStringLiteral("123"));
    ASSERT_EQ(j->lbMens->text(), QStringLiteral("Entrada estoque realizada com sucesso"));

    sql(QStringLiteral("insert into FECHA_MOVIMENTO (ID_FM, FILIAL_FM, SETOR_FM, DT_FECHAMENTO_FM, DT_DIGITACAO_FM)"
                       " values (0, 1, 'EP', current_timestamp, current_timestamp)"));
    bipar(*j, QStringLiteral("123"));
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Código já inserido no estoque"));
    bipar(*j, QStringLiteral("125"));
    EXPECT_EQ(j->lbMens->text(), QString::fromUtf8(kFechado));

    j->lancamento().Filial = 77;
    bipar(*j, QStringLiteral("123"));
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Código já inserido no estoque"));
    bipar(*j, QStringLiteral("125"));
    EXPECT_EQ(j->lbMens->text(), QStringLiteral("Filial inválida"));
    EXPECT_EQ(lancamentos(QStringLiteral("123"), QStringLiteral("E")), 1);
    EXPECT_EQ(lancamentos(QStringLiteral("125"), QStringLiteral("E")), 0);
}

// A database error while posting: the label turns red with the error, the error melody
// plays, the error box shows it, and nothing is posted.
TEST_F(ScanSoundnessTest, AFailedPostingShowsRedWithTheErrorMelodyAndTheBox)
{
    sql(QStringLiteral("delete from FECHA_MOVIMENTO where FILIAL_FM = 1"));
    sql(QStringLiteral("create exception E_TESTE 'gravação recusada pelo servidor'"));
    sql(QStringLiteral("create trigger T_RECUSA for PROD_ESTOQUE_MOV before insert as begin"
                       " if (new.CODIGO_CXUNIT_MV = 125) then exception E_TESTE; end"));
    auto j = std::make_unique<TfrmLancEstProdCxUnit>(nullptr, TfrmPrinc::kCaminhoSaida);
    j->show();
    j->lancamento().AlertaSonoro = true;
    bipar(*j, QStringLiteral("123"));
    ASSERT_EQ(j->lbMens->text(), QString::fromUtf8(kSucesso));
    tons.clear();

    bipar(*j, QStringLiteral("125"));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().title, QStringLiteral("Erro"));
    EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("gravação recusada pelo servidor")));
    EXPECT_EQ(j->lbMens->text(), caixas.last().text);
    EXPECT_EQ(j->lbMens->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(tons.tones(), kMelodiaErro);
    EXPECT_EQ(j->ceTotVol->text(), QStringLiteral("1"));
    EXPECT_EQ(lancamentos(QStringLiteral("125"), QStringLiteral("S")), 0);
    // The screen and the list of scans show the box that failed, not the one before it.
    EXPECT_TRUE(j->edPadron->text().startsWith(QStringLiteral("002 - "))) << j->edPadron->text().toStdString();
    EXPECT_EQ(j->edTam->text(), QStringLiteral("41"));
    const QAbstractItemModel* lista = j->dbgBipagens->model();
    EXPECT_EQ(lista->index(0, ListaBipagens::Tamanho).data().toString(), QStringLiteral("41"));
    EXPECT_EQ(lista->index(0, ListaBipagens::Resposta).data().toString(), caixas.last().text);
}

// With the real error box up, the scanner's next code and Enter neither close the box nor
// vanish: the box waits for a deliberate click, and the code is posted afterwards.
TEST_F(ScanSoundnessTest, AScanTypedWhileTheErrorBoxIsUpIsPostedAfterItCloses)
{
    sql(QStringLiteral("delete from FECHA_MOVIMENTO where FILIAL_FM = 1"));
    sql(QStringLiteral("create exception E_TESTE 'gravação recusada pelo servidor'"));
    sql(QStringLiteral("create trigger T_RECUSA for PROD_ESTOQUE_MOV before insert as begin"
                       " if (new.CODIGO_CXUNIT_MV = 125) then exception E_TESTE; end"));
    WidgetMessageBoxes reais;
    MessageBoxes::setCurrent(&reais);
    auto j = std::make_unique<TfrmLancEstProdCxUnit>(nullptr, TfrmPrinc::kCaminhoSaida);
    j->show();
    QApplication::setActiveWindow(j.get());

    bool caixaFicou = false;
    QString textoCaixa;
    // The answer comes from the window's worker: act once the box is up.
    QTimer espera;
    espera.setInterval(20);
    QObject::connect(&espera, &QTimer::timeout, [&] {
        QWidget* caixa = QApplication::activeModalWidget();
        if (!caixa)
            return;
        espera.stop();
        textoCaixa = qobject_cast<QMessageBox*>(caixa) ? qobject_cast<QMessageBox*>(caixa)->text() : QString();
        // The scanner types the next box, Enter included, into whatever has the focus.
        QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : caixa;
        QTest::keyClicks(foco, QStringLiteral("123"));
        QTest::keyClick(foco, Qt::Key_Return);
        caixaFicou = caixa->isVisible();
        // Then the operator clicks the button.
        auto* botao = caixa->findChild<QAbstractButton*>();
        ASSERT_NE(botao, nullptr);
        QTest::mouseClick(botao, Qt::LeftButton);
    });
    espera.start();
    bipar(*j, QStringLiteral("125"));
    MessageBoxes::setCurrent(&caixas);
    EXPECT_TRUE(textoCaixa.contains(QStringLiteral("gravação recusada pelo servidor")));
    EXPECT_TRUE(caixaFicou) << "the scanner's Enter closed the error box";
    QElapsedTimer t;
    t.start();
    while (j->TotalPares() < 1 && t.elapsed() < 10000)
        QCoreApplication::processEvents();
    EXPECT_EQ(j->TotalPares(), 1);
    EXPECT_EQ(j->lbMens->text(), QString::fromUtf8(kSucesso));
    EXPECT_EQ(lancamentos(QStringLiteral("123"), QStringLiteral("S")), 1);
    EXPECT_EQ(lancamentos(QStringLiteral("125"), QStringLiteral("S")), 0);
}

} // namespace
