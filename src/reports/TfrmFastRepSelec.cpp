/*
 * Selection window over the runner's report list. The constructor copies each row's code,
 * description and default mark into a read-only three-column model and selects the row of the
 * list's current record. Column 0 keeps the code as an int in UserRole and the mark in UserRole+1.
 * "Imprimir" or a double click stores the current code and accepts, and "Fechar" stores 0 and
 * rejects. The hidden "Alterar" button opens the designer through the runner for the current code.
 */
#include "TfrmFastRepSelec.h"

#include "TdmFastReport.h"

#include "controls/TWQButton.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TfrmFastRepSelec::TfrmFastRepSelec(TdmFastReport& runner, QWidget* parent) : QDialog(parent), m_runner(runner)
{
    setObjectName(QStringLiteral("frmFastRepSelec"));
    setWindowTitle(QStringLiteral("Relatórios disponíveis"));
    resize(533, 232);
    auto* layout = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral(" Selecione o relatório "), this);
    auto* lg = new QVBoxLayout(grupo);
    m_grade = new QTableView(grupo);
    m_grade->setObjectName(QStringLiteral("dbgRepForm"));
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->verticalHeader()->hide();
    m_modelo = new QStandardItemModel(0, 3, this);
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Relatórios"), QStringLiteral("Padrão")});
    db::ClientDataSet& lista = runner.cdsRepForm();
    const int c = lista.fieldIndex(QStringLiteral("CODIGO_RP")), d = lista.fieldIndex(QStringLiteral("DESCRICAO_RP")),
              p = lista.fieldIndex(QStringLiteral("PADRAO_RP"));
    // If the list has no CODIGO_RP field (index -1), the grid stays empty.
    for (int i = 0; c >= 0 && i < lista.recordCount(); ++i) {
        const int padrao = lista.value(i, p).asInteger();
        // A null mark shows blank, 1 shows "1 - Sim", 0 shows "0 - Não", and any other value, such
        // as 2, shows blank; the raw integer is still stored for padraoAtual.
        const QString textoPadrao = lista.value(i, p).isNull() ? QString()
                                    : padrao == 1              ? QStringLiteral("1 - Sim")
                                    : padrao == 0              ? QStringLiteral("0 - Não")
                                                               : QString();
        auto* codigo = new QStandardItem(lista.value(i, c).asString());
        // The code is kept as data so codigoAtual reads the number without parsing the displayed
        // text.
        codigo->setData(lista.value(i, c).asInteger(), Qt::UserRole);
        codigo->setData(padrao, Qt::UserRole + 1);
        m_modelo->appendRow({codigo, new QStandardItem(lista.value(i, d).asString()), new QStandardItem(textoPadrao)});
    }
    m_grade->setModel(m_modelo);
    // The code and the default mark take what their titles and values need, whatever the
    // font; the description takes the rest. One line per report.
    m_grade->setWordWrap(false);
    QHeaderView* titulos = m_grade->horizontalHeader();
    titulos->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    titulos->setSectionResizeMode(1, QHeaderView::Stretch);
    titulos->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // recNo is treated as 1-based, so record 3 selects row 2 and a value of 0 or less maps to row
    // 0. A value past the end is clamped: recNo 5 over 3 rows gives min(4, 2) = row 2.
    const int atual = std::max(0, lista.recNo() - 1);
    if (m_modelo->rowCount() > 0)
        m_grade->selectRow(std::min(atual, m_modelo->rowCount() - 1));
    lg->addWidget(m_grade);
    layout->addWidget(grupo, 1);
    auto* botoes = new QHBoxLayout;
    m_btVisualizar = new TWQButton(QStringLiteral("Imprimir"), QStringLiteral("IMPRIMIR"), this);
    m_btVisualizar->setObjectName(QStringLiteral("btVisualizar"));
    m_btModificar = new TWQButton(QStringLiteral("Alterar"), QStringLiteral("ALTERAR"), this);
    m_btModificar->setObjectName(QStringLiteral("btModificar"));
    // AtualizarBotoes only sets this button's enabled state; it stays hidden here.
    m_btModificar->hide();
    m_btDesistir = new TWQButton(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), this);
    m_btDesistir->setObjectName(QStringLiteral("btDesistir"));
    botoes->addStretch();
    botoes->addWidget(m_btVisualizar);
    botoes->addWidget(m_btModificar);
    botoes->addWidget(m_btDesistir);
    layout->addLayout(botoes);
    connect(m_btVisualizar, &QPushButton::clicked, this, &TfrmFastRepSelec::btVisualizarClick);
    connect(m_btModificar, &QPushButton::clicked, this, &TfrmFastRepSelec::btModificarClick);
    connect(m_btDesistir, &QPushButton::clicked, this, &TfrmFastRepSelec::btDesistirClick);
    connect(m_grade, &QTableView::doubleClicked, this, &TfrmFastRepSelec::btVisualizarClick);
    AtualizarBotoes();
}

void TfrmFastRepSelec::AtualizarBotoes()
{
    // Enabled only for one fixed user name, compared case-sensitively with the global Usuario.
    m_btModificar->setEnabled(Usuario == QLatin1String("ZELVAR"));
}

int TfrmFastRepSelec::codigoAtual() const
{
    const QModelIndex i = m_grade->currentIndex();
    // The code is read from column 0 whatever cell is current; with no current cell the result is
    // 0, the same as "Fechar".
    return i.isValid() ? m_modelo->item(i.row(), 0)->data(Qt::UserRole).toInt() : 0;
}

int TfrmFastRepSelec::padraoAtual() const
{
    const QModelIndex i = m_grade->currentIndex();
    // Same lookup as codigoAtual; with no current cell it returns 0, so the protection check in
    // btModificarClick does not apply.
    return i.isValid() ? m_modelo->item(i.row(), 0)->data(Qt::UserRole + 1).toInt() : 0;
}

void TfrmFastRepSelec::btVisualizarClick()
{
    // Double clicks also land here, so a click on any cell picks that row's code.
    m_codigo = codigoAtual();
    accept();
}

void TfrmFastRepSelec::btDesistirClick()
{
    // Zero tells the caller that no report was chosen.
    m_codigo = 0;
    reject();
}

void TfrmFastRepSelec::btModificarClick()
{
    // A default report (mark 1) is not opened while ProtegerPadrao is set. A code of 0 (no row) is
    // skipped, and the window stays open either way.
    if (padraoAtual() == 1 && ProtegerPadrao)
        return;
    const int codigo = codigoAtual();
    if (codigo > 0)
        m_runner.Projetar(codigo);
}
