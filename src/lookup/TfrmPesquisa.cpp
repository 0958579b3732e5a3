/*
 * Builds the general lookup: a query feeds a provider, which feeds a client dataset shown in a
 * grid. Above it are a search line and a button; below are a hidden code field and OK and Cancel.
 * Each search asks PesquisaTabela for statement lines built from the code field and the typed
 * text, and loads the whole result. It then titles the grid, either from TitulosCampos and
 * LargurasCampos or with default Código and Nome headings, where the Nome column stretches. Keys
 * typed in the search line drive search, confirm and row movement.
 */
#include "TfrmPesquisa.h"

#include "ModeloGradePesquisa.h"
#include "TGradePesquisa.h"

#include "controls/TWQButton.h"
#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "db/Query.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmPesquisa::TfrmPesquisa(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    // Removes the context-help button from the title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(516, 310);

    zPesq = new db::Query(this);
    zPesq->setObjectName(QStringLiteral("zPesq"));
    dspPesq = new db::DataSetProvider(this);
    dspPesq->setObjectName(QStringLiteral("dspPesq"));
    dspPesq->setDataSet(zPesq);
    cdsPesq = new db::ClientDataSet(this);
    cdsPesq->setObjectName(QStringLiteral("cdsPesq"));
    cdsPesq->setProvider(dspPesq);

    auto* topo = new QWidget(this);
    auto* lt = new QHBoxLayout(topo);
    auto* lb = new QLabel(QStringLiteral("Localizar"), topo);
    edPesq = new QLineEdit(topo);
    edPesq->setObjectName(QStringLiteral("edPesq"));
    lb->setBuddy(edPesq);
    btnPesquisa = new TWQButton(QStringLiteral("&Pesquisar"), QStringLiteral("PESQUISAR"), topo);
    btnPesquisa->setObjectName(QStringLiteral("btnPesquisa"));
    btnPesquisa->setAutoDefault(false);
    lt->addWidget(lb);
    lt->addWidget(edPesq, 1);
    lt->addWidget(btnPesquisa);

    dbgPesq = new TGradePesquisa(this);
    dbgPesq->setObjectName(QStringLiteral("dbgPesq"));
    QFont fonte(QStringLiteral("MS Sans Serif"), 8);
    fonte.setBold(true);
    dbgPesq->setFont(fonte);
    dbgPesq->setDataSet(cdsPesq);
    // Double-clicking a row presses OK, which accepts the dialog.
    dbgPesq->setOnDblClick([this] { btOk->click(); });

    auto* base = new QWidget(this);
    auto* lb2 = new QHBoxLayout(base);
    edtCodTabela = new QLineEdit(base);
    edtCodTabela->setObjectName(QStringLiteral("edtCodTabela"));
    // Never shown; callers put a list code here, and a non-empty code makes the first programmatic
    // show search at once.
    edtCodTabela->setVisible(false);
    btOk = new TWQButton(QStringLiteral("OK"), QStringLiteral("OK"), base);
    btOk->setObjectName(QStringLiteral("btOk"));
    // OK is the default: Enter on the grid picks the row; Enter on a focused button
    // presses that one, Escape closes without picking.
    btOk->setAutoDefault(true);
    btOk->setDefault(true);
    BitBtn3 = new TWQButton(QStringLiteral("Cancelar"), QStringLiteral("CANCELAR"), base);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(true);
    lb2->addWidget(edtCodTabela);
    lb2->addStretch(1);
    lb2->addWidget(btOk);
    lb2->addWidget(BitBtn3);

    auto* l = new QVBoxLayout(this);
    l->addWidget(topo);
    l->addWidget(dbgPesq, 1);
    l->addWidget(base);

    connect(btnPesquisa, &QPushButton::clicked, this, &TfrmPesquisa::btnPesquisaClick);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    edPesq->installEventFilter(this);
    // An exception from getting the main connection is swallowed so that construction still
    // completes.
    try {
        zPesq->setConnection(Sistema()->connPrincipal());
    } catch (const std::exception&) {
    }
}

TfrmPesquisa::~TfrmPesquisa() = default;

void TfrmPesquisa::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The automatic search runs only on a programmatic show with a list code; focus goes to the
    // search line on every show.
    if (!event->spontaneous() && !edtCodTabela->text().isEmpty()) btnPesquisaClick();
    edPesq->setFocus();
}

void TfrmPesquisa::btnPesquisaClick()
{
    // Kept so UltimoSQL can return the statement of the last search.
    m_ultimoSql = m_pesquisa.MontarSQL(edtCodTabela->text(), edPesq->text());
    zPesq->setSql(m_ultimoSql);
    // The whole result as one packet; the query is closed afterwards.
    cdsPesq->close();
    cdsPesq->open();
    zPesq->close();
    // Without caller titles, the two default headings are set and m_ajustar is turned on, so later
    // resizes keep the name column filling the grid.
    if (TitulosCampos.isEmpty()) {
        dbgPesq->modelo()->definirTitulo(0, QStringLiteral("Código"));
        dbgPesq->modelo()->definirTitulo(1, QStringLiteral("Nome"));
        m_ajustar = true;
        ajustarColunas();
    } else {
        m_ajustar = false;
        // Widths in LargurasCampos are counted in characters: "10" with an average character width
        // of 6 gives 60 pixels. Missing, non-numeric or zero entries leave the column's width as
        // it is, because value(i) gives an empty string that toInt rejects.
        const int caractere = dbgPesq->fontMetrics().averageCharWidth();
        for (int i = 0; i < TitulosCampos.size(); ++i) {
            dbgPesq->modelo()->definirTitulo(i, TitulosCampos[i]);
            bool ok = false;
            const int largura = LargurasCampos.value(i).toInt(&ok);
            if (ok && largura > 0) dbgPesq->setColumnWidth(i, largura * caractere);
        }
    }
    dbgPesq->seguirDataSet();
}

void TfrmPesquisa::ajustarColunas()
{
    // The second column (the name) takes the width the others leave.
    const int colunas = dbgPesq->modelo()->columnCount();
    // With fewer than two columns there is no name column to stretch.
    if (colunas < 2) return;
    int soma = 0;
    for (int c = 0; c < colunas; ++c)
        if (c != 1) soma += dbgPesq->columnWidth(c);
    // The sum of the other columns gets a margin of one per column plus 11. Example: 3 columns,
    // with columns 0 and 2 at 50 and 80, gives 130+3+11=144; a 500-pixel viewport leaves 356 for
    // column 1. If the viewport is narrower than the sum, column 1 falls to one average character
    // width.
    soma += colunas + 11;
    const int sobra = dbgPesq->viewport()->width() - soma;
    dbgPesq->setColumnWidth(1, qMax(sobra, dbgPesq->fontMetrics().averageCharWidth()));
}

void TfrmPesquisa::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Stretching follows resizes only for the default two-heading layout; caller widths are left
    // alone.
    if (m_ajustar) ajustarColunas();
}

bool TfrmPesquisa::eventFilter(QObject* objeto, QEvent* event)
{
    if (objeto == edPesq && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // With no current row this is -1, so Down goes to row 0 and Up stays at 0.
        const int linha = dbgPesq->currentIndex().row();
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnPesquisaClick();
            // Consuming Enter keeps it from the line edit and from the dialog, so it searches
            // instead of pressing the default OK button.
            return true;
        case Qt::Key_F1:
            // F1 in the search line confirms the current row, just as OK does.
            btOk->click();
            return true;
        case Qt::Key_Down:
            dbgPesq->irParaLinha(linha + 1);
            return true;
        case Qt::Key_Up:
            dbgPesq->irParaLinha(qMax(0, linha - 1));
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(objeto, event);
}
