#include "TabelaBipagens.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <utility>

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

bool TabelaBipagens::podePintarDireto() const
{
    // The plain case of this list: one delegate, no selection, no alternate colours, no grid
    // of the view's own, sections in their own order and none hidden, left to right. (The
    // list never joins cells: a table view tells no one whether it has spans.)
    const QHeaderView* linhas = verticalHeader();
    const QHeaderView* colunas = horizontalHeader();
    if (!model() || showGrid() || alternatingRowColors() || selectionMode() != NoSelection ||
        isRightToLeft() || linhas->sectionsMoved() || colunas->sectionsMoved() || linhas->sectionsHidden() ||
        colunas->sectionsHidden())
        return false;
    for (int c = 0; c < colunas->count(); ++c)
        if (itemDelegateForColumn(c))
            return false;
    return true;
}

void TabelaBipagens::paintEvent(QPaintEvent* evento)
{
    // A table view sets up every cell's options, looks for spans, selection, hover and focus,
    // and draws the style's row panel under each cell; this list has none of those, and its
    // delegate paints each cell whole. Here the cells of the strip to paint go straight to
    // the delegate, with one set of options.
    if (!podePintarDireto()) {
        QTableView::paintEvent(evento);
        return;
    }
    // The sections an area of the viewport covers, in order; none when it lies past the last.
    const auto faixa = [](const QHeaderView* h, int de, int ate) -> std::pair<int, int> {
        const int primeira = h->visualIndexAt(de);
        if (primeira < 0)
            return {0, -1};
        const int ultima = h->visualIndexAt(ate);
        return {primeira, ultima < 0 ? h->count() - 1 : ultima};
    };
    QStyleOptionViewItem opcao;
    initViewItemOption(&opcao);
    QAbstractItemDelegate* delegate = itemDelegate();
    QAbstractItemModel* m = model();
    QPainter pintor(viewport());
    for (const QRect& area : evento->region()) {
        const auto [primeira, ultima] = faixa(verticalHeader(), area.top(), area.bottom());
        const auto [esquerda, direita] = faixa(horizontalHeader(), area.left(), area.right());
        for (int linha = primeira; linha <= ultima; ++linha) {
            const int y = rowViewportPosition(linha);
            const int altura = rowHeight(linha);
            for (int coluna = esquerda; coluna <= direita; ++coluna) {
                opcao.rect = QRect(columnViewportPosition(coluna), y, columnWidth(coluna), altura);
                delegate->paint(&pintor, opcao, m->index(linha, coluna, rootIndex()));
            }
        }
    }
}
