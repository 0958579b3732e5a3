/*
 * Builds a search dialog where a query feeds a provider, the provider feeds a client dataset, and
 * the dataset feeds the grid. The caller fills Pesquisa(), TituloJanela and MultiplaSelecao before
 * exec, because showEvent reads them to fill the "search by" combo, set the title and restore the
 * remembered choice. Enter in the text box, or the search button, rebuilds the statement from the
 * combo index and the typed text, then reopens the dataset. OK or a double-click takes the return
 * column of the current row. done() stores the combo choice before the window closes.
 */
#include "TfrmPesquisaPadrao.h"

#include "ModeloGradePesquisa.h"
#include "TGradePesquisa.h"

#include "controls/TWQButton.h"
#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "db/Query.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Object names match the member names, so other code can find each part with findChild by name.
TfrmPesquisaPadrao::TfrmPesquisaPadrao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPesquisaPadrao"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    resize(696, 366);

    sqlPesquisa = new db::Query(this);
    sqlPesquisa->setObjectName(QStringLiteral("sqlPesquisa"));
    dspPesquisa = new db::DataSetProvider(this);
    dspPesquisa->setObjectName(QStringLiteral("dspPesquisa"));
    // The query is the provider's source and the provider is the client dataset's source, so
    // opening cdsPesquisa runs sqlPesquisa.
    dspPesquisa->setDataSet(sqlPesquisa);
    cdsPesquisa = new db::ClientDataSet(this);
    cdsPesquisa->setObjectName(QStringLiteral("cdsPesquisa"));
    cdsPesquisa->setProvider(dspPesquisa);

    auto* topo = new QWidget(this);
    auto* lt = new QHBoxLayout(topo);
    auto* lb = new QLabel(QStringLiteral("Pesquisar Por:"), topo);
    cbPesquisaPor = new QComboBox(topo);
    cbPesquisaPor->setObjectName(QStringLiteral("cbPesquisaPor"));
    // Tab skips the combo; it takes focus only when clicked, so keyboard focus stays on the text
    // box and the grid.
    cbPesquisaPor->setFocusPolicy(Qt::ClickFocus);
    edPesquisa = new QLineEdit(topo);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    btnPesquisar = new TWQButton(QStringLiteral("Pesquisar"), QStringLiteral("PESQUISAR"), topo);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    // The search button never becomes the default button, so Enter does not search unless the text
    // box's event filter asks for it.
    btnPesquisar->setAutoDefault(false);
    lt->addWidget(lb);
    lt->addWidget(cbPesquisaPor);
    lt->addWidget(edPesquisa, 1);
    lt->addWidget(btnPesquisar);

    DBGrid1 = new TGradePesquisa(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(cdsPesquisa);
    // A double-click on a row does exactly what OK does.
    DBGrid1->setOnDblClick([this] { btGravarClick(); });

    auto* base = new QWidget(this);
    auto* lb2 = new QHBoxLayout(base);
    lbCodSel = new QLabel(QStringLiteral("Codigos Selecionados: "), base);
    lbCodSel->setObjectName(QStringLiteral("lbCodSel"));
    lbCodSel->setVisible(false);
    BitBtn2 = new TWQButton(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), base);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setFocusPolicy(Qt::ClickFocus);
    BitBtn2->setAutoDefault(true);
    btGravar = new TWQButton(QStringLiteral("OK"), QStringLiteral("OK"), base);
    btGravar->setObjectName(QStringLiteral("btGravar"));
    // OK is the default: Enter on the grid picks the row; Enter on a focused button
    // presses that one, Escape closes without picking.
    btGravar->setAutoDefault(true);
    btGravar->setDefault(true);
    lb2->addWidget(lbCodSel, 1);
    lb2->addWidget(BitBtn2);
    lb2->addWidget(btGravar);

    auto* l = new QVBoxLayout(this);
    l->addWidget(topo);
    l->addWidget(DBGrid1, 1);
    l->addWidget(base);

    connect(btnPesquisar, &QPushButton::clicked, this, &TfrmPesquisaPadrao::btnPesquisarClick);
    connect(btGravar, &QPushButton::clicked, this, &TfrmPesquisaPadrao::btGravarClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The filter catches Enter in the text box before the dialog treats it as a press of the
    // default OK button.
    edPesquisa->installEventFilter(this);
    // If fetching the main connection throws, the error is swallowed and the window is still
    // built, with no connection on the query.
    try {
        sqlPesquisa->setConnection(Sistema()->connPrincipal());
    } catch (const std::exception&) {
    }
}

TfrmPesquisaPadrao::~TfrmPesquisaPadrao() = default;

void TfrmPesquisaPadrao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events sent by the window system, such as a restore after minimizing, are skipped, so
    // the combo and the remembered choice are not reset while the window is open.
    if (event->spontaneous()) return;
    cbPesquisaPor->clear();
    // Combo items follow the order of CamposOferecidos(); the combo index is what MontarSQL later
    // receives.
    for (int i : m_pesquisa.CamposOferecidos())
        cbPesquisaPor->addItem(m_pesquisa.Campos[i].Titulo);
    m_campoRetorno = m_pesquisa.CampoRetorno();
    cbPesquisaPor->setCurrentIndex(cbPesquisaPor->count() > 0 ? 0 : -1);
    setWindowTitle(TituloJanela);
    // Preferences are keyed by the window title, created on each show and released in done().
    m_preferencias = std::make_unique<PreferenciasPesquisa>(TituloJanela);
    const int lembrado = cbPesquisaPor->findText(m_preferencias->PesquisaPor());
    // The remembered column is applied only if it is set and still among the titles; otherwise the
    // first item stays selected.
    if (!m_preferencias->PesquisaPor().isEmpty() && lembrado >= 0) cbPesquisaPor->setCurrentIndex(lembrado);
    if (MultiplaSelecao) {
        lbCodSel->setVisible(true);
        btGravar->setText(QStringLiteral("Adicionar"));
    }
    edPesquisa->setFocus();
}

void TfrmPesquisaPadrao::btnPesquisarClick()
{
    // Both datasets are closed before the statement changes, so open() runs the new statement and
    // not cached rows.
    sqlPesquisa->close();
    cdsPesquisa->close();
    m_ultimoSql = m_pesquisa.MontarSQL(cbPesquisaPor->currentIndex(), edPesquisa->text());
    sqlPesquisa->setSql(m_ultimoSql);
    cdsPesquisa->open();
    // Widths in Campos are in characters: a Largura of 10 with an average character width of 7 px
    // gives 70 px.
    const int caractere = DBGrid1->fontMetrics().averageCharWidth();
    // Columns of Campos are matched to result fields by position. The loop stops at the shorter of
    // the two lists, and SemFormato columns keep the dataset's own title and width.
    for (int i = 0; i < m_pesquisa.Campos.size() && i < cdsPesquisa->fieldCount(); ++i) {
        const TCampoPesquisa& c = m_pesquisa.Campos[i];
        if (c.SemFormato) continue;
        DBGrid1->modelo()->definirTitulo(i, c.Titulo);
        if (c.Largura > 0) DBGrid1->setColumnWidth(i, c.Largura * caractere);
    }
    DBGrid1->seguirDataSet();
}

void TfrmPesquisaPadrao::btGravarClick()
{
    // When there is no row, no return column, or the return column is absent from the result,
    // single mode still closes as Accepted with CodigosSelecionados unchanged, and multiple mode
    // does nothing.
    if (!cdsPesquisa->active() || cdsPesquisa->isEmpty() || m_campoRetorno.isEmpty() ||
        cdsPesquisa->fieldIndex(m_campoRetorno) < 0) {
        if (!MultiplaSelecao) accept();
        return;
    }
    const QString valor = cdsPesquisa->fieldByName(m_campoRetorno).asString();
    if (!MultiplaSelecao) {
        CodigosSelecionados = valor;
        accept();
        return;
    }
    // Codes accumulate as a comma list, for example "12" then "15" gives "12, 15"; choosing a row
    // twice adds its code twice.
    CodigosSelecionados = CodigosSelecionados.isEmpty() ? valor : CodigosSelecionados + QStringLiteral(", ") + valor;
    lbCodSel->setText(QStringLiteral("Campo Selecionados: ") + CodigosSelecionados);
}

void TfrmPesquisaPadrao::done(int resultado)
{
    // Runs for both OK and Close. It writes only when a column is chosen and it differs from the
    // remembered one.
    if (m_preferencias && cbPesquisaPor->currentIndex() >= 0 &&
        cbPesquisaPor->currentText() != m_preferencias->PesquisaPor()) {
        try {
            // Only the column choice changes; the stored SubProcura value is written back as read.
            m_preferencias->Gravar(cbPesquisaPor->currentText(), m_preferencias->SubProcura());
        } catch (const std::exception& e) {
            // The window closes all the same; the box says why the choice was not kept.
            Erro(QString::fromUtf8(e.what()));
        }
    }
    // Releasing the preferences means a second done() call saves nothing, and the next show starts
    // fresh.
    m_preferencias.reset();
    QDialog::done(resultado);
}

bool TfrmPesquisaPadrao::eventFilter(QObject* objeto, QEvent* event)
{
    // Only key presses in the text box are handled; every other event goes to QDialog.
    if (objeto == edPesquisa && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter searches, also with nothing typed (every row), rather than closing.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            btnPesquisar->click();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, event);
}
