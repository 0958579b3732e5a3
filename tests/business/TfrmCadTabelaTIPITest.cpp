/*
 * Drives the TIPI/NCM window through its widgets in its two modes: hosted in an MDI main window
 * for maintenance, or shown alone to pick a code. A local HTTP server, whose address the fixture
 * writes into the update settings, serves the refresh files and a paged list, in chunks and with
 * delays, so tests can act while a download, import or list runs. Modal boxes are driven by
 * single-shot timers queued before the click that opens them, and NoMeioDoTrabalho runs an action
 * from inside the work's own event processing. Message boxes are recorded in m_boxes and answered
 * from its queue. Closing and cancelling tests then check that files, rows, audit rows and the
 * window end up as expected.
 */
#include "TabelaTipiFixture.h"

#include "business/ModeloTabelaTIPI.h"
#include "business/ProgressoTabela.h"
#include "business/TfrmCadTabelaTIPI.h"
#include "business/PainelNovoNCM.h"
#include "controls/TWQPanelForm.h"
#include "controls/TWQButton.h"
#include "framework/TWQConfigPesq.h"
#include "lookup/ClassesJanela.h"
#include "lookup/TWQComboEditPesq.h"
#include "support/ServidorHttpRotas.h"
#include <QLabel>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonArray>
#include "platform/TrabalhoSegundoPlano.h"
#include "controls/TPanelDraw.h"
#include "controls/TProgresso.h"
#include "db/Query.h"
#include <QProgressBar>
#include "controls/ProgressoTrabalho.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <QApplication>

using testing_support::ServidorHttpRotas;

namespace {

// Adds a shown main window with an MDI area, set as the system's main form, and a local server
// whose address becomes the update folder URL.
class CadTabelaTipiTest : public TabelaTipiFixture
{
protected:
    QString iniExtra() const override
    {
        // The URL ends in /dw/, so each refresh file is asked for as /dw/<name>, the paths the
        // tests define on the server.
        return QStringLiteral("[Atualizacao]\nUrlServidor=%1/dw/\n").arg(servidor.endereco());
    }
    void SetUp() override
    {
        TabelaTipiFixture::SetUp();
        principal.setCentralWidget(area = new QMdiArea(&principal));
        principal.resize(1000, 700);
        principal.show();
        Sistema()->setFormPrincipal(&principal);
    }
    void TearDown() override
    {
        // janela is a QPointer, so this does nothing when the window has already freed itself. It
        // runs before the main form is unset.
        delete janela.data();
        Sistema()->setFormPrincipal(nullptr);
        TabelaTipiFixture::TearDown();
    }

    // Hosted in the main window: maintenance. Alone: picking a code.
    TfrmCadTabelaTIPI* abrir(bool hospedada)
    {
        // The window has no parent; in the hosted case MostrarComoFilha places it in the main
        // window's MDI area, which is where subJanela finds its frame.
        janela = new TfrmCadTabelaTIPI(nullptr);
        if (hospedada)
            janela->MostrarComoFilha();
        else
            janela->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(janela));
        return janela;
    }
    static void duploClique(QTableView* grade, int linha)
    {
        // A single click first makes the row current; the double click then lands on the centre of
        // its first cell.
        const QRect r = grade->visualRect(grade->model()->index(linha, 0));
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, r.center());
    }
    // "Inserir" shows "Novo NCM" modally: the action runs on the open box, which is closed
    // afterwards if the action left it open. Whether the box was still open after the action.
    static bool comNovoNCM(TfrmCadTabelaTIPI* j, const std::function<void(PainelNovoNCM*)>& acao)
    {
        bool exibido = false;
        bool abertoDepois = false;
        // The timer is queued before the click. Because the box is modal, the click returns only
        // after the box closes, so the timer fires inside the box's own event loop. With the form
        // as context, the call is dropped if the form is gone.
        QTimer::singleShot(0, j->pfNovo->Form(), [&] {
            QDialog* form = j->pfNovo->Form();
            // Being visible is not enough; the box must also be the active modal widget.
            exibido = form->isVisible() && QApplication::activeModalWidget() == form;
            if (exibido)
                acao(j->pfNovo_Panel);
            abertoDepois = form->isVisible();
            if (abertoDepois)
                form->close();
        });
        QTest::mouseClick(j->btInserir, Qt::LeftButton);
        EXPECT_TRUE(exibido);
        // Once the click returns, the box must be closed whatever the action did.
        EXPECT_FALSE(j->pfNovo->Form()->isVisible());
        return abertoDepois;
    }
    static QStringList codigos(const ModeloTabelaTIPI* m)
    {
        QStringList r;
        for (int i = 0; i < m->rowCount(); ++i)
            r.append(m->Valor(i, QStringLiteral("CODIGO_TT")));
        return r;
    }
    static bool esperarAte(const std::function<bool()>& condicao, int ms = 20000)
    {
        QDeadlineTimer prazo(ms);
        // Processes events for up to 20 ms per pass until the condition holds or the deadline
        // passes. It then checks once more, so a condition met at the deadline still counts.
        while (!condicao() && !prazo.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Outside an event loop, objects freed later are freed only when asked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return condicao();
    }

    ServidorHttpRotas servidor;
    QMainWindow principal;
    QMdiArea* area = nullptr;
    // Tracks the window from abrir and turns null once the window is deleted, which the closing
    // tests wait for.
    QPointer<TfrmCadTabelaTIPI> janela;
};

TEST_F(CadTabelaTipiTest, SelectionModeFindsAnItemByCodeAndDescriptionAndPicksIt)
{
    TfrmCadTabelaTIPI* j = abrir(false);
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Tabela TIPI - NCM"));
    EXPECT_TRUE(j->ModoSelecao());
    EXPECT_TRUE(j->btSelec->isVisible());
    EXPECT_FALSE(j->btSelec->isEnabled());
    EXPECT_FALSE(j->btAtualizar->isVisible());
    EXPECT_FALSE(j->btInserir->isVisible());
    // All three stored sections are listed before any filter.
    EXPECT_EQ(codigos(j->modeloSecao()), (QStringList{"6402", "6403", "6404"}));

    // The filter matches section descriptions, and only 6402's contains "outros".
    QTest::keyClicks(j->edFiltro, QStringLiteral("outros"));
    EXPECT_EQ(codigos(j->modeloSecao()), QStringList{"6402"});
    // Typing a code drops the filter and goes to the first section it begins.
    QTest::keyClicks(j->edCod, QStringLiteral("640"));
    EXPECT_TRUE(j->edFiltro->text().isEmpty());
    EXPECT_EQ(codigos(j->modeloSecao()).size(), 3);
    // The fourth character makes the code 6403, which becomes the current section and fills the
    // description box.
    QTest::keyClick(j->edCod, Qt::Key_3);
    EXPECT_EQ(j->modeloSecao()->Valor(j->dbgSecao->currentIndex().row(), QStringLiteral("CODIGO_TT")),
              QStringLiteral("6403"));
    EXPECT_TRUE(j->mmDescSecao->toPlainText().endsWith(QStringLiteral("parte superior de couro natural")));

    QTest::mouseClick(j->btAbrir, Qt::LeftButton);
    EXPECT_EQ(j->pgPrinc->currentIndex(), 1);
    EXPECT_EQ(j->edCodSecao->text(), QStringLiteral("6403"));
    EXPECT_TRUE(j->btSelec->isEnabled());
    EXPECT_FALSE(j->btInserir->isVisible());
    // Column 3 is the rate column, hidden in pick mode.
    EXPECT_TRUE(j->dbgTabTipi->isColumnHidden(3));
    EXPECT_EQ(codigos(j->modeloItens()), (QStringList{"64035900", "64039190"}));
    QTest::keyClicks(j->edFiltroTabTipi, QStringLiteral("TORNOZELO"));
    ASSERT_EQ(codigos(j->modeloItens()), QStringList{"64039190"});

    // Double-clicking the only filtered row picks it, accepts the dialog and hides it.
    duploClique(j->dbgTabTipi, 0);
    EXPECT_EQ(j->CodigoSelecionado(), QStringLiteral("64039190"));
    EXPECT_EQ(j->result(), QDialog::Accepted);
    EXPECT_FALSE(j->isVisible());
}

TEST_F(CadTabelaTipiTest, MaintenanceModeAddsThroughThePanelFormAndDeletes)
{
    TfrmCadTabelaTIPI* j = abrir(true);
    EXPECT_FALSE(j->ModoSelecao());
    EXPECT_TRUE(j->btAtualizar->isVisible());
    EXPECT_FALSE(j->btSelec->isVisible());
    QTest::mouseClick(j->btAbrir, Qt::LeftButton);
    EXPECT_TRUE(j->btInserir->isVisible());
    EXPECT_TRUE(j->btExcluir->isVisible());
    EXPECT_FALSE(j->dbgTabTipi->isColumnHidden(3));
    // In maintenance mode the item model takes edits (see the rate test).
    EXPECT_TRUE(j->modeloItens()->ModoEdicao());

    // The box opens with the open section, takes digits only, and OK stores and closes it.
    EXPECT_FALSE(comNovoNCM(j, [](PainelNovoNCM* p) {
        QDialog* form = qobject_cast<QDialog*>(p->window());
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Novo NCM"));
        EXPECT_EQ(p->objectName(), QStringLiteral("pfNovo_Panel"));
        EXPECT_EQ(form->size(), QSize(406, 108));
        EXPECT_EQ(p->edSecao->text(), QStringLiteral("6402"));
        EXPECT_TRUE(p->edSecao->isReadOnly());
        EXPECT_EQ(p->edSecao->palette().color(QPalette::Base), QColor(255, 255, 166));
        // Letters are dropped and the field stops at four digits, so "12ab345" gives "1234".
        // Joined to section 6402, that makes the code 64021234.
        QTest::keyClicks(p->edNCM, QStringLiteral("12ab345"));
        EXPECT_EQ(p->edNCM->text(), QStringLiteral("1234"));
        QTest::keyClicks(p->edDescNCM, QStringLiteral("Botas para esqui"));
        QTest::keyClicks(p->edUNTrib, QStringLiteral("PAR"));
        QTest::mouseClick(p->btOK, Qt::LeftButton);
    }));
    EXPECT_FALSE(j->pfNovo_Panel->isVisible());
    EXPECT_EQ(m_boxes.count(), 0);
    // The unit typed in the box goes to the unit column, and the unit description stays null.
    EXPECT_EQ(linhas(QStringLiteral("64021234")),
              std::vector<std::string>{"64021234|I|Botas para esqui|Botas para esqui|PAR|<null>|<null>"});
    // The new row becomes the grid's current row.
    EXPECT_EQ(j->modeloItens()->Valor(j->dbgTabTipi->currentIndex().row(), QStringLiteral("CODIGO_TT")),
              QStringLiteral("64021234"));

    // The same code again: the box stays open with its warning, cleared of the last entry,
    // until "Fechar" closes it.
    EXPECT_FALSE(comNovoNCM(j, [this](PainelNovoNCM* p) {
        // The box opens empty again, so the first entry is not carried into the second.
        EXPECT_TRUE(p->edNCM->text().isEmpty());
        EXPECT_TRUE(p->edDescNCM->text().isEmpty());
        QTest::keyClicks(p->edNCM, QStringLiteral("1234"));
        QTest::keyClicks(p->edDescNCM, QStringLiteral("De novo"));
        QTest::mouseClick(p->btOK, Qt::LeftButton);
        EXPECT_TRUE(p->window()->isVisible());
        EXPECT_EQ(m_boxes.last().text, QStringLiteral("O NCM informado já está cadastrado."));
        QTest::mouseClick(p->btFechar, Qt::LeftButton);
    }));
    // The duplicate left the single stored row alone.
    EXPECT_EQ(linhas(QStringLiteral("64021234")).size(), 1u);

    // The new item has a unit but no unit description: it can go.
    m_boxes.clear();
    // Answers the confirmation that btExcluir asks.
    m_boxes.enqueueAnswer(true);
    QTest::mouseClick(j->btExcluir, Qt::LeftButton);
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("Confirma a Exclusão do NCM Selecionado?"));
    EXPECT_TRUE(linhas(QStringLiteral("64021234")).empty());
    // Both the insert and the delete wrote their audit rows.
    EXPECT_EQ(log(), (std::vector<std::string>{"64021234 ; TABELA_TIPI ; INSERIDO ; MARIA ;  ; ",
                                               "64021234 ; TABELA_TIPI ; EXCLUIDO ; MARIA ;  ; "}));

    // Back to the sections: no item buttons there.
    j->pgPrinc->setCurrentIndex(0);
    EXPECT_FALSE(j->btInserir->isVisible());
    EXPECT_FALSE(j->btSelec->isEnabled());
}

TEST_F(CadTabelaTipiTest, TheSearchRegistryEntryReturnsThePickedCode)
{
    bool conduzido = false;
    // Queued before SelecionarNCM, so it runs inside that call's modal window.
    QTimer::singleShot(0, [&] {
        TfrmCadTabelaTIPI* j = TfrmCadTabelaTIPI::frmCadTabelaTIPI();
        ASSERT_TRUE(j && j->isModal());
        EXPECT_TRUE(j->ModoSelecao());
        QTest::keyClicks(j->edCod, QStringLiteral("6404"));
        QTest::mouseClick(j->btAbrir, Qt::LeftButton);
        QTest::mouseClick(j->btSelec, Qt::LeftButton);
        conduzido = true;
    });
    // SelecionarNCM blocks in the modal window and returns the code btSelec took, here 64041900
    // from section 6404.
    EXPECT_EQ(TfrmCadTabelaTIPI::SelecionarNCM(&principal), QStringLiteral("64041900"));
    EXPECT_TRUE(conduzido);
    // Once the window is gone the static instance is cleared.
    EXPECT_EQ(TfrmCadTabelaTIPI::frmCadTabelaTIPI(), nullptr);
    EXPECT_EQ(TfrmCadTabelaTIPI::kTipoTabela, 36);
}

// With the window registered, a search combo edit of its registry type opens it in its pick
// mode and takes the picked codes; closing it without a choice leaves the codes alone.
TEST_F(CadTabelaTipiTest, ASearchComboEditOfTheNcmTypeOpensTheWindowAndTakesThePickedCode)
{
    const QString classe = QStringLiteral("TfrmCadTabelaTIPI");
    struct Restaurar
    {
        QString classe;
        ClassesJanela::Fabrica anterior;
        ~Restaurar() { ClassesJanela::Registrar(classe, anterior); }
    } restaurar{classe, ClassesJanela::Obter(classe)};
    TfrmCadTabelaTIPI::Registrar();

    QWidget tela;
    auto* ce = new TWQComboEditPesq(&tela);
    // Giving the combo the window's registry type is what lets F4 open this window.
    ce->setTabelas(static_cast<TWQTabelaPesquisa>(TfrmCadTabelaTIPI::kTipoTabela));
    ce->setConfigPesquisa(m_global->wqConfigPesquisa());
    tela.show();

    // Opens the lookup with F4 and, inside it, opens the section and picks the row with the filter.
    auto escolher = [&](const QString& secao, const QString& filtro, bool selecionar) {
        bool conduzido = false;
        // Queued before F4, so it runs inside the lookup's modal loop. A window left open is
        // rejected so that F4 can return.
        QTimer::singleShot(0, [&] {
            auto* j = qobject_cast<TfrmCadTabelaTIPI*>(QApplication::activeModalWidget());
            if (!j) {
                ADD_FAILURE() << "the NCM window did not open";
                return;
            }
            EXPECT_TRUE(j->ModoSelecao());
            EXPECT_EQ(j->windowTitle(), QStringLiteral("Tabela TIPI - NCM"));
            QTest::keyClicks(j->edCod, secao);
            QTest::mouseClick(j->btAbrir, Qt::LeftButton);
            if (!filtro.isEmpty()) QTest::keyClicks(j->edFiltroTabTipi, filtro);
            QTest::mouseClick(selecionar ? j->btSelec : j->btFechar, Qt::LeftButton);
            if (j->isVisible()) {
                ADD_FAILURE() << "the NCM window stayed open";
                j->reject();
            }
            conduzido = true;
        });
        QTest::keyClick(ce, Qt::Key_F4);
        EXPECT_TRUE(conduzido);
    };
    escolher(QStringLiteral("6404"), QString(), true);
    // The first pick sets the text, and the lookup window stays reachable through FormPesquisa.
    EXPECT_EQ(ce->text(), QStringLiteral("64041900"));
    EXPECT_NE(qobject_cast<TfrmCadTabelaTIPI*>(ce->FormPesquisa()), nullptr);
    escolher(QStringLiteral("6403"), QStringLiteral("TORNOZELO"), true);
    // A second pick is appended after a comma; closing without a pick leaves the text as it was.
    EXPECT_EQ(ce->text(), QStringLiteral("64041900,64039190"));
    escolher(QStringLiteral("6402"), QString(), false);
    EXPECT_EQ(ce->text(), QStringLiteral("64041900,64039190"));

    ce->clear();
    // With a single code allowed, the pick replaces the text instead of being appended.
    ce->setPermitirApenasUmCodigo(true);
    escolher(QStringLiteral("6403"), QStringLiteral("TORNOZELO"), true);
    EXPECT_EQ(ce->text(), QStringLiteral("64039190"));
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(CadTabelaTipiTest, RatesAreTypedInTheItemGrid)
{
    TfrmCadTabelaTIPI* j = abrir(true);
    QTest::keyClicks(j->edCod, QStringLiteral("6404"));
    QTest::mouseClick(j->btAbrir, Qt::LeftButton);
    const QModelIndex aliquota = j->modeloItens()->index(0, 3);
    // Only the rate column takes typing.
    EXPECT_FALSE(j->modeloItens()->flags(j->modeloItens()->index(0, 1)) & Qt::ItemIsEditable);
    j->dbgTabTipi->setFocus();
    j->dbgTabTipi->setCurrentIndex(aliquota);
    // A digit typed on the current rate cell opens a line edit holding it; ",5" and Return then
    // commit 2,5.
    QTest::keyClick(j->dbgTabTipi, Qt::Key_2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    QTest::keyClicks(editor, QStringLiteral(",5"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The store is awaited through its audit row, for up to 2 seconds.
    EXPECT_TRUE(esperarAte([&] { return !log().empty(); }, 2000));
    // The last field of the stored row is the rate, 2.50, and the grid shows it back with a
    // decimal comma.
    EXPECT_EQ(linhas(QStringLiteral("64041900")).front().substr(linhas(QStringLiteral("64041900")).front().rfind('|')),
              "|2.50");
    EXPECT_EQ(log(), std::vector<std::string>{"64041900 ; TABELA_TIPI ; ALIQ_RET_TT ; MARIA ;  ; 2.50"});
    EXPECT_EQ(j->modeloItens()->data(j->modeloItens()->index(0, 3)).toString(), QStringLiteral("2,50"));
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(CadTabelaTipiTest, RefreshFillsTheTableWithProgressShown)
{
    ServidorHttpRotas::Resposta lista = ServidorHttpRotas::texto(
        cp1252({QStringLiteral("NCM;DESCRICAO"), QStringLiteral("0101;Cavalos, asininos e muares vivos"),
                QStringLiteral("0101.21.00;Reprodutores de raça pura"), QStringLiteral("9619;Absorventes higiênicos")}));
    // The list arrives in 4 chunks 150 ms apart, so the bar has time to move.
    lista.pedacos = 4;
    lista.esperaMs = 150;
    servidor.definir("/dw/LISTA_NCM.csv", lista);
    servidor.definir("/dw/ncm_un_trib.csv", ServidorHttpRotas::texto(cp1252({QStringLiteral("01012100;UN;Unidade")})));
    servidor.definir("/dw/GRUPO_TIPI.CSV", ServidorHttpRotas::texto("grupo"));
    servidor.definir("/dw/TIPI.CSV", ServidorHttpRotas::texto("tipi"));
    TfrmCadTabelaTIPI* j = abrir(true);
    QSignalSpy concluido(j->dm(), &TdmTabelaTIPI::AtualizacaoConcluida);

    QTest::mouseClick(j->btAtualizar, Qt::LeftButton);
    // The button stays disabled while the refresh runs.
    EXPECT_FALSE(j->btAtualizar->isEnabled());
    QPointer<ProgressoTabela> barra = j->Progresso();
    ASSERT_TRUE(barra);
    ASSERT_NE(barra->Exibicao(), nullptr);
    EXPECT_TRUE(barra->Exibicao()->Folha()->isVisible()) << "the suite's progress display covers the window";
    EXPECT_EQ(barra->Texto(), QStringLiteral("Baixando Arquivos Tabela TIPI - NCM..."));
    int maiorValor = 0;
    // The highest percentage is kept while waiting, because the bar is freed at the end.
    ASSERT_TRUE(esperarAte([&] {
        if (barra) maiorValor = std::max(maiorValor, barra->Percentual());
        return !concluido.isEmpty();
    }));
    EXPECT_GT(maiorValor, 0);
    // The signal's first argument reports success; the second is printed when it did not succeed.
    EXPECT_TRUE(concluido.first().at(0).toBool()) << concluido.first().at(1).toString().toStdString();
    EXPECT_TRUE(esperarAte([&] { return barra.isNull(); }, 2000)) << "the display is closed and freed";
    EXPECT_TRUE(j->btAtualizar->isEnabled());
    EXPECT_EQ(m_boxes.count(), 0);

    // The new sections are found by code and by description.
    EXPECT_EQ(codigos(j->modeloSecao()), (QStringList{"0101", "6402", "6403", "6404", "9619"}));
    QTest::keyClicks(j->edFiltro, QStringLiteral("absorventes"));
    EXPECT_EQ(codigos(j->modeloSecao()), QStringList{"9619"});
    QTest::keyClicks(j->edCod, QStringLiteral("0101"));
    QTest::mouseClick(j->btAbrir, Qt::LeftButton);
    EXPECT_EQ(codigos(j->modeloItens()), QStringList{"01012100"});
    EXPECT_EQ(j->modeloItens()->Valor(0, QStringLiteral("UN_TRIB_TT")), QStringLiteral("UN"));
}

TEST_F(CadTabelaTipiTest, ClosingTheWindowDuringASlowDownloadStopsIt)
{
    // 60000 bytes in 60 chunks 200 ms apart take about 12 seconds, far longer than the test waits
    // before closing.
    ServidorHttpRotas::Resposta lenta = ServidorHttpRotas::texto(QByteArray(60000, 'x'));
    lenta.pedacos = 60;
    lenta.esperaMs = 200;
    servidor.definir("/dw/ncm_un_trib.csv", lenta);
    TfrmCadTabelaTIPI* j = abrir(true);
    QTest::mouseClick(j->btAtualizar, Qt::LeftButton);
    QPointer<ProgressoTabela> barra = j->Progresso();
    ASSERT_TRUE(esperarAte([&] { return barra && barra->Percentual() > 0; }, 10000));

    QTest::mouseClick(j->btFechar, Qt::LeftButton);
    EXPECT_TRUE(esperarAte([&] { return janela.isNull(); }, 5000)) << "the window is freed";
    // The server sees the connection dropped once the window goes.
    EXPECT_TRUE(esperarAte([&] { return servidor.abandonadas() > 0; }, 5000)) << "the download stopped";
    // A short pause lets any later request arrive before the requests are counted.
    QTest::qWait(300);
    EXPECT_EQ(servidor.requisicoes().size(), 1) << "no later file was asked for";
    EXPECT_EQ(lerArquivo(QStringLiteral("ncm_un_trib.csv")), "<ausente>");
    // No partial units file is left, and the folder holds no files at all, hidden ones included.
    EXPECT_TRUE(QDir(pasta()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(m_boxes.count(), 0);
}

// How a user closes a hosted window: the frame's close button, Ctrl+F4 on the frame, Escape.
enum class ModoFechar
{
    BotaoDoQuadro,
    CtrlF4,
    Escape
};

// Needs a hosted window, since subJanela must return its frame. Only the frame button calls close
// directly; Ctrl+F4 goes as a key to the frame and Escape as a key to the window.
void fecharPeloQuadro(TfrmCadTabelaTIPI* j, ModoFechar modo)
{
    QMdiSubWindow* quadro = j->subJanela();
    ASSERT_NE(quadro, nullptr);
    switch (modo) {
    case ModoFechar::BotaoDoQuadro:
        quadro->close();
        break;
    case ModoFechar::CtrlF4:
        QTest::keyClick(quadro, Qt::Key_F4, Qt::ControlModifier);
        break;
    case ModoFechar::Escape:
        QTest::keyClick(j, Qt::Key_Escape);
        break;
    }
}

// Runs `acao` once, from the events the work itself lets run, the first time `quando` holds.
class NoMeioDoTrabalho : public QObject
{
public:
    // A zero-interval timer fires on every pass of any event loop, including the nested passes the
    // work itself runs. feito is set before the action, so a timeout delivered while the action
    // processes events does nothing.
    NoMeioDoTrabalho(std::function<bool()> quando, std::function<void()> acao)
        : m_quando(std::move(quando)), m_acao(std::move(acao))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (feito || !m_quando()) return;
            feito = true;
            m_timer.stop();
            m_acao();
        });
        m_timer.start();
    }
    // Read by the test afterwards to tell whether the action ran at all.
    bool feito = false;

private:
    std::function<bool()> m_quando;
    std::function<void()> m_acao;
    QTimer m_timer;
};

class FecharDuranteImportacaoTest : public CadTabelaTipiTest, public ::testing::WithParamInterface<ModoFechar>
{
};

// The import runs on the main thread inside the main connection's transaction and lets the
// display paint: a close then waits for its end, and "Cancelar" (which cannot stop it) is
// gone meanwhile. The window is freed after the refresh, whose rows are all there.
TEST_P(FecharDuranteImportacaoTest, TheWindowClosesOnlyAfterTheImport)
{
    // One section plus 300 items coded 7701.00.00 to 7701.02.99 (for i = 157: 7701.01.57), so the
    // import lasts long enough for a close to land in it.
    QStringList lista{QStringLiteral("NCM;DESCRICAO"), QStringLiteral("7701;Seção 7701")};
    for (int i = 0; i < 300; ++i)
        lista.append(QStringLiteral("7701.%1.%2;Item %3")
                         .arg(i / 100, 2, 10, QLatin1Char('0'))
                         .arg(i % 100, 2, 10, QLatin1Char('0'))
                         .arg(i));
    servidor.definir("/dw/LISTA_NCM.csv", ServidorHttpRotas::texto(cp1252(lista)));
    servidor.definir("/dw/ncm_un_trib.csv", ServidorHttpRotas::texto(cp1252({QStringLiteral("01012100;UN;Unidade")})));
    servidor.definir("/dw/GRUPO_TIPI.CSV", ServidorHttpRotas::texto("grupo"));
    servidor.definir("/dw/TIPI.CSV", ServidorHttpRotas::texto("tipi"));
    TfrmCadTabelaTIPI* j = abrir(true);
    QSignalSpy concluido(j->dm(), &TdmTabelaTIPI::AtualizacaoConcluida);
    QTest::mouseClick(j->btAtualizar, Qt::LeftButton);
    QPointer<ProgressoTabela> barra = j->Progresso();
    ASSERT_TRUE(barra);

    bool cancelarVisivel = true;
    bool avisoVisivel = false;
    bool semEntrada = false;
    bool vivaDepois = false;
    // Fires once the display shows the insertion text, which is during the import itself.
    NoMeioDoTrabalho fechar(
        [&] { return barra && barra->Texto() == QStringLiteral("Inserindo Dados Tabela TIPI - NCM..."); },
        [&] {
            // The state of the display is recorded before the close.
            cancelarVisivel = barra->btCancelar() && barra->btCancelar()->isVisible();
            avisoVisivel = barra->lbAviso() && barra->lbAviso()->isVisible();
            semEntrada = barra->Exibicao() && barra->Exibicao()->SemEntradaDoUsuario();
            fecharPeloQuadro(j, GetParam());
            // Runs the close's events and deferred deletes at once, so a window about to be freed
            // is already gone when vivaDepois is read.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            vivaDepois = !janela.isNull() && j->isVisible();
        });
    ASSERT_TRUE(esperarAte([&] { return !concluido.isEmpty(); }));
    EXPECT_TRUE(fechar.feito);
    EXPECT_TRUE(vivaDepois) << "the window stayed while its import ran";
    EXPECT_FALSE(cancelarVisivel);
    EXPECT_TRUE(avisoVisivel);
    EXPECT_TRUE(semEntrada) << "no click or key reaches a window that would post on the import's transaction";
    EXPECT_TRUE(concluido.first().at(0).toBool()) << concluido.first().at(1).toString().toStdString();
    EXPECT_TRUE(esperarAte([&] { return janela.isNull(); }, 5000)) << "closed when the refresh ended";
    // All 301 rows under 77 are stored: the section and its 300 items.
    EXPECT_EQ(static_cast<int>(linhas(QStringLiteral("77")).size()), 301);
    EXPECT_EQ(m_boxes.count(), 0);
}

// Names each instance after its close mode.
INSTANTIATE_TEST_SUITE_P(Modos, FecharDuranteImportacaoTest,
                         ::testing::Values(ModoFechar::BotaoDoQuadro, ModoFechar::CtrlF4, ModoFechar::Escape),
                         [](const auto& info) {
                             switch (info.param) {
                             case ModoFechar::BotaoDoQuadro:
                                 return std::string("BotaoDoQuadro");
                             case ModoFechar::CtrlF4:
                                 return std::string("CtrlF4");
                             case ModoFechar::Escape:
                                 return std::string("Escape");
                             }
                             return std::string();
                         });

// A slow Omie service: every page waits, so the list is still being asked when the window closes.
ServidorHttpRotas::Resposta paginaOmie(const ServidorHttpRotas::Requisicao& r, int total, int esperaMs)
{
    // Reads nPagina from the first element of the request's param array, giving 0 if it is absent.
    const int pagina = QJsonDocument::fromJson(r.corpo)
                           .object()
                           .value(QStringLiteral("param"))
                           .toArray()
                           .at(0)
                           .toObject()
                           .value(QStringLiteral("nPagina"))
                           .toInt();
    // One section per page, coded 01 plus the page in two digits; page 7 gives 0107.
    QJsonArray lista{QJsonObject{{"cCodigo", QStringLiteral("01%1").arg(pagina, 2, 10, QLatin1Char('0'))},
                                 {"cDescricao", "Seção"}}};
    ServidorHttpRotas::Resposta resposta{
        200, "OK", "application/json; charset=utf-8",
        QJsonDocument(QJsonObject{{"nPagina", pagina}, {"nTotPaginas", total}, {"listaNCM", lista}}).toJson()};
    // The server waits esperaMs before each answer.
    resposta.esperaMs = esperaMs;
    return resposta;
}

// A close through the frame while the Omie list's display paints (its events run inside the
// display's call) stops the list and closes the window once the work has ended.
TEST_F(CadTabelaTipiTest, ClosingTheFrameDuringTheOmieListWaitsForItsEnd)
{
    // 500 pages of 300 ms each, far more than the test waits.
    ServidorHttpRotas omie([](const ServidorHttpRotas::Requisicao& r) { return paginaOmie(r, 500, 300); });
    // The old list file must come out of the cancelled list untouched.
    gravarArquivo(TdmTabelaTIPI::kArquivoLista, "NCM;DESCRICAO\r\n0101;ANTERIOR\r\n");
    TfrmCadTabelaTIPI* j = abrir(true);
    j->dm()->ServidorOmie = omie.endereco();
    QTest::mouseClick(j->btGeraArqListaNCM, Qt::LeftButton);
    bool vivaDepois = false;
    NoMeioDoTrabalho fechar(
        [&] { return j->ProgressoOmie()->Texto().endsWith(QStringLiteral("página 2 de 500")); },
        [&] {
            fecharPeloQuadro(j, ModoFechar::BotaoDoQuadro);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The window is still alive with its close deferred, not yet freed.
            vivaDepois = !janela.isNull() && j->FechamentoAdiado();
        });
    EXPECT_TRUE(esperarAte([&] { return janela.isNull(); })) << "closed when the list stopped";
    EXPECT_TRUE(fechar.feito);
    EXPECT_TRUE(vivaDepois) << "the window stayed while its display's code ran";
    // The list stopped long before its 500 pages.
    EXPECT_LT(omie.requisicoes().size(), 10);
    EXPECT_EQ(lerArquivo(TdmTabelaTIPI::kArquivoLista), "NCM;DESCRICAO\r\n0101;ANTERIOR\r\n");
    // The only box is the cancel message.
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("Geração da lista cancelada. O arquivo LISTA_NCM.csv não foi alterado."));
    m_boxes.clear();
}

// Picking a code, the window closed mid-list stops the list: no file is written and no
// "Arquivo salvo" comes up later over whatever window is in front then.
TEST_F(CadTabelaTipiTest, ThePickWindowClosedMidListStopsItAndSavesNothingLater)
{
    // Three pages 400 ms apart.
    ServidorHttpRotas omie([](const ServidorHttpRotas::Requisicao& r) { return paginaOmie(r, 3, 400); });
    TfrmCadTabelaTIPI* j = abrir(false);
    ASSERT_TRUE(j->ModoSelecao());
    j->dm()->ServidorOmie = omie.endereco();
    QTest::mouseClick(j->btGeraArqListaNCM, Qt::LeftButton);
    // Closes only after the first page has been asked for.
    ASSERT_TRUE(esperarAte([&] { return omie.requisicoes().size() >= 1; }));
    j->close();
    EXPECT_TRUE(esperarAte([&] { return !j->Trabalho()->EmAndamento() && !j->isVisible(); }));
    // 1.5 s is longer than the two remaining 400 ms pages, so a list still running would have
    // asked for page 3 by then.
    QTest::qWait(1500);
    EXPECT_LT(omie.requisicoes().size(), 3) << "the list stopped";
    EXPECT_EQ(lerArquivo(TdmTabelaTIPI::kArquivoLista), "<ausente>");
    // No box shown at any point may start with "Arquivo salvo".
    for (const auto& c : m_boxes.shown())
        EXPECT_FALSE(c.text.startsWith(QStringLiteral("Arquivo salvo"))) << c.text.toStdString();
    m_boxes.clear();
}

// The Omie list has no page limit: it is asked on the window's worker, the window shows the
// suite's progress display, and "Cancelar" stops it with the old list file untouched.
TEST_F(CadTabelaTipiTest, TheOmieListRunsOffTheWindowAndCancelarKeepsTheOldFile)
{
    ServidorHttpRotas omie([](const ServidorHttpRotas::Requisicao& r) {
        const int pagina = QJsonDocument::fromJson(r.corpo)
                               .object()
                               .value(QStringLiteral("param"))
                               .toArray()
                               .at(0)
                               .toObject()
                               .value(QStringLiteral("nPagina"))
                               .toInt();
        QJsonArray lista{QJsonObject{{"cCodigo", QStringLiteral("01%1").arg(pagina, 2, 10, QLatin1Char('0'))},
                                     {"cDescricao", "Seção"}}};
        ServidorHttpRotas::Resposta resposta{200, "OK", "application/json; charset=utf-8",
                                             QJsonDocument(QJsonObject{{"nPagina", pagina},
                                                                       {"nTotPaginas", 500},
                                                                       {"listaNCM", lista}})
                                                 .toJson()};
        resposta.esperaMs = 300;
        return resposta;
    });
    gravarArquivo(TdmTabelaTIPI::kArquivoLista, "NCM;DESCRICAO\r\n0101;ANTERIOR\r\n");
    TfrmCadTabelaTIPI* j = abrir(true);
    j->dm()->ServidorOmie = omie.endereco();

    QTest::mouseClick(j->btGeraArqListaNCM, Qt::LeftButton);
    // The display is waited for, since the list starts on the window's worker.
    ASSERT_TRUE(esperarAte([&] { return j->ProgressoOmie()->Exibicao() != nullptr; }));
    QLabel* rotulo = j->ProgressoOmie()->Exibicao()->Rotulo();
    ASSERT_TRUE(esperarAte([&] { return rotulo->text().endsWith(QStringLiteral("página 2 de 500")); }))
        << rotulo->text().toStdString();
    // While the list runs, the display sheet covers the window and hides its button panel.
    EXPECT_FALSE(j->pnButton->isVisible()) << "the sheet covers the window";
    QTest::mouseClick(j->ProgressoOmie()->btCancelar(), Qt::LeftButton);
    // Waits for the worker to end before anything is checked.
    j->Trabalho()->Aguardar();

    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("Geração da lista cancelada. O arquivo LISTA_NCM.csv não foi alterado."));
    m_boxes.clear();
    EXPECT_EQ(lerArquivo(TdmTabelaTIPI::kArquivoLista), "NCM;DESCRICAO\r\n0101;ANTERIOR\r\n");
    EXPECT_LT(omie.requisicoes().size(), 10);
    // The panel is shown again and the list button re-enabled once the display is gone.
    EXPECT_TRUE(j->pnButton->isVisible());
    EXPECT_TRUE(j->btGeraArqListaNCM->isEnabled());
}

// "Cancelar" on the refresh's display stops the download: the file keeps its old copy and
// nothing is imported.
TEST_F(CadTabelaTipiTest, CancelarStopsTheRefreshAndLeavesTheTableAsItWas)
{
    ServidorHttpRotas::Resposta lenta = ServidorHttpRotas::texto(QByteArray(60000, 'x'));
    lenta.pedacos = 60;
    lenta.esperaMs = 200;
    servidor.definir("/dw/ncm_un_trib.csv", lenta);
    // Old copies of both files exist before the refresh starts.
    gravarArquivo(TdmTabelaTIPI::kArquivoUnidades, "01012100;UN;Unidade\r\n");
    gravarArquivo(TdmTabelaTIPI::kArquivoLista, "NCM;DESCRICAO\r\n0101;Cavalos\r\n");
    // The row count before the refresh, to compare with after the cancel.
    const int antes = contar();
    TfrmCadTabelaTIPI* j = abrir(true);
    QSignalSpy concluido(j->dm(), &TdmTabelaTIPI::AtualizacaoConcluida);
    QTest::mouseClick(j->btAtualizar, Qt::LeftButton);
    QPointer<ProgressoTabela> barra = j->Progresso();
    ASSERT_TRUE(esperarAte([&] { return barra && barra->Percentual() > 0; }, 10000));
    ASSERT_NE(barra->btCancelar(), nullptr);
    EXPECT_EQ(barra->btCancelar()->text(), QStringLiteral("Cancelar"));
    QTest::mouseClick(barra->btCancelar(), Qt::LeftButton);
    ASSERT_TRUE(esperarAte([&] { return !concluido.isEmpty(); }));

    // A cancelled refresh reports failure through the signal.
    EXPECT_FALSE(concluido.first().at(0).toBool());
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("Atualização cancelada. A tabela não foi alterada."));
    m_boxes.clear();
    // The units file keeps its old copy instead of a partial download.
    EXPECT_EQ(lerArquivo(TdmTabelaTIPI::kArquivoUnidades), "01012100;UN;Unidade\r\n");
    EXPECT_EQ(contar(), antes);
    // The cancel stopped the refresh before any later file was asked for.
    EXPECT_EQ(servidor.requisicoes().size(), 1) << "no later file was asked for";
    // The display is closed and freed after the cancel.
    EXPECT_TRUE(esperarAte([&] { return barra.isNull(); }, 2000));
    EXPECT_TRUE(j->btAtualizar->isEnabled());
}

} // namespace
