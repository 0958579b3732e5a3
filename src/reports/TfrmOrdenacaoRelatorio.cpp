/*
 * Builds the ordering dialog from the report's "dpOrdenacao" page, fills the available and
 * selected field lists for one dataset from the runner's stored ordering, and turns the selected
 * list back into an ordering text. Optional controls appear only when that page declares them.
 * Picking another dataset in the combo refills both lists through PreencherCampos. Dataset and
 * Ordem read the current state of the widgets and hold nothing of their own.
 */
#include "TfrmOrdenacaoRelatorio.h"

#include "TdmFastReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmOrdenacaoRelatorio::TfrmOrdenacaoRelatorio(TdmFastReport& runner, QWidget* parent) : QDialog(parent), m_runner(runner)
{
    setObjectName(QStringLiteral("dpOrdenacao"));
    // The page lookup can give null; then the title falls back to "Ordenação" and every optional
    // control below stays hidden.
    const relatorio::PaginaDialogo* pagina = runner.frxReport().definicao().dialogo(QStringLiteral("dpOrdenacao"));
    setWindowTitle(pagina && !pagina->titulo.isEmpty() ? pagina->titulo : QStringLiteral("Ordenação"));
    // True only when the page exists and declares a control with that name.
    const auto tem = [&](const char* nome) { return pagina && pagina->controle(QLatin1String(nome)); };
    auto* layout = new QGridLayout(this);
    m_listaDB = new QComboBox(this);
    m_listaDB->setObjectName(QStringLiteral("cbListaDB"));
    m_listaDB->addItems(runner.ListaDatasets());
    // A hidden combo still holds the datasets, and its current text still chooses the dataset that
    // is shown and returned.
    m_listaDB->setVisible(tem("cbListaDB"));
    layout->addWidget(m_listaDB, 0, 0, 1, 3);
    m_disp = new QListWidget(this);
    m_disp->setObjectName(QStringLiteral("listDisp"));
    m_selec = new QListWidget(this);
    m_selec->setObjectName(QStringLiteral("listSelec"));
    layout->addWidget(m_disp, 1, 0, 3, 1);
    layout->addWidget(m_selec, 1, 1, 3, 1);
    // Each tool button goes into column 2 at the given grid row, beside the two lists.
    const auto botao = [&](const char* nome, const QString& texto, int linha) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(nome));
        b->setText(texto);
        layout->addWidget(b, linha, 2);
        return b;
    };
    m_up = botao("sbUp", QStringLiteral("▲"), 1);
    m_down = botao("sbDown", QStringLiteral("▼"), 2);
    m_ordenarDisp = botao("sbOrdenarCamposDisp", QStringLiteral("A-Z"), 3);
    m_ordenarDisp->setVisible(tem("sbOrdenarCamposDisp"));
    m_decrescente = new QCheckBox(QStringLiteral("Ordenar decrescente"), this);
    m_decrescente->setObjectName(QStringLiteral("cbOrdenarDecrescente"));
    m_decrescente->setVisible(tem("cbOrdenarDecrescente"));
    layout->addWidget(m_decrescente, 4, 0, 1, 3);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->setObjectName(QStringLiteral("botoes"));
    layout->addWidget(botoes, 5, 0, 1, 3);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // takeItem removes the item from one list and gives it up, so it can be appended to the end of
    // the other list without copying it.
    connect(m_disp, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { m_selec->addItem(m_disp->takeItem(m_disp->row(i))); });
    connect(m_selec, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { m_disp->addItem(m_selec->takeItem(m_selec->row(i))); });
    connect(m_up, &QToolButton::clicked, this, [this] { mover(-1); });
    connect(m_down, &QToolButton::clicked, this, [this] { mover(1); });
    connect(m_ordenarDisp, &QToolButton::clicked, this, [this] { m_disp->sortItems(); });
    // addItems already emitted currentTextChanged before this connection existed, so the first
    // fill must be done by hand on the next line.
    connect(m_listaDB, &QComboBox::currentTextChanged, this, &TfrmOrdenacaoRelatorio::PreencherCampos);
    PreencherCampos(m_listaDB->currentText());
}

// Moves the current selected field one place up (-1) or down (1). If nothing is selected or the
// target falls outside the list, nothing happens: with 3 items, row 2 and step 1 give target 3,
// which is refused.
void TfrmOrdenacaoRelatorio::mover(int passo)
{
    const int linha = m_selec->currentRow();
    const int destino = linha + passo;
    if (linha < 0 || destino < 0 || destino >= m_selec->count())
        return;
    // The take shrinks the list before the insert. For example, [a,b,c] with row 0 and step 1
    // becomes [b,c], and inserting a at 1 gives [b,a,c].
    m_selec->insertItem(destino, m_selec->takeItem(linha));
    m_selec->setCurrentRow(destino);
}

QString TfrmOrdenacaoRelatorio::Dataset() const
{
    return m_listaDB->currentText();
}

// Joins the selected names with ';' and adds " @DESC" when descending is checked. Fields A and B
// with the box checked give "A;B @DESC". An empty selection gives an empty text even when the box
// is checked.
QString TfrmOrdenacaoRelatorio::Ordem() const
{
    QStringList campos;
    for (int i = 0; i < m_selec->count(); ++i)
        campos << m_selec->item(i)->text();
    if (campos.isEmpty())
        return {};
    return campos.join(QLatin1Char(';')) + (m_decrescente->isChecked() ? QStringLiteral(" @DESC") : QString());
}

void TfrmOrdenacaoRelatorio::PreencherCampos(const QString& dataset)
{
    // Both lists are cleared first, so an unknown dataset name leaves them empty.
    m_disp->clear();
    m_selec->clear();
    db::ClientDataSet* cds = m_runner.DatasetPorNome(dataset);
    if (!cds)
        return;
    for (const auto& f : cds->fieldDefs())
        m_disp->addItem(f.name);
    // One shared ordering text is used, except in mode "TD". There the entry whose frxUserName
    // matches the dataset is taken, the last match wins, and no match means no ordering.
    QString ordem = m_runner.Ordenacao;
    if (m_runner.ModoOrdenacao == QLatin1String("TD")) {
        ordem.clear();
        for (const auto& o : m_runner.ordenacoes)
            if (o.frxUserName == dataset)
                ordem = o.ordenacao;
    }
    // The descending marker is looked for anywhere in the text.
    m_decrescente->setChecked(ordem.contains(QLatin1String("@DESC")));
    // The marker is removed and the rest is split on ';' with empty parts skipped. "B;A @DESC"
    // gives selected B then A. Each name is added even when the dataset has no such field.
    for (const QString& c : QString(ordem).remove(QLatin1String("@DESC")).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        m_selec->addItem(c.trimmed());
        // MatchFixedString compares without case, so "nome" removes an available "NOME". The taken
        // item is owned here, hence the delete.
        for (QListWidgetItem* i : m_disp->findItems(c.trimmed(), Qt::MatchFixedString))
            delete m_disp->takeItem(m_disp->row(i));
    }
}
