#pragma once

#include <QTableView>
#include <functional>

class ModeloGradePesquisa;
namespace db {
class ClientDataSet;
}

// The data grid of the lookup windows. Its double-click handler is a replaceable value,
// so a search combo edit can put its own in place while it has the window open and give
// the window's back afterwards. The current row follows the dataset's cursor both ways.
class TGradePesquisa : public QTableView
{
    Q_OBJECT
public:
    using Manipulador = std::function<void()>;

    explicit TGradePesquisa(QWidget* parent = nullptr);

    ModeloGradePesquisa* modelo() const { return m_modelo; }
    db::ClientDataSet* dataSet() const;
    void setDataSet(db::ClientDataSet* dataSet);

    Manipulador OnDblClick() const { return m_onDblClick; }
    void setOnDblClick(Manipulador manipulador) { m_onDblClick = std::move(manipulador); }

    // Moves the selection (and the dataset) to the row.
    void irParaLinha(int linha);
    // Selects the dataset's current row after the data changed.
    void seguirDataSet();
    // Sorts the dataset by the column: ascending, or descending when it is sorted by that
    // column already; the title shows the order. A click on a title does this.
    void ordenarPorTitulo(int coluna);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ModeloGradePesquisa* m_modelo;
    Manipulador m_onDblClick;
    bool m_sincronizando = false;
    int m_colunaOrdenada = -1;
    Qt::SortOrder m_ordem = Qt::AscendingOrder;
};
