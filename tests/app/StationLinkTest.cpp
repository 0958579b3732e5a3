#include "EstacaoFixture.h"

#include "app/GerenciadorRelatorios.h"
#include "app/ListaBipagens.h"
#include "app/PostoLancamento.h"
#include "app/TfrmLancEstProdCxUnitEnt.h"
#include "app/TfrmPrinc.h"
#include "app/WidgetMessageBoxes.h"
#include "db/ClientDataSet.h"
#include "platform/TrabalhoSegundoPlano.h"
#include "reports/TdmFastReport.h"
#include "support/EncaminhadorTcp.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

using testing_support::EncaminhadorTcp;

namespace {

// A scanning station over the test server with the suite's own forwarder in the link, so the
// link can hang, be cut or answer late while codes are scanned. Every test ends by comparing
// what the window's list says with what the database holds.
class StationLinkTest : public EstacaoFixture
{
protected:
    void SetUp() override
    {
        iniciar(Mode::Server);
        if (IsSkipped()) return;
        const QString loc = banco->location(); // host/port:path
        const quint16 porta = loc.section(QLatin1Char(':'), 0, 0).section(QLatin1Char('/'), 1, 1).toUShort();
        caminho = loc.mid(loc.indexOf(QLatin1Char(':')) + 1);
        link = std::make_unique<EncaminhadorTcp>(porta);
        // The station reaches the database through the forwarder only.
        TSistema::DestruirInstancia();
        escreverIni(
            QStringLiteral("Parametros.ini"),
            QStringLiteral(
                "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n[Paths]\nDB=127.0.0.1/%1:%2\n")
                .arg(link->porta())
                .arg(caminho));
        TSistema* s = Sistema();
        s->CriarConexoes();
        s->ConfigurarConexoes();
        // Boxes of a stock key that has no balance row yet, for entries.
        sql(QStringLiteral("insert into PRODUTO (COD_PR, DESC_PR) values ('L1', 'Link')"));
        sql(QStringLiteral(
            "insert into PADRONIZ_PRODUTO (PROD_PP, PADRONIZ_PP, DESC_PP) values ('L1', '01', 'Preto')"));
        for (int i = 1; i <= 12; ++i)
            sql(QStringLiteral("insert into CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, TAM_CX, MARCA_CX) "
                               "values (%1, 'L1',"
                               " '01', '40', 'PASSO FIRME')")
                    .arg(8100000 + i));
    }

    void TearDown() override
    {
        janela.reset();
        if (link) link->retomar();
        link.reset();
        EstacaoFixture::TearDown();
    }

    TfrmLancEstProdCxUnit& abrirEntrada()
    {
        janela = std::make_unique<TfrmLancEstProdCxUnitEnt>(nullptr, TfrmPrinc::kCaminhoEntrada);
        janela->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return janela->saude().conectado; }, 20000)) << "the window did not attach";
        return *janela;
    }

    static QString caixa(int i) { return QString::number(8100000 + i); }

    // Types a code and Enter, as the scanner does, without waiting for the answer.
    void digitar(const QString& codigo)
    {
        QTest::keyClicks(janela->edCodBar, codigo);
        QTest::keyClick(janela->edCodBar, Qt::Key_Return);
    }

    // Runs the event loop for the given time and returns the longest gap between two turns
    // of a 10 ms timer: how long the window could not have answered the operator.
    static qint64 maiorPausa(int duracaoMs)
    {
        QElapsedTimer total, ultimo;
        qint64 maior = 0;
        QTimer relogio;
        relogio.setInterval(10);
        QObject::connect(&relogio, &QTimer::timeout, [&] { maior = std::max(maior, ultimo.restart()); });
        total.start();
        ultimo.start();
        relogio.start();
        // The loop sleeps between the clock's turns, as a window's loop does.
        while (total.elapsed() < duracaoMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return std::max(maior, ultimo.elapsed());
    }

    int lancamentos(const QString& codigo)
    {
        return valor(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = %1 and "
                                    "ENTSAI_MV = 'E'")
                         .arg(codigo))
            .asInteger();
    }

    // Every answered row of the list against the database: each box has exactly as many
    // movements as green rows (nothing green that is not in the table, nothing red that is,
    // nothing posted twice), and nothing is left unsettled.
    void conferirListaComBanco()
    {
        const ListaBipagens& lista = janela->bipagens();
        QMap<QString, int> verdes;
        for (int i = 0; i < lista.rowCount(); ++i) {
            const ListaBipagens::Bipagem& b = lista.bipagem(i);
            EXPECT_NE(b.situacao, ListaBipagens::Situacao::Aguardando) << b.codigo.toStdString();
            EXPECT_NE(b.situacao, ListaBipagens::Situacao::NaoConfirmada) << b.codigo.toStdString();
            verdes[b.codigo] += b.lancada() ? 1 : 0;
        }
        for (auto it = verdes.cbegin(); it != verdes.cend(); ++it)
            EXPECT_EQ(lancamentos(it.key()), it.value()) << it.key().toStdString();
        // The counter counts what the table holds for this window's boxes.
        EXPECT_EQ(janela->TotalPares(),
                  valor(QStringLiteral(
                            "select count(*) from PROD_ESTOQUE_MOV where PROD_MV = 'L1' and ENTSAI_MV = 'E'"))
                      .asInteger());
    }

    QString caminho;
    std::unique_ptr<EncaminhadorTcp> link;
    std::unique_ptr<TfrmLancEstProdCxUnit> janela;
};

TEST_F(StationLinkTest, APartitionDuringPostingsLeavesTheWindowLiveAndTheCodesGoInOrderWhenItEnds)
{
    TfrmLancEstProdCxUnit& j = abrirEntrada();
    bipar(j, caixa(1));
    ASSERT_EQ(j.lbMens->text(), QStringLiteral("Entrada estoque realizada com sucesso"));

    link->pausar();
    for (int i = 2; i <= 4; ++i)
        digitar(caixa(i));
    // The field took every code at once, and each waits in grey.
    EXPECT_TRUE(j.edCodBar->text().isEmpty());
    EXPECT_EQ(j.Aguardando(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(j.bipagens().bipagem(r).situacao, ListaBipagens::Situacao::Aguardando);
        EXPECT_EQ(j.bipagens().bipagem(r).resposta, QStringLiteral("Aguardando"));
    }
    const qint64 pausa = maiorPausa(4500);
    EXPECT_LT(pausa, 2000) << "the window stopped answering during the partition";
    EXPECT_TRUE(j.lbSaude->toolTip().contains(QStringLiteral("sem resposta há")))
        << j.lbSaude->toolTip().toStdString();
    EXPECT_TRUE(j.lbSaude->toolTip().contains(QStringLiteral("aguardando: 3")))
        << j.lbSaude->toolTip().toStdString();
    EXPECT_EQ(j.saude().nivel(), SaudeConexao::Nivel::Ambar);
    // Without an answer to wait for, the grey rows are on screen, not only in the list.
    listaNaTelaComoPintadaDeNovo(j);
    // A code scanned during the partition is kept in the file beside the settings.
    QFile diario(j.caminhoDiario());
    ASSERT_TRUE(diario.open(QIODevice::ReadOnly));
    EXPECT_TRUE(diario.readAll().contains(caixa(4).toLatin1()));
    diario.close();

    link->retomar();
    ASSERT_TRUE(j.AguardarFila(60000));
    for (int r = 0; r < 4; ++r)
        EXPECT_TRUE(j.bipagens().bipagem(r).lancada()) << r;
    // The answers came in scan order: the newest row is the last code.
    EXPECT_EQ(j.bipagens().bipagem(0).codigo, caixa(4));
    EXPECT_EQ(j.ceTotVol->text(), QStringLiteral("4"));
    EXPECT_TRUE(j.lbSaude->toolTip().contains(QStringLiteral("conectado"))) << j.lbSaude->toolTip().toStdString();
    EXPECT_EQ(DiarioBipagens(j.caminhoDiario()).pendentes(), QStringList());
    conferirListaComBanco();
    EXPECT_EQ(caixas.count(), 0);
}

// The window is opened while the link hangs, the program's own connection attached through
// it: the window's settings are read by the posting worker, so the window opens at once and
// takes codes, and everything is posted with the station's settings once the link is back.
TEST_F(StationLinkTest, AWindowOpenedWhileTheLinkHangsOpensAtOnceAndPostsWhenItReturns)
{
    EXPECT_EQ(Sistema()->LerParametroInteiro(QStringLiteral("GAVINET"), QStringLiteral("FILIAL_ESTOQUE")), 1);
    ASSERT_TRUE(Sistema()->connPrincipal()->connected());
    parametro(QStringLiteral("GAVINET"), QStringLiteral("ALERTA_SONORO"), QStringLiteral("S"));
    link->pausar();
    // Should the window wait for the link, the link comes back after a while and the test
    // says so, instead of hanging for good.
    std::mutex m;
    std::condition_variable cv;
    bool fim = false;
    std::atomic<bool> aberta{false}, esperou{false};
    std::thread seguranca([&] {
        std::unique_lock<std::mutex> trava(m);
        if (!cv.wait_for(trava, std::chrono::seconds(30), [&] { return fim; })) {
            esperou = !aberta;
            link->retomar();
        }
    });
    janela = std::make_unique<TfrmLancEstProdCxUnitEnt>(nullptr, TfrmPrinc::kCaminhoEntrada);
    aberta = true;
    janela->show();
    EXPECT_FALSE(esperou) << "the window waited for the link before it opened";
    EXPECT_FALSE(janela->Configurada());
    digitar(caixa(1));
    digitar(caixa(2));
    EXPECT_LT(maiorPausa(3000), 2000) << "the window stopped answering";
    EXPECT_EQ(janela->Aguardando(), 2);
    EXPECT_EQ(janela->bipagens().bipagem(0).situacao, ListaBipagens::Situacao::Aguardando);
    EXPECT_FALSE(janela->saude().conectado);
    {
        std::lock_guard<std::mutex> trava(m);
        fim = true;
    }
    cv.notify_all();
    seguranca.join();

    tons.clear();
    link->retomar();
    ASSERT_TRUE(janela->AguardarFila(60000));
    EXPECT_TRUE(janela->Configurada());
    EXPECT_EQ(janela->lancamento().Filial, 1);
    // The settings came before the first answer: its melody played.
    EXPECT_FALSE(tons.tones().empty());
    for (int r = 0; r < 2; ++r)
        EXPECT_TRUE(janela->bipagens().bipagem(r).lancada()) << janela->bipagens().bipagem(r).resposta.toStdString();
    EXPECT_EQ(valor(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV where PROD_MV = 'L1' and FILIAL_MV = 1"))
                  .asInteger(),
              2);
    conferirListaComBanco();
    EXPECT_EQ(caixas.count(), 0);
}

// The report manager over the station's link, its report list answered by the test: it
// counts the openings and the rows of the day's movements each one brought.
class ReportManagerLinkTest : public StationLinkTest
{
protected:
    void SetUp() override
    {
        StationLinkTest::SetUp();
        if (IsSkipped()) return;
        GerenciadorRelatorios::Registrar();
        m_antes = TdmFastReport::janelasPadrao();
        TdmFastReport::janelasPadrao().selecionar = [this](TdmFastReport& r) {
            ++escolhas;
            linhasVistas = r.DataSet() ? r.DataSet()->recordCount() : -1;
            return 0;
        };
        TdmFastReport::janelasPadrao().visualizar = [this](TdmFastReport&) { ++vistas; };
    }
    void TearDown() override
    {
        TdmFastReport::janelasPadrao() = m_antes;
        TfMdiChild::RegistrarJanela(QStringLiteral("TdmFastReport"), {});
        StationLinkTest::TearDown();
    }

    // The exit window open, one box posted, and the manager opened once with the link up, as
    // on a station that used it before.
    QAction* abrirComGerenciador()
    {
        TfrmLancEstProdCxUnit& j = abrirEntrada();
        bipar(j, caixa(1));
        QAction* gerenciador = nullptr;
        for (QAction* a : j.findChildren<QAction*>())
            if (a->text() == QStringLiteral("Gerenciador de Relatórios")) gerenciador = a;
        EXPECT_NE(gerenciador, nullptr);
        if (!gerenciador) return nullptr;
        gerenciador->trigger();
        EXPECT_EQ(escolhas, 1);
        EXPECT_EQ(linhasVistas, 1);
        return gerenciador;
    }

    // Opens the manager with the link hung (from the start, or from when the test's report
    // list pauses it). `passo` runs every 10 ms while the display is up (the time since it
    // showed, the display's Cancelar); the link comes back after 30 s should the opening wait
    // for it, and the test says so. The longest the window's loop stood still is kept in
    // `maiorPausa`; the display's text, last seen, in `textoExibido`.
    void abrirSemResposta(QAction* gerenciador, const std::function<void(qint64, QAbstractButton*)>& passo,
                          const QString& textoEsperado = QStringLiteral("Lendo as movimentações do dia..."),
                          bool pausarJa = true)
    {
        if (pausarJa) link->pausar();
        std::mutex m;
        std::condition_variable cv;
        bool fim = false;
        std::atomic<bool> esperou{false};
        std::thread seguranca([&] {
            std::unique_lock<std::mutex> trava(m);
            if (!cv.wait_for(trava, std::chrono::seconds(30), [&] { return fim; })) {
                esperou = true;
                link->retomar();
            }
        });
        QElapsedTimer desde, ultimo;
        QTimer relogio;
        relogio.setInterval(10);
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            maiorPausa = std::max(maiorPausa, ultimo.restart());
            auto* cancelar = janela->findChild<QAbstractButton*>(QStringLiteral("btCancelar"));
            if (!cancelar || !cancelar->isVisible()) return;
            // Reads that answer come and go first; the time counts from the one that waits.
            for (QLabel* l : janela->findChildren<QLabel*>())
                if (l->isVisible() && l->text().startsWith(QStringLiteral("Lendo")) && l->text() != textoExibido) {
                    textoExibido = l->text();
                    desde.start();
                }
            if (desde.isValid()) passo(desde.elapsed(), cancelar);
        });
        ultimo.start();
        relogio.start();
        gerenciador->trigger();
        maiorPausa = std::max(maiorPausa, ultimo.elapsed());
        relogio.stop();
        {
            std::lock_guard<std::mutex> trava(m);
            fim = true;
        }
        cv.notify_all();
        seguranca.join();
        EXPECT_FALSE(esperou) << "the manager waited for the link";
        EXPECT_EQ(textoExibido, textoEsperado);
        EXPECT_LT(maiorPausa, 2000) << "the window stopped answering while the manager waited";
        EXPECT_EQ(janela->findChild<QAbstractButton*>(QStringLiteral("btCancelar")), nullptr) << "the display stayed";
    }

    // How a read ended: "read", "cancelled", or the error's words.
    static QString desfecho(const std::function<void()>& leitura)
    {
        try {
            leitura();
            return QStringLiteral("read");
        } catch (const platform::ErroCancelado&) {
            return QStringLiteral("cancelled");
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }

    // The code of the first report of the runner's list.
    static int primeiroRelatorio(TdmFastReport& r)
    {
        return r.cdsRepForm().value(0, r.cdsRepForm().fieldIndex(QStringLiteral("CODIGO_RP"))).asInteger();
    }

    int escolhas = 0, linhasVistas = -1, vistas = 0;
    QString textoExibido;
    qint64 maiorPausa = 0;

private:
    TdmFastReport::Janelas m_antes;
};

// The report manager, opened again from the station while the link hangs: today's movements
// are read by a worker behind the progress display, so the window goes on painting and taking
// codes, and "Cancelar" ends the wait, with no report and no box. With the link back, the
// manager opens on them.
TEST_F(ReportManagerLinkTest, OverAHungLinkTheStationStaysLiveAndTheReadCanBeCancelled)
{
    QAction* gerenciador = abrirComGerenciador();
    ASSERT_NE(gerenciador, nullptr);
    bool codigoNaFila = false, codigoDigitado = false;
    abrirSemResposta(gerenciador, [&](qint64 ms, QAbstractButton* cancelar) {
        if (!codigoDigitado) {
            codigoDigitado = true;
            digitar(caixa(2));
            codigoNaFila = janela->Aguardando() == 1;
        }
        if (ms >= 3000 && cancelar->isEnabled()) cancelar->click();
    });
    EXPECT_TRUE(codigoNaFila) << "a code scanned under the display was not taken";
    EXPECT_EQ(escolhas, 1) << "a cancelled manager went on to the reports";
    EXPECT_EQ(caixas.count(), 0);

    link->retomar();
    ASSERT_TRUE(janela->AguardarFila(60000));
    conferirListaComBanco();
    gerenciador->trigger();
    EXPECT_EQ(escolhas, 2);
    EXPECT_EQ(linhasVistas, 2);
    EXPECT_EQ(caixas.count(), 0);
}

// The read cut by the link (every connection reset while it waits): the manager says what it
// was doing, with the client's words, and goes no further.
TEST_F(ReportManagerLinkTest, AReadCutByTheLinkIsToldAndGoesNoFurther)
{
    QAction* gerenciador = abrirComGerenciador();
    ASSERT_NE(gerenciador, nullptr);
    bool cortado = false;
    abrirSemResposta(gerenciador, [&](qint64 ms, QAbstractButton*) {
        if (!cortado && ms >= 500) {
            cortado = true;
            link->reiniciar();
        }
    });
    EXPECT_EQ(escolhas, 1);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.shown().front().title, QStringLiteral("Erro"));
    EXPECT_TRUE(caixas.shown().front().text.startsWith(
        QStringLiteral("Não foi possível ler as movimentações do dia no servidor.\r")))
        << caixas.shown().front().text.toStdString();
    caixas.clear();
    link->retomar();
}

// The report chosen from the list is read from the server the same way: with the link hung
// from the choice on, the display says so over the station, which goes on taking codes;
// "Cancelar" ends the run with no preview and no box, and a link cut under the read is told
// with what was being read. Either way, what the list of scans says is what the table holds.
TEST_F(ReportManagerLinkTest, TheChosenReportIsReadOverAHungLinkWithoutHoldingTheStation)
{
    QAction* gerenciador = abrirComGerenciador();
    ASSERT_NE(gerenciador, nullptr);
    EXPECT_EQ(vistas, 0);
    struct Caso
    {
        const char* nome;
        bool cortar; // the link reset under the read; else "Cancelar" after 3 s
    };
    int proximaCaixa = 2;
    for (const Caso caso : {Caso{"cancelled", false}, Caso{"cut", true}}) {
        SCOPED_TRACE(caso.nome);
        escolhas = 0;
        maiorPausa = 0;
        textoExibido.clear();
        // The first report of the list is chosen, and from then on nothing comes back.
        TdmFastReport::janelasPadrao().selecionar = [this](TdmFastReport& r) {
            if (++escolhas > 1) return 0;
            link->pausar();
            return primeiroRelatorio(r);
        };
        bool codigoDigitado = false, codigoNaFila = false, cortado = false;
        const QString codigo = caixa(proximaCaixa++);
        abrirSemResposta(
            gerenciador,
            [&](qint64 ms, QAbstractButton* cancelar) {
                if (!codigoDigitado) {
                    codigoDigitado = true;
                    digitar(codigo);
                    codigoNaFila = janela->Aguardando() == 1;
                }
                if (caso.cortar && !cortado && ms >= 500) {
                    cortado = true;
                    link->reiniciar();
                }
                if (!caso.cortar && ms >= 3000 && cancelar->isEnabled()) cancelar->click();
            },
            QStringLiteral("Lendo o relatório..."), false);
        EXPECT_TRUE(codigoNaFila) << "a code scanned under the display was not taken";
        EXPECT_EQ(escolhas, 1) << "the run went back to the list";
        EXPECT_EQ(vistas, 0) << "a report not read was shown";
        if (caso.cortar) {
            ASSERT_EQ(caixas.count(), 1);
            EXPECT_EQ(caixas.shown().front().title, QStringLiteral("Erro"));
            EXPECT_TRUE(caixas.shown().front().text.startsWith(QStringLiteral("Não foi possível ler o relatório no servidor.\r")))
                << caixas.shown().front().text.toStdString();
            caixas.clear();
        } else {
            EXPECT_EQ(caixas.count(), 0);
        }
        link->retomar();
        ASSERT_TRUE(janela->AguardarFila(60000));
        conferirListaComBanco();
    }

    // With the link up the same report is read and shown.
    escolhas = 0;
    TdmFastReport::janelasPadrao().selecionar = [this](TdmFastReport& r) {
        if (++escolhas > 1) return 0;
        return primeiroRelatorio(r);
    };
    gerenciador->trigger();
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(escolhas, 2);
    EXPECT_EQ(caixas.count(), 0);
}

// The report runner reads the company's report settings as it is made; over a server that is
// a read like the others, behind the display over its owner: with the link hung the station
// takes the code scanned meanwhile, and "Cancelar" ends the making of the runner as cancelled.
TEST_F(ReportManagerLinkTest, TheRunnersSettingsAreReadWithoutHoldingTheStation)
{
    ASSERT_NE(abrirComGerenciador(), nullptr);
    link->pausar();
    QString resultado, texto;
    bool codigoNaFila = false;
    QTimer relogio;
    relogio.setInterval(10);
    QElapsedTimer desde;
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        auto* cancelar = janela->findChild<QAbstractButton*>(QStringLiteral("btCancelar"));
        if (!cancelar || !cancelar->isVisible()) return;
        if (!desde.isValid()) {
            desde.start();
            for (QLabel* l : janela->findChildren<QLabel*>())
                if (l->isVisible() && l->text().startsWith(QStringLiteral("Lendo"))) texto = l->text();
            digitar(caixa(2));
            codigoNaFila = janela->Aguardando() == 1;
        }
        if (desde.elapsed() >= 1000 && cancelar->isEnabled()) cancelar->click();
    });
    relogio.start();
    resultado = desfecho([&] { TdmFastReport r(janela.get()); });
    relogio.stop();
    EXPECT_EQ(texto, QStringLiteral("Lendo as configurações dos relatórios..."));
    EXPECT_TRUE(codigoNaFila) << "a code scanned under the display was not taken";
    EXPECT_EQ(resultado, QStringLiteral("cancelled"));
    EXPECT_EQ(caixas.count(), 0);
    link->retomar();
    ASSERT_TRUE(janela->AguardarFila(60000));
    conferirListaComBanco();
    // With the link up the settings are those of the table.
    sql(QStringLiteral("update or insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('CONFIG_RELATORIOS', "
                       "'NOME_EMPRESA', 'Calçados Link') matching (GRUPO_PA, PARAM_PA)"));
    TdmFastReport r(janela.get());
    EXPECT_EQ(r.NomeEmpresa, QStringLiteral("Calçados Link"));
}

// A read asked from a modal report window above the station (a preview printing or sorting
// again) shows its display over that window, where its "Cancelar" can be reached; cancelled,
// the read says so to its caller.
TEST_F(ReportManagerLinkTest, AReadFromAModalReportWindowIsCancelledFromThatWindow)
{
    QAction* gerenciador = abrirComGerenciador();
    ASSERT_NE(gerenciador, nullptr);
    escolhas = 0;
    int codigo = 0;
    TdmFastReport::janelasPadrao().selecionar = [&](TdmFastReport& r) {
        if (++escolhas > 1) return 0;
        codigo = primeiroRelatorio(r);
        return codigo;
    };
    QString resultado;
    bool sobreAPrevia = false;
    TdmFastReport::janelasPadrao().visualizar = [&](TdmFastReport& r) {
        ++vistas;
        QDialog previa(janela.get());
        QTimer clique;
        clique.setInterval(10);
        QObject::connect(&clique, &QTimer::timeout, [&] {
            auto* cancelar = previa.findChild<QAbstractButton*>(QStringLiteral("btCancelar"));
            if (cancelar && cancelar->isVisible() && cancelar->isEnabled()) {
                sobreAPrevia = true;
                cancelar->click();
            }
        });
        QTimer::singleShot(0, &previa, [&] {
            link->pausar();
            clique.start();
            relatorio::MotorRelatorio modelo;
            resultado = desfecho([&] { r.CarregarRelatorio(modelo, codigo, QString()); });
            clique.stop();
            // Back for the list that follows the preview.
            link->retomar();
            previa.accept();
        });
        previa.exec();
    };
    gerenciador->trigger();
    EXPECT_EQ(vistas, 1);
    EXPECT_TRUE(sobreAPrevia) << "the display was not over the modal window";
    EXPECT_EQ(resultado, QStringLiteral("cancelled"));
    EXPECT_EQ(escolhas, 2);
    EXPECT_EQ(caixas.count(), 0);
}

// Over a server the settings are read once the window is open. When the server refuses
// them (the settings table cannot be read, or the settings name a database file the server
// does not have), the window closes with the same messages as on a local file, with the
// server's words, and the code scanned meanwhile is not posted but kept in the file for the
// next opening. (A link that fails is waited for instead.)
class StationSettingsTest : public StationLinkTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StationSettingsTest, RefusedByTheServerTheyCloseTheWindowAndKeepTheCodeScanned)
{
    const bool arquivoInexistente = GetParam();
    if (arquivoInexistente) {
        TSistema::DestruirInstancia();
        escreverIni(QStringLiteral("Parametros.ini"),
                    QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n[Paths]\n"
                                   "DB=127.0.0.1/%1:%2.NAOEXISTE\n")
                        .arg(link->porta())
                        .arg(caminho));
        Sistema()->CriarConexoes();
        Sistema()->ConfigurarConexoes();
    } else {
        sql(QStringLiteral("drop table PARAM"));
    }
    janela = std::make_unique<TfrmLancEstProdCxUnitEnt>(nullptr, TfrmPrinc::kCaminhoEntrada);
    janela->show();
    digitar(caixa(3));
    ASSERT_TRUE(QTest::qWaitFor([this] { return janela->CriacaoFalhou(); }, 60000));
    EXPECT_FALSE(janela->isVisible());
    ASSERT_EQ(caixas.count(), 2);
    const QString prefixo = QStringLiteral("Erro ao abrir a tabela PARAM\rVerifique a Conexão com o Banco de Dados.\r");
    EXPECT_TRUE(caixas.shown()[0].text.startsWith(prefixo)) << caixas.shown()[0].text.toStdString();
    EXPECT_GT(caixas.shown()[0].text.size(), prefixo.size()) << "without the server's words";
    EXPECT_EQ(caixas.last().text, QStringLiteral("Ocorreu um erro ao carregar os parâmetros."));
    EXPECT_EQ(DiarioBipagens(janela->caminhoDiario()).pendentes(), QStringList{caixa(3)});
    EXPECT_EQ(lancamentos(caixa(3)), 0);
    EXPECT_EQ(janela->bipagens().bipagem(0).resposta, QStringLiteral("Não lançado; guardado para a próxima abertura"));
}

INSTANTIATE_TEST_SUITE_P(Recusas, StationSettingsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "MissingDatabaseFile" : "UnreadableSettingsTable");
                         });

// The refusal's boxes come while the window is open, perhaps in the middle of a run of scans:
// the scanner's Enter does not close them unread, and a code it types while they are up is
// kept with the codes waiting, for the next opening.
TEST_F(StationLinkTest, ACodeScannedWhileARefusalIsShownIsKeptAndTheBoxWaitsForTheOperator)
{
    sql(QStringLiteral("drop table PARAM"));
    WidgetMessageBoxes reais;
    MessageBoxes::setCurrent(&reais);
    janela = std::make_unique<TfrmLancEstProdCxUnitEnt>(nullptr, TfrmPrinc::kCaminhoEntrada);
    janela->show();
    QApplication::setActiveWindow(janela.get());
    digitar(caixa(3));

    QStringList textos;
    bool caixaFicou = false;
    QTimer espera;
    espera.setInterval(20);
    QObject::connect(&espera, &QTimer::timeout, [&] {
        QWidget* caixa = QApplication::activeModalWidget();
        if (!caixa)
            return;
        auto* mensagem = qobject_cast<QMessageBox*>(caixa);
        textos << (mensagem ? mensagem->text() : QString());
        if (textos.size() == 1) {
            // The scanner types the next box, Enter included, into the box, which has the focus.
            QTest::keyClicks(caixa, StationLinkTest::caixa(4));
            QTest::keyClick(caixa, Qt::Key_Return);
            caixaFicou = caixa->isVisible();
        }
        // Then the operator clicks the button.
        auto* botao = caixa->findChild<QAbstractButton*>();
        if (botao)
            QTest::mouseClick(botao, Qt::LeftButton);
    });
    espera.start();
    const bool fechou = QTest::qWaitFor([this] { return janela->CriacaoFalhou(); }, 60000);
    espera.stop();
    MessageBoxes::setCurrent(&caixas);
    ASSERT_TRUE(fechou);
    EXPECT_TRUE(caixaFicou) << "the scanner's Enter closed the box";
    ASSERT_EQ(textos.size(), 2);
    EXPECT_TRUE(textos[0].contains(QStringLiteral("Erro ao abrir a tabela PARAM"))) << textos[0].toStdString();
    EXPECT_EQ(textos[1], QStringLiteral("Ocorreu um erro ao carregar os parâmetros."));
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(DiarioBipagens(janela->caminhoDiario()).pendentes(), (QStringList{caixa(3), caixa(4)}));
    EXPECT_EQ(lancamentos(caixa(4)), 0);
}

// A window closed before its settings came is not kept when the server then refuses them:
// the next opening makes a new window, which reads them again and posts.
TEST_F(StationLinkTest, AWindowClosedBeforeItsSettingsWereRefusedIsMadeAgainAtTheNextOpening)
{
    link->pausar();
    TfrmPrinc p;
    p.show();
    quandoModalAbrir([](TfrmLancEstProdCxUnit&) {});
    p.acaoEntrada()->trigger();
    QPointer<TfrmLancEstProdCxUnitEnt> primeira = p.frmEntrada();
    ASSERT_TRUE(primeira);
    EXPECT_FALSE(primeira->isVisible());

    sql(QStringLiteral("drop table PARAM"));
    link->retomar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return primeira && primeira->CriacaoFalhou(); }, 60000));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Ocorreu um erro ao carregar os parâmetros."));

    sql(QStringLiteral("create table PARAM (GRUPO_PA varchar(40) not null, PARAM_PA varchar(40) not null,"
                       " VALOR_PA varchar(1000), constraint PK_PARAM primary key (GRUPO_PA, PARAM_PA))"));
    sql(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('GAVINET', 'FILIAL_ESTOQUE', '1')"));
    bool configurada = false;
    int filial = -1;
    QString resposta;
    quandoModalAbrir([&](TfrmLancEstProdCxUnit& j) {
        configurada = QTest::qWaitFor([&j] { return j.Configurada(); }, 30000);
        if (!configurada)
            return; // a window that cannot post: nothing scanned, so it closes without asking
        filial = j.lancamento().Filial;
        bipar(j, caixa(5));
        resposta = j.lbMens->text();
    });
    p.acaoEntrada()->trigger();
    EXPECT_FALSE(primeira) << "the window whose settings were refused was opened again";
    EXPECT_TRUE(configurada);
    EXPECT_EQ(filial, 1);
    EXPECT_EQ(resposta, QStringLiteral("Entrada estoque realizada com sucesso"));
    EXPECT_EQ(lancamentos(caixa(5)), 1);
}

// The commit reached the server, its answer did not: the row turns amber, and green once the
// station has read the movement back after reconnecting; the counter counts it, a rescan
// does not post it again.
TEST_F(StationLinkTest, ACommitWhoseAnswerIsLostIsConfirmedAfterReconnecting)
{
    TfrmLancEstProdCxUnit& j = abrirEntrada();
    std::atomic<bool> uma{true};
    j.posto()->setAntesDeConfirmar([this, &uma] {
        if (uma.exchange(false)) {
            link->cortarAposProximoEnvio();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    digitar(caixa(5));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return j.bipagens().bipagem(0).situacao == ListaBipagens::Situacao::NaoConfirmada; }, 30000));
    EXPECT_EQ(j.ceTotVol->text(), QStringLiteral("0"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return j.bipagens().bipagem(0).situacao != ListaBipagens::Situacao::NaoConfirmada; }, 60000));
    EXPECT_EQ(j.bipagens().bipagem(0).resposta, QStringLiteral("Lançado; confirmado após reconexão"));
    EXPECT_TRUE(j.bipagens().bipagem(0).lancada());
    EXPECT_EQ(j.ceTotVol->text(), QStringLiteral("1"));
    EXPECT_EQ(lancamentos(caixa(5)), 1);

    bipar(j, caixa(5));
    EXPECT_EQ(j.lbMens->text(), QStringLiteral("Código já inserido no estoque"));
    EXPECT_EQ(j.ceTotVol->text(), QStringLiteral("1"));
    conferirListaComBanco();
}

// The link is cut before the commit got through: the server rolls the posting back, and the
// row says it was not posted once the station could ask.
TEST_F(StationLinkTest, ACommitCutBeforeItArrivesIsToldAsNotPosted)
{
    TfrmLancEstProdCxUnit& j = abrirEntrada();
    std::atomic<bool> uma{true};
    std::thread corte;
    j.posto()->setAntesDeConfirmar([this, &uma, &corte] {
        if (uma.exchange(false)) {
            link->pausar();
            corte = std::thread([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                link->reiniciar();
                link->retomar();
            });
        }
    });
    digitar(caixa(6));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto s = j.bipagens().bipagem(0).situacao;
            return s != ListaBipagens::Situacao::Aguardando && s != ListaBipagens::Situacao::NaoConfirmada;
        },
        60000));
    corte.join();
    EXPECT_EQ(j.bipagens().bipagem(0).resposta, QStringLiteral("Não lançado; bipe novamente"));
    EXPECT_FALSE(j.bipagens().bipagem(0).lancada());
    EXPECT_EQ(lancamentos(caixa(6)), 0);
    EXPECT_EQ(j.ceTotVol->text(), QStringLiteral("0"));

    // Scanned again, it posts.
    bipar(j, caixa(6));
    EXPECT_EQ(j.lbMens->text(), QStringLiteral("Entrada estoque realizada com sucesso"));
    conferirListaComBanco();
}

// A reset between postings: the lost connection is told once, the codes wait, and they go in
// order once the station has reconnected.
TEST_F(StationLinkTest, AResetBetweenPostingsIsToldOnceAndTheQueueResumes)
{
    TfrmLancEstProdCxUnit& j = abrirEntrada();
    bipar(j, caixa(7));
    link->pausar();
    digitar(caixa(8));
    digitar(caixa(9));
    maiorPausa(300);
    link->reiniciar();
    link->retomar();
    ASSERT_TRUE(j.AguardarFila(60000));
    EXPECT_EQ(caixas.count(), 0) << "a lost connection is not one error box per code";
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(j.bipagens().bipagem(r).lancada())
            << r << ": " << j.bipagens().bipagem(r).resposta.toStdString();
    EXPECT_EQ(j.ceTotVol->text(), QStringLiteral("3"));
    conferirListaComBanco();
}

// Two stations on one box while the first one's link hangs with its posting not committed:
// the other is refused with the busy message, and the first posts once the link is back.
TEST_F(StationLinkTest, TwoStationsOnOneBoxWhileOneIsPartitionedAreBothToldTruly)
{
    TfrmLancEstProdCxUnit& j = abrirEntrada();
    std::atomic<bool> uma{true};
    j.posto()->setAntesDeConfirmar([this, &uma] {
        if (uma.exchange(false)) link->pausar();
    });
    digitar(caixa(10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.posto()->esperaAtualMs() > 500; }, 20000));

    auto conexaoB = banco->connect();
    LancamentoCaixaUnitaria b(SentidoLancamento::Entrada);
    b.Filial = 1;
    b.Preparar(conexaoB.get());
    b.EsperaBloqueio = 2;
    const ResultadoBipagem rb = b.LancarBipagem(caixa(10));
    EXPECT_EQ(rb.tipo, ResultadoBipagem::Tipo::Bloqueado);
    EXPECT_EQ(rb.mensagem, LancamentoCaixaUnitaria::kMensagemBloqueio);

    link->retomar();
    ASSERT_TRUE(j.AguardarFila(60000));
    EXPECT_EQ(j.bipagens().bipagem(0).resposta, QStringLiteral("Entrada estoque realizada com sucesso"));
    EXPECT_EQ(lancamentos(caixa(10)), 1);
    conferirListaComBanco();
}

// Station A holds the stock key that has no balance row yet; B's entry of another box of the
// key waits once for the lock time-out and is refused, not retried while A still holds it.
TEST_F(StationLinkTest, ALockWaitOnTheBalanceRowIsRefusedNotRetried)
{
    auto conexaoA = banco->connect();
    auto conexaoB = banco->connect();
    LancamentoCaixaUnitaria a(SentidoLancamento::Entrada), b(SentidoLancamento::Entrada);
    for (LancamentoCaixaUnitaria* l : {&a, &b}) {
        l->Filial = 1;
        l->EsperaBloqueio = 1;
    }
    a.Preparar(conexaoA.get());
    b.Preparar(conexaoB.get());
    std::atomic<bool> segurando{false};
    // A commits after three seconds: a retried wait would then find the row free and post.
    a.antesDeConfirmar = [&segurando] {
        segurando = true;
        std::this_thread::sleep_for(std::chrono::seconds(3));
    };
    ResultadoBipagem ra;
    std::thread ta([&] { ra = a.LancarBipagem(caixa(11)); });
    while (!segurando)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::optional<CaixaUnitaria> mostrada;
    b.aoLocalizarCaixa = [&mostrada](const CaixaUnitaria& c) { mostrada = c; };
    const ResultadoBipagem rb = b.LancarBipagem(caixa(12));
    ta.join();
    EXPECT_TRUE(ra.sucesso());
    EXPECT_EQ(rb.tipo, ResultadoBipagem::Tipo::Bloqueado) << rb.mensagem.toStdString();
    ASSERT_TRUE(mostrada.has_value()) << "the refused box is not shown";
    EXPECT_EQ(mostrada->produto, QStringLiteral("L1"));
    EXPECT_EQ(lancamentos(caixa(11)), 1);
    EXPECT_EQ(lancamentos(caixa(12)), 0);
}

// Linked exits: an entry row held by another program past the wait is the busy refusal, not
// a raw database error.
TEST_F(StationLinkTest, ALinkedExitWhoseEntryRowIsHeldIsRefusedAsBusy)
{
    sql(QStringLiteral(
        "insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV,"
        " MARCA_MV, FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV) values (0, 'BIPENTRA',"
        " current_timestamp, 'E', 'L1', '01', '01', 1, '40', '**', 2, 2)"));
    auto outro = banco->connect();
    outro->startTransaction({1, db::IsolationLevel::ReadCommitted, 0});
    db::Query segura;
    segura.setConnection(outro.get());
    segura.setSql(QStringLiteral(
        "update PROD_ESTOQUE_MOV set OBS_MV = 'em uso' where PROD_MV = 'L1' and ENTSAI_MV = 'E'"));
    segura.execSql();

    auto conexao = banco->connect();
    LancamentoCaixaUnitaria s(SentidoLancamento::Saida);
    s.Filial = 1;
    s.ProdEstoqueMov = true;
    s.PermitirNegativo = true;
    s.EsperaBloqueio = 1;
    s.Preparar(conexao.get());
    const ResultadoBipagem r = s.LancarBipagem(caixa(1));
    outro->rollback({1, db::IsolationLevel::ReadCommitted, 0});
    EXPECT_EQ(r.tipo, ResultadoBipagem::Tipo::Bloqueado) << r.mensagem.toStdString();
    EXPECT_EQ(valor(QStringLiteral(
                        "select count(*) from PROD_ESTOQUE_MOV where PROD_MV = 'L1' and ENTSAI_MV = 'S'"))
                  .asInteger(),
              0);
}

// The answer to a call is lost for good: the server answered (or restarted) while the link
// was down and nothing will ever come back on that connection, though the server is there
// again. The client would wait forever; the station asks the server about its attachment,
// cuts the call, reconnects and settles the code, and the queue behind it goes on. Lost at
// the commit, the posting is confirmed; lost at the posting's statement, the server rolls
// the attachment back when the station ends it there, and the code is posted again.
TEST_F(StationLinkTest, AnAnswerLostForGoodIsCutAndTheCodeSettledOnceTheServerCanBeAsked)
{
    struct Caso
    {
        const char* nome;
        bool noCommit;
        int caixa;
        QString resposta;
    };
    const Caso casos[] = {
        {"at the commit", true, 2, ListaBipagens::kConfirmadoAposReconexao},
        {"at the statement", false, 4, QStringLiteral("Entrada estoque realizada com sucesso")},
    };
    TfrmLancEstProdCxUnit& j = abrirEntrada();
    bipar(j, caixa(1));
    int total = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::atomic<bool> uma{c.noCommit};
        j.posto()->setAntesDeConfirmar([this, &uma] {
            if (uma.exchange(false)) link->silenciarAposProximoEnvio();
        });
        if (!c.noCommit)
            link->silenciarAposProximoEnvio();
        digitar(caixa(c.caixa));
        digitar(caixa(c.caixa + 1));
        // Told as not confirmed while nothing comes.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return j.bipagens().bipagem(1).situacao == ListaBipagens::Situacao::NaoConfirmada; }, 20000));
        EXPECT_EQ(j.Aguardando(), 2);
        ASSERT_TRUE(j.AguardarFila(60000)) << "the station is still waiting for an answer that will never come";
        j.posto()->setAntesDeConfirmar({});
        EXPECT_EQ(j.bipagens().bipagem(1).resposta, c.resposta);
        EXPECT_TRUE(j.bipagens().bipagem(0).lancada()) << j.bipagens().bipagem(0).resposta.toStdString();
        total += 2;
        EXPECT_EQ(j.ceTotVol->text(), QString::number(total));
        EXPECT_EQ(caixas.count(), 0);
    }
    conferirListaComBanco();
}

// A posting the server is still running is not a lost answer: another connection holds the
// stock row for longer than the station's watch waits before asking, and the posting ends
// as the lock wait's refusal, on the same attachment, without a reconnection.
TEST_F(StationLinkTest, ALongLockWaitIsLeftToTheServerNotCut)
{
    TfrmLancEstProdCxUnit& j = abrirEntrada();
    bipar(j, caixa(1));
    auto outro = banco->connect();
    outro->startTransaction({1, db::IsolationLevel::ReadCommitted, 0});
    db::Query segura;
    segura.setConnection(outro.get());
    segura.setSql(QStringLiteral("update PROD_ESTOQUE set QTDE_ES = QTDE_ES where PROD_ES = 'L1' and NUMERACAO_ES = '40'"));
    segura.execSql();
    j.lancamento().EsperaBloqueio = 16;
    bool reconectou = false;
    QObject::connect(j.posto(), &PostoLancamento::estadoMudou,
                     [&reconectou](PostoLancamento::Estado e, int, const QString&) {
                         reconectou = reconectou || e == PostoLancamento::Estado::Reconectando;
                     });
    QElapsedTimer relogio;
    relogio.start();
    digitar(caixa(2));
    ASSERT_TRUE(j.AguardarFila(60000));
    // Past the watch's first look and its second.
    EXPECT_GE(relogio.elapsed(), 15000);
    outro->rollback({1, db::IsolationLevel::ReadCommitted, 0});
    EXPECT_EQ(j.bipagens().bipagem(0).resposta, LancamentoCaixaUnitaria::kMensagemBloqueio);
    EXPECT_FALSE(reconectou);
    EXPECT_EQ(lancamentos(caixa(2)), 0);
    bipar(j, caixa(2));
    EXPECT_TRUE(j.bipagens().bipagem(0).lancada());
    conferirListaComBanco();
}

// A run of scans with the link failing at random moments, in every way the forwarder can
// fail it: hangs of different lengths, resets, late answers, an answer lost after the commit
// went out, and the same at the very moment of a commit. However the faults fall, once the
// link is back every row is settled and the list, the counter and the table agree. Each
// seed is one run; the timing differs from run to run, so a repeated run is another one.
class StationFaultRunTest : public StationLinkTest, public ::testing::WithParamInterface<unsigned>
{
};

TEST_P(StationFaultRunTest, WhereverTheFaultsFallTheListAndTheTableAgree)
{
    for (int i = 13; i <= 30; ++i)
        sql(QStringLiteral("insert into CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, TAM_CX, MARCA_CX) "
                           "values (%1, 'L1', '01', '40', 'PASSO FIRME')")
                .arg(8100000 + i));
    TfrmLancEstProdCxUnit& j = abrirEntrada();
    std::mt19937 sorte(GetParam());
    const auto ate = [&sorte](int n) { return static_cast<int>(sorte() % static_cast<unsigned>(n)); };

    // What happens at the moment of a commit is decided here, one entry per posting, so the
    // worker's thread only reads it.
    std::vector<int> noCommit(64);
    for (int& c : noCommit)
        c = ate(10); // 0: the answer is lost; 1: the link hangs, then is reset; else nothing
    std::atomic<size_t> commits{0};
    std::thread reinicio;
    j.posto()->setAntesDeConfirmar([&, this] {
        const size_t n = commits++;
        if (n >= noCommit.size())
            return;
        if (noCommit[n] == 0) {
            link->cortarAposProximoEnvio();
        } else if (noCommit[n] == 1 && !reinicio.joinable()) {
            link->pausar();
            reinicio = std::thread([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                link->reiniciar();
                link->retomar();
            });
        }
    });

    // As many scans as the list shows, so every answer can be compared at the end; new
    // boxes and boxes scanned again.
    int proxima = 1;
    const auto outra = [&] { return caixa(proxima <= 30 && ate(5) > 0 ? proxima++ : 1 + ate(proxima)); };
    for (int bipados = 0; bipados < ListaBipagens::kMaximo;) {
        switch (ate(10)) {
        case 0:
        case 1:
        case 2:
        case 3:
            digitar(outra());
            ++bipados;
            break;
        case 4: // a hang, sometimes ended by a reset, codes scanned during it
            link->pausar();
            maiorPausa(100 + ate(2500));
            if (ate(2) == 0) {
                digitar(outra());
                ++bipados;
            }
            maiorPausa(ate(500));
            if (ate(3) == 0)
                link->reiniciar();
            link->retomar();
            break;
        case 5:
            link->reiniciar();
            break;
        case 6:
            link->cortarAposProximoEnvio();
            break;
        case 7:
            link->atrasar(ate(2) == 0 ? 0 : 20 + ate(400));
            break;
        default:
            maiorPausa(ate(600));
            break;
        }
    }
    link->atrasar(0);
    link->retomar();
    // Settled: no code waiting, no row left amber.
    const auto assentada = [&] {
        if (j.Aguardando() > 0)
            return false;
        for (int r = 0; r < j.bipagens().rowCount(); ++r)
            if (j.bipagens().bipagem(r).situacao == ListaBipagens::Situacao::NaoConfirmada)
                return false;
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(assentada, 180000)) << "codes waiting: " << j.Aguardando();
    j.posto()->setAntesDeConfirmar({});
    if (reinicio.joinable())
        reinicio.join();
    // A lost connection is told on the health line and in the rows, never as error boxes.
    EXPECT_EQ(caixas.count(), 0);
    conferirListaComBanco();
    EXPECT_EQ(DiarioBipagens(j.caminhoDiario()).pendentes(), QStringList());
    if (HasFailure())
        for (int r = 0; r < j.bipagens().rowCount(); ++r)
            ADD_FAILURE() << "row " << r << ": " << j.bipagens().bipagem(r).codigo.toStdString() << " "
                          << j.bipagens().bipagem(r).resposta.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sementes, StationFaultRunTest, ::testing::Values(1u, 2u, 3u));

// The test server's process is killed and started again between scans: the codes scanned
// meanwhile wait, the health line counts the attempts, and they post once it is back.
class ServerFaultStationTest : public StationLinkTest
{
};

TEST_F(ServerFaultStationTest, CodesScannedWhileTheServerIsDownPostWhenItReturns)
{
    const QString controle = qEnvironmentVariable("GAVINET_TEST_SERVER_CTL");
    if (controle.isEmpty())
        GTEST_SKIP()
            << "the test server was not started by scripts/test-server.sh (GAVINET_TEST_SERVER_CTL not set)";
    TfrmLancEstProdCxUnit& j = abrirEntrada();
    bipar(j, caixa(1));
    consulta.reset();
    ASSERT_EQ(QProcess::execute(controle, {QStringLiteral("kill")}), 0);
    digitar(caixa(2));
    digitar(caixa(3));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return j.lbSaude->toolTip().contains(QStringLiteral("reconectando, tentativa")); }, 30000))
        << j.lbSaude->toolTip().toStdString();
    EXPECT_EQ(j.saude().nivel(), SaudeConexao::Nivel::Vermelho);
    EXPECT_TRUE(j.lbMens->text().startsWith(QStringLiteral("Sem conexão com o servidor")))
        << j.lbMens->text().toStdString();
    ASSERT_EQ(QProcess::execute(controle, {QStringLiteral("start")}), 0);
    ASSERT_TRUE(j.AguardarFila(90000));
    EXPECT_EQ(caixas.count(), 0);
    consulta = banco->connect();
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(j.bipagens().bipagem(r).lancada())
            << r << ": " << j.bipagens().bipagem(r).resposta.toStdString();
    conferirListaComBanco();
}

} // namespace
