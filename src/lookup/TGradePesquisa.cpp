/*
 * A read-only, single-row grid over ModeloGradePesquisa that keeps its current row and the
 * dataset's record number in step. Moving the selection sets the dataset's record. A model reset
 * or the dataset's currentChanged signal calls seguirDataSet, which selects the dataset's record,
 * and m_sincronizando keeps the two directions from echoing. A header click sorts through the
 * model.
 */
#include "TGradePesquisa.h"

#include "ModeloGradePesquisa.h"

#include "db/ClientDataSet.h"

#include <QHeaderView>
#include <QMouseEvent>

TGradePesquisa::TGradePesquisa(QWidget* parent) : QTableView(parent), m_modelo(new ModeloGradePesquisa(nullptr, this))
{
    setModel(m_modelo);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    connect(m_modelo, &QAbstractItemModel::modelReset, this, &TGradePesquisa::seguirDataSet);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
        db::ClientDataSet* ds = dataSet();
        if (m_sincronizando || !atual.isValid() || !ds || !ds->active()) return;
        // recNo counts from 1 and rows from 0, so row 0 is record 1; the check avoids moving the
        // dataset to where it already is.
        if (ds->recNo() != atual.row() + 1) ds->setRecNo(atual.row() + 1);
    });
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TGradePesquisa::ordenarPorTitulo);
}

void TGradePesquisa::ordenarPorTitulo(int coluna)
{
    // The order is kept here: the header turns its own indicator on a click before it
    // says which title was clicked.
    m_ordem = coluna == m_colunaOrdenada && m_ordem == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_colunaOrdenada = coluna;
    m_modelo->sort(coluna, m_ordem);
    horizontalHeader()->setSortIndicator(coluna, m_ordem);
    horizontalHeader()->setSortIndicatorShown(true);
}

db::ClientDataSet* TGradePesquisa::dataSet() const
{
    return m_modelo->dataSet();
}

void TGradePesquisa::setDataSet(db::ClientDataSet* dataSet)
{
    m_modelo->setDataSet(dataSet);
    // UniqueConnection keeps repeated calls with the same dataset from following it twice.
    if (dataSet)
        connect(dataSet, &db::ClientDataSet::currentChanged, this, &TGradePesquisa::seguirDataSet,
                Qt::UniqueConnection);
}

void TGradePesquisa::irParaLinha(int linha)
{
    if (linha < 0 || linha >= m_modelo->rowCount()) return;
    // Keeps the current column, or column 0 when there is none.
    const QModelIndex i = m_modelo->index(linha, qMax(0, currentIndex().column()));
    setCurrentIndex(i);
    selectRow(linha);
}

void TGradePesquisa::seguirDataSet()
{
    db::ClientDataSet* ds = dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return;
    const int linha = ds->recNo() - 1;
    if (currentIndex().row() == linha) return;
    m_sincronizando = true;
    setCurrentIndex(m_modelo->index(linha, qMax(0, currentIndex().column())));
    selectRow(linha);
    m_sincronizando = false;
}

void TGradePesquisa::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (m_onDblClick) m_onDblClick();
}
