/*
 * Drives the report screens the way a user would and checks what they show, print and save.
 * RoteiroModal polls for the active modal window and runs the queued steps in order, one per
 * window, matched by class name. The fixture saves the global report-window hooks and the
 * preview's file chooser before installing the real windows, and puts them back afterwards. The
 * long test walks a full session from a scanning window: list, preview, PDF export, designer,
 * save-as, and a second run that shows the saved copy. The other tests drive single screens: the
 * selection grid, the batch-printing preview, the viewer and the ordering dialog.
 */
#include "RelatorioTestSupport.h"

#include "app/EstacaoFixture.h"
#include "app/GerenciadorRelatorios.h"
#include "app/TfrmPrinc.h"
#include "reports/FonteClientDataSet.h"
#include "reports/JanelasRelatorio.h"
#include "reports/MotorRelatorio.h"
#include "reports/TdmFastReport.h"
#include "reports/TfrmFastRepSalvar.h"
#include "reports/TfrmFastRepSaveAs.h"
#include "reports/TfrmFastRepSelec.h"
#include "reports/TfrmOrdenacaoRelatorio.h"
#include "reports/TfrmPreviewFastReport.h"
#include "reports/TfrmPreviewRelatorio.h"
#include "reports/TfrmProjetoRelatorio.h"
#include "reports/VisualizadorRelatorio.h"

#include "controls/TWQButton.h"
#include "db/Query.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <deque>

using namespace relatorio;

namespace {

// Acts on modal windows as they come up, one step per window, like a user would.
class RoteiroModal
{
public:
    using Passo = std::function<void(QWidget*)>;
    // Steps are consumed strictly first-in first-out. If the front step names a class that the
    // current modal window does not inherit, nothing runs on that tick and the step keeps waiting.
    // So steps must be queued in the order their windows will appear, and a window that never
    // appears leaves its step and every later one unused.
    RoteiroModal()
    {
        // The timer keeps firing inside the nested event loop of each modal window, which lets one
        // polling timer serve every window the session opens. 20 ms is only the polling period.
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // m_ocupado stops a second step from being dequeued before the zero-delay call
            // scheduled for the first one has run. A hidden window (one closing, or not yet shown)
            // is skipped until the next tick.
            if (m_ocupado || m_passos.empty() || !w || !w->isVisible() || !w->inherits(m_passos.front().first))
                return;
            Passo p = m_passos.front().second;
            m_passos.pop_front();
            m_ocupado = true;
            // The step runs outside this timer, so a window it opens may run its own loop.
            QTimer::singleShot(0, w, [this, w, p] {
                // The flag is cleared before the step runs. A step that opens another modal window
                // blocks inside p(w), and the next tick must then be free to handle that window.
                m_ocupado = false;
                p(w);
            });
        });
        // The timer starts in the constructor, so steps queued later are picked up as soon as
        // their window becomes the active modal one.
        m_timer.start();
    }
    // Only the pointer to the class name is stored, so it must outlive the queue. Every call here
    // passes a string literal.
    void quando(const char* classe, Passo passo) { m_passos.emplace_back(classe, std::move(passo)); }
    // After a run the tests expect zero, which shows every expected window appeared and was
    // handled.
    size_t restantes() const { return m_passos.size(); }

private:
    QTimer m_timer;
    // Each entry pairs the class name checked with inherits() with the action to run on that
    // window.
    std::deque<std::pair<const char*, Passo>> m_passos;
    // True from the moment a step is dequeued until its zero-delay call starts.
    bool m_ocupado = false;
};

// Looks the child up by object name and records a non-fatal failure that carries the name when it
// is absent. It still returns the null pointer in that case.
template <typename T>
T* filho(QWidget* w, const char* nome)
{
    T* c = w->findChild<T*>(QLatin1String(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

// Each test sees the real report windows installed; other tests in the binary get back the hooks
// that were there before.
class TelasRelatorioTest : public EstacaoFixture
{
protected:
    void SetUp() override
    {
        EstacaoFixture::SetUp();
        // The saved values are taken before instalar() replaces them, so TearDown can restore the
        // state from before this fixture.
        m_janelasAntes = TdmFastReport::janelasPadrao();
        m_escolhaAntes = TfrmPreviewRelatorio::escolherArquivo();
        JanelasRelatorio::instalar();
        GerenciadorRelatorios::Registrar();
    }
    void TearDown() override
    {
        // The TdmFastReport window registration is cleared and the globals are restored before the
        // base fixture is torn down.
        TfMdiChild::RegistrarJanela(QStringLiteral("TdmFastReport"), {});
        TdmFastReport::janelasPadrao() = m_janelasAntes;
        TfrmPreviewRelatorio::escolherArquivo() = m_escolhaAntes;
        EstacaoFixture::TearDown();
    }

    TdmFastReport::Janelas m_janelasAntes;
    TfrmPreviewRelatorio::EscolhaArquivo m_escolhaAntes;
};

// Joins the text of every page of the viewer inside w, with a newline and a form feed between
// pages. The result is empty when w has no viewer or the viewer has no report.
QString textoDaPreview(QWidget* w)
{
    auto* v = w->findChild<VisualizadorRelatorio*>();
    QStringList paginas;
    for (int i = 0; v && v->relatorio() && i < v->paginas(); ++i)
        paginas << v->relatorio()->textoPagina(i);
    return paginas.join(QStringLiteral("\n\f"));
}

// The scripted session runs inside two blocking calls to GerenciadordeRelatrios1Click. All steps
// for each call must be queued before that call is made.
TEST_F(TelasRelatorioTest, NewUserPrintsExportsAndRedesignsTheDemoReportFromAScanningWindow)
{
    // A single outgoing movement with quantity 1 gives the demo report one row. The preview later
    // totals it as "1 pares em 1 caixas".
    sql(QStringLiteral("insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV, MARCA_MV, FILIAL_MV,"
                       " NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV, CODIGO_CXUNIT_MV)"
                       " values (0, 'BIPSAIDA', current_timestamp, 'S', '1001', '001', '01', 1, '39', '', 1, 0, 123)"));
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("preview.pdf"));
    // The chooser returns the temporary path without showing a dialog, and checks that the export
    // asked for the PDF filter.
    TfrmPreviewRelatorio::escolherArquivo() = [&](QWidget*, const QString& filtro) {
        EXPECT_EQ(filtro, QStringLiteral("Arquivo PDF (*.pdf)"));
        return pdf;
    };
    TfrmLancEstProdCxUnit janela(nullptr, TfrmPrinc::kCaminhoSaida);
    janela.show();

    RoteiroModal roteiro;
    QString primeiraPreview, segundaPreview;
    roteiro.quando("TfrmFastRepSelec", [](QWidget* w) {
        auto* grade = filho<QTableView>(w, "dbgRepForm");
        ASSERT_EQ(grade->model()->rowCount(), 2);
        EXPECT_EQ(grade->model()->index(0, 1).data().toString(), QStringLiteral("Movimentos do dia - Saídas"));
        EXPECT_EQ(grade->model()->index(0, 2).data().toString(), QStringLiteral("1 - Sim"));
        EXPECT_EQ(grade->model()->index(1, 1).data().toString(), QStringLiteral("Movimentos por produto - Saídas"));
        // The code and default columns hold their titles and values whole, on one line.
        EXPECT_FALSE(grade->wordWrap());
        // A header section's text gets a margin on both sides, hence twice the header-margin
        // metric.
        const int margem = 2 * grade->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grade->horizontalHeader());
        const QFontMetrics titulo(grade->horizontalHeader()->font());
        for (int c : {0, 2}) {
            const QString texto = grade->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(grade->columnWidth(c), titulo.horizontalAdvance(texto) + margem) << texto.toStdString();
            // sizeHintForColumn is protected in QTableView but public in QAbstractItemView, so it
            // is called through the base class.
            EXPECT_GE(grade->columnWidth(c), static_cast<QAbstractItemView*>(grade)->sizeHintForColumn(c)) << texto.toStdString();
        }
        QTest::mouseClick(filho<QAbstractButton>(w, "btVisualizar"), Qt::LeftButton);
    });
    roteiro.quando("TfrmPreviewRelatorio", [&](QWidget* w) {
        // The text is captured before the export, so the PDF checks at the end compare against
        // what was on screen.
        primeiraPreview = textoDaPreview(w);
        EXPECT_EQ(filho<QLabel>(w, "lbStatus")->text(), QStringLiteral("Página 1 de 1"));
        // The export action is reached by object name because it sits in a menu, not on a button.
        // It writes to the path returned by the replaced chooser.
        w->findChild<QAction*>(QStringLiteral("mmExportarPDF"))->trigger();
        QTest::mouseClick(filho<QAbstractButton>(w, "btFechar"), Qt::LeftButton);
    });
    // The list comes back; the hidden "Alterar" route opens the designer.
    roteiro.quando("TfrmFastRepSelec", [](QWidget* w) { static_cast<TfrmFastRepSelec*>(w)->btModificarClick(); });
    roteiro.quando("TfrmProjetoRelatorio", [](QWidget* w) {
        auto* d = static_cast<TfrmProjetoRelatorio*>(w);
        // Selecionar reports whether an object of that name exists; ASSERT ends this step if it
        // does not.
        ASSERT_TRUE(d->Selecionar(QStringLiteral("mmTitulo")));
        d->edTexto()->selectAll();
        // After selectAll the typed text replaces the old title. It keeps the variable
        // placeholder, so the second preview still fills in the report's title before the suffix.
        QTest::keyClicks(d->edTexto(), QStringLiteral("[TITULO_RELATORIO] - REVISADO"));
        QTest::mouseClick(filho<QAbstractButton>(w, "btSalvar"), Qt::LeftButton);
    });
    roteiro.quando("TfrmFastRepSalvar", [](QWidget* w) {
        // The close button is refused; Enter confirms "Salvar Relatório".
        EXPECT_FALSE(w->close());
        QTest::keyClick(w, Qt::Key_Return);
    });
    // The suggested description equals the existing report name, so the first confirmation is
    // refused with a message box and the window stays open. The same words in lower case are then
    // accepted, and the duplicate check makes no case-insensitive match for them.
    roteiro.quando("TfrmFastRepSaveAs", [this](QWidget* w) {
        auto* ed = filho<QLineEdit>(w, "edDesc");
        EXPECT_EQ(ed->text(), QStringLiteral("Movimentos do dia - Saídas"));
        QTest::mouseClick(filho<QAbstractButton>(w, "BitBtn1"), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(caixas.last().text, QStringLiteral("A descrição informada já existe. Informe uma descrição diferente."));
        // The box list is emptied here, so the final check that no box was shown covers only the
        // rest of the session.
        caixas.clear();
        ed->setText(QStringLiteral("movimentos do dia - saídas"));
        QTest::mouseClick(filho<QAbstractButton>(w, "BitBtn1"), Qt::LeftButton);
    });
    roteiro.quando("TfrmProjetoRelatorio", [](QWidget* w) { QTest::mouseClick(filho<QAbstractButton>(w, "btFechar"), Qt::LeftButton); });
    roteiro.quando("TfrmFastRepSelec", [](QWidget* w) { QTest::mouseClick(filho<QAbstractButton>(w, "btDesistir"), Qt::LeftButton); });
    // Closing the list ends the run; the next run lists both reports and shows the new title.
    janela.GerenciadordeRelatrios1Click();
    // All eight steps of the first run were used, so every window came up in the expected order.
    EXPECT_EQ(roteiro.restantes(), 0u);

    roteiro.quando("TfrmFastRepSelec", [](QWidget* w) {
        auto* grade = filho<QTableView>(w, "dbgRepForm");
        // The two original reports are still listed, and the copy saved above is the third row,
        // index 2.
        ASSERT_EQ(grade->model()->rowCount(), 3);
        EXPECT_EQ(grade->model()->index(2, 1).data().toString(), QStringLiteral("movimentos do dia - saídas"));
        grade->selectRow(2);
        QTest::mouseClick(filho<QAbstractButton>(w, "btVisualizar"), Qt::LeftButton);
    });
    roteiro.quando("TfrmPreviewRelatorio", [&](QWidget* w) {
        segundaPreview = textoDaPreview(w);
        QTest::mouseClick(filho<QAbstractButton>(w, "btFechar"), Qt::LeftButton);
    });
    roteiro.quando("TfrmFastRepSelec", [](QWidget* w) { QTest::mouseClick(filho<QAbstractButton>(w, "btDesistir"), Qt::LeftButton); });
    janela.GerenciadordeRelatrios1Click();
    EXPECT_EQ(roteiro.restantes(), 0u);

    // The trailing newline checks that the first title line ends right after these words, before
    // the suffix was added.
    EXPECT_TRUE(primeiraPreview.contains(QStringLiteral("SAÍDAS DO DIA NA PRONTA ENTREGA\n"))) << primeiraPreview.toStdString();
    EXPECT_TRUE(primeiraPreview.contains(QStringLiteral("Total do dia: 1 pares em 1 caixas")));
    EXPECT_TRUE(segundaPreview.contains(QStringLiteral("SAÍDAS DO DIA NA PRONTA ENTREGA - REVISADO\n"))) << segundaPreview.toStdString();
    // The exported PDF holds what the preview showed.
    QProcess p;
    // pdftotext writes the extracted text to standard output when "-" is given as the output file.
    // The wait is bounded at 60 seconds.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* t : {"SAÍDAS DO DIA NA PRONTA ENTREGA", "Produto: 1001", "Total do dia: 1 pares em 1 caixas", "Página 1 de 1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // No message box was left over from the whole session after the save-as box was cleared.
    EXPECT_EQ(caixas.count(), 0);
}

// The checks at the end show that Executar called selecionar twice and visualizar once. The first
// call picks a row by double click and the report is shown; the second call closes the list,
// returns code 0 and ends the run.
TEST_F(TelasRelatorioTest, SelectionWindowChoosesByDoubleClickAndCloseChoosesNothing)
{
    TdmFastReport r;
    r.Formulario = QStringLiteral("frmLancEstProdCxUnitEnt");
    int vistos = 0;
    r.janelas.visualizar = [&](TdmFastReport&) { ++vistos; };
    int escolhido = -1;
    r.janelas.selecionar = [&](TdmFastReport& rr) {
        TfrmFastRepSelec w(rr);
        w.show();
        EXPECT_TRUE(w.btModificar()->isHidden());
        EXPECT_FALSE(w.btModificar()->isEnabled());
        if (escolhido < 0) {
            auto* grade = w.dbgRepForm();
            const QRect celula = grade->visualRect(grade->model()->index(0, 1));
            // The single click comes first, so the double click starts from a press on the same
            // cell, as it would for a user.
            QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
            QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
            EXPECT_GT(w.Codigo(), 0);
        } else {
            QTest::mouseClick(w.btDesistir(), Qt::LeftButton);
        }
        // The code returned is also kept in escolhido, so the second call takes the cancel branch.
        escolhido = w.Codigo();
        return escolhido;
    };
    db::ClientDataSet cds;
    // No rows are needed, because visualizar is replaced and only counts its calls.
    reports_test::preencherMovimentos(cds, 0);
    r.setDataSet(&cds);
    r.Executar();
    EXPECT_EQ(escolhido, 0);
    EXPECT_EQ(vistos, 1);
    EXPECT_EQ(r.CodigoRelatorio, 0);
}

TEST_F(TelasRelatorioTest, OwnPreviewBatchSizeNeverBelowOne)
{
    // The parameter seeds the batch-size edit, which shows 3 once the window is up.
    parametro(QStringLiteral("CONFIG_IMPRESSAO"), QStringLiteral("QTDE_MAX_ETIQ_MODO_DIRETO"), QStringLiteral("3"));
    db::ClientDataSet cds;
    reports_test::preencherMovimentos(cds, 4);
    TdmFastReport r;
    r.setDataSet(&cds);
    r.frxReport().setDefinicao(reports_test::definicaoMovimentos());
    r.DefinirVariaveis();
    TfrmPreviewFastReport w(r);
    w.show();
    // 4 records fit on 1 preview page, while the edit starts at the configured 3.
    EXPECT_EQ(w.ceNumPag()->value(), 3);
    EXPECT_EQ(w.frxPreview()->paginas(), 1);
    w.ceNumPag()->setFocus();
    w.ceNumPag()->selectAll();
    QTest::keyClicks(w.ceNumPag(), QStringLiteral("-2"));
    // keyClicks alone does not emit editingFinished, so it is emitted here. The typed -2 comes
    // back as 1, the lowest batch size allowed.
    emit w.ceNumPag()->editingFinished();
    EXPECT_EQ(w.ceNumPag()->value(), 1);

    // "Imprimir" prints the records in batches of the edit's size and closes the window.
    w.ceNumPag()->setValue(3);
    QTemporaryDir pasta;
    QStringList lotes;
    // The print dialog is accepted without being shown.
    r.janelas.dialogoImpressao = [](QPrinter&) { return true; };
    // Each batch gets its own PDF file named after the batch number, so the test can count the
    // batches and check that each file exists.
    r.janelas.aoImprimirLote = [&](QPrinter& p, int lote) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pasta.filePath(QStringLiteral("lote%1.pdf").arg(lote)));
        lotes << p.outputFileName();
    };
    QTest::mouseClick(filho<QAbstractButton>(&w, "WQButton1"), Qt::LeftButton);
    EXPECT_EQ(lotes.size(), 2);
    EXPECT_FALSE(w.isVisible());
    for (const QString& l : lotes)
        EXPECT_TRUE(QFileInfo::exists(l)) << l.toStdString();
}

TEST_F(TelasRelatorioTest, PreviewNavigatesZoomsFindsAndPassesDoubleClicks)
{
    db::ClientDataSet cds;
    // 200 rows give more than three pages, enough for first, last and outline navigation to
    // differ.
    reports_test::preencherMovimentos(cds, 200);
    FonteClientDataSet fonte(QStringLiteral("frxDBDataset1"), &cds);
    MotorRelatorio motor;
    motor.setDefinicao(reports_test::definicaoMovimentos());
    motor.registrarFonte(&fonte);
    // The variable's value is an expression, so the text is quoted to give the string Título.
    motor.setVariavel(QStringLiteral("TITULO_RELATORIO"), QStringLiteral("'Título'"));
    const RelatorioPreparado r = motor.preparar();
    VisualizadorRelatorio v;
    v.resize(800, 600);
    v.show();
    v.setRelatorio(&r);
    ASSERT_GT(v.paginas(), 3);
    v.ultima();
    EXPECT_EQ(v.pagina(), v.paginas() - 1);
    // Going forward from the last page, or back from the first, leaves the page unchanged.
    v.proxima();
    EXPECT_EQ(v.pagina(), v.paginas() - 1);
    v.primeira();
    v.anterior();
    EXPECT_EQ(v.pagina(), 0);
    // The outline has one row per page, and choosing row 2 moves the viewer to page index 2.
    EXPECT_EQ(v.outline()->count(), v.paginas());
    v.outline()->setCurrentRow(2);
    EXPECT_EQ(v.pagina(), 2);
    const QSize antes = v.folha()->size();
    v.setZoom(v.zoom() + 0.25);
    EXPECT_GT(v.folha()->width(), antes.width());
    // "Total S" is only found on the last page, so a successful search moves there. A missing text
    // returns false.
    EXPECT_TRUE(v.localizar(QStringLiteral("Total S")));
    EXPECT_EQ(v.pagina(), v.paginas() - 1);
    EXPECT_FALSE(v.localizar(QStringLiteral("não há")));
    v.setZoom(1.0);
    v.primeira();
    QSignalSpy clique(&v, &VisualizadorRelatorio::objetoClicado);
    // The title sits 10 mm from the top and left edges at 96 dpi.
    QTest::mouseDClick(v.folha(), Qt::LeftButton, {}, QPoint(qRound(100 * 96 / 25.4), qRound(12 * 96 / 25.4)));
    ASSERT_EQ(clique.count(), 1);
    EXPECT_EQ(clique.at(0).at(0).toString(), QStringLiteral("mmTitulo"));
}

TEST_F(TelasRelatorioTest, DoubleClickChangesTheOrderOnlyWhileDesigningAndForAllowedUsers)
{
    db::ClientDataSet cds;
    reports_test::preencherMovimentos(cds, 4);
    TdmFastReport r;
    r.setDataSet(&cds);
    DefinicaoRelatorio d = reports_test::definicaoMovimentos();
    // The ordering page starts with only the available-fields list, so the check for missing
    // controls below has something to report.
    d.dialogos.append({QStringLiteral("dpOrdenacao"), QStringLiteral("Ordem"), {{QStringLiteral("ListBox"), QStringLiteral("listDisp"), {}}}});
    r.frxReport().setDefinicao(d);
    r.DefinirVariaveis();
    r.PrepararOrdenacao();
    // Preparing the ordering on a definition that has an ordering page sets the mode to "OP".
    EXPECT_EQ(r.ModoOrdenacao, QStringLiteral("OP"));
    int dialogos = 0;
    r.janelas.dialogoOrdenacao = [&](TdmFastReport& rr) -> std::optional<std::pair<QString, QString>> {
        ++dialogos;
        TfrmOrdenacaoRelatorio w(rr);
        w.show();
        EXPECT_EQ(w.listSelec()->count(), 0);
        const int antes = w.listDisp()->count();
        auto* lista = w.listDisp();
        // The item is scrolled into view after processing pending events, so its rectangle is
        // valid when the clicks are sent.
        const auto duplo = [](QListWidget* l, const QString& texto) {
            QListWidgetItem* i = l->findItems(texto, Qt::MatchExactly).value(0);
            ASSERT_NE(i, nullptr) << texto.toStdString();
            QApplication::processEvents();
            l->scrollToItem(i);
            // A double click on an item view starts with the press of its first click.
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(i).center());
            QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(i).center());
        };
        // QTDE_MV, PROD_MV and DATA_MV move to the selected list, then DATA_MV goes back, leaving
        // two fewer available fields.
        duplo(lista, QStringLiteral("QTDE_MV"));
        duplo(lista, QStringLiteral("PROD_MV"));
        duplo(lista, QStringLiteral("DATA_MV"));
        duplo(w.listSelec(), QStringLiteral("DATA_MV"));
        EXPECT_EQ(w.listDisp()->count(), antes - 2);
        // Row 1 is PROD_MV. One move up puts it first, and the second press finds it already
        // first.
        w.listSelec()->setCurrentRow(1);
        QTest::mouseClick(w.sbUp(), Qt::LeftButton);
        QTest::mouseClick(w.sbUp(), Qt::LeftButton); // already at the top
        w.cbOrdenarDecrescente()->setChecked(true);
        EXPECT_EQ(w.Dataset(), QStringLiteral("frxDBDataset1"));
        // The dataset and order string are returned to ObjetoClicado, which applies them to the
        // report.
        return std::pair{w.Dataset(), w.Ordem()};
    };
    r.ObjetoClicado(QStringLiteral("mmProduto"));
    EXPECT_EQ(dialogos, 0); // not designing
    r.Projetando = true;
    r.ObjetoClicado(QStringLiteral("mmProduto"));
    EXPECT_EQ(dialogos, 0);
    // The object click is refused silently for this user: no dialog and no message box.
    Sistema()->setUsuarioLogado(QStringLiteral("MARIA"));
    r.ObjetoClicado(QStringLiteral("mmProduto"));
    EXPECT_EQ(dialogos, 0); // no right to change reports
    EXPECT_EQ(caixas.count(), 0);

    // The support user may, once the dialog page has its lists and buttons.
    Sistema()->setUsuarioLogado(QStringLiteral("ZELVAR"));
    r.ObjetoClicado(QStringLiteral("mmProduto"));
    EXPECT_EQ(dialogos, 0);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Relatório \"Movimentos\": a página \"dpOrdenacao\" não tem os controles listSelec, sbUp, sbDown."));
    caixas.clear();
    d.dialogos[0].controles = {{QStringLiteral("ListBox"), QStringLiteral("listDisp"), {}},
                               {QStringLiteral("ListBox"), QStringLiteral("listSelec"), {}},
                               {QStringLiteral("SpeedButton"), QStringLiteral("sbUp"), {}},
                               {QStringLiteral("SpeedButton"), QStringLiteral("sbDown"), {}},
                               {QStringLiteral("CheckBox"), QStringLiteral("cbOrdenarDecrescente"), {}}};
    // d is a copy of the definition, so the new controls are written into the engine's own
    // definition.
    r.frxReport().definicao().dialogos = d.dialogos;
    r.ObjetoClicado(QStringLiteral("mmProduto"));
    EXPECT_EQ(dialogos, 1);
    // PROD_MV comes first after the move up and QTDE_MV follows, with the descending flag added to
    // the order string.
    EXPECT_EQ(r.Ordenacao, QStringLiteral("PROD_MV;QTDE_MV @DESC"));
    // The report is prepared again with the new order, so the first page shows the product-ordered
    // rows.
    EXPECT_TRUE(r.preparado().textoPagina(0).contains(QStringLiteral("Tipo: S\n1003 1"))) << r.preparado().textoPagina(0).toStdString();
}

} // namespace
