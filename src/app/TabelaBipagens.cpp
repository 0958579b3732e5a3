#include "TabelaBipagens.h"

#include <QHeaderView>
#include <QScrollBar>

TabelaBipagens::TabelaBipagens(QWidget* parent) : QTableView(parent) {}

void TabelaBipagens::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* antigo = this->model())
        disconnect(antigo, nullptr, this, nullptr);
    QTableView::setModel(model);
    m_deslocada = false;
    if (!model)
        return;
    // After the view's and its headers' own handlers, which have only asked for a layout.
    connect(model, &QAbstractItemModel::rowsInserted, this, &TabelaBipagens::linhasInseridas);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TabelaBipagens::linhasRemovidas);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_deslocada = false; });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { m_deslocada = false; });
}

bool TabelaBipagens::podeDeslocar() const
{
    const QHeaderView* linhas = verticalHeader();
    return isVisible() && verticalScrollBar()->value() == 0 && linhas->sectionResizeMode(0) == QHeaderView::Fixed &&
           rootIndex() == QModelIndex();
}

void TabelaBipagens::linhasInseridas(const QModelIndex& pai, int primeira, int ultima)
{
    if (pai.isValid() || primeira != 0 || !podeDeslocar()) {
        m_deslocada = false;
        viewport()->update();
        return;
    }
    int altura = 0;
    for (int linha = primeira; linha <= ultima; ++linha)
        altura += rowHeight(linha);
    // Moves what is on screen and asks to paint only the strip it uncovered: the new rows.
    viewport()->scroll(0, altura);
    m_deslocada = true;
}

void TabelaBipagens::linhasRemovidas(const QModelIndex& pai, int primeira, int /*ultima*/)
{
    // Only the last rows leaving (the oldest scan) keep the others in place on screen.
    if (pai.isValid() || primeira == 0 || primeira < model()->rowCount() || !podeDeslocar()) {
        m_deslocada = false;
        viewport()->update();
        return;
    }
    // What was drawn from the first removed row down is stale now.
    const int topo = rowViewportPosition(primeira - 1) + rowHeight(primeira - 1);
    if (topo < viewport()->height())
        viewport()->update(0, topo, viewport()->width(), viewport()->height() - topo);
    m_deslocada = true;
}

void TabelaBipagens::doItemsLayout()
{
    if (!m_deslocada) {
        QTableView::doItemsLayout();
        return;
    }
    m_deslocada = false;
    // The rows are in place on screen already: the scroll bars and headers follow the new
    // row count, and nothing is painted again. A read-only list has no editors to place.
    updateGeometries();
    if (!verticalHeader()->updatesEnabled())
        verticalHeader()->setUpdatesEnabled(true);
}
