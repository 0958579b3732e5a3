#pragma once

#include <QTableView>

// The list of scans. Each scan puts a row on top and moves every row below it down one; a
// table view lays itself out and paints every visible cell again for that. Here, when the
// list shows its first row and the rows have one height, the rows already painted are moved
// down by their pixels and only the new row is painted: the scan pays for one row, not
// twenty. Any other change (a resize, a scrolled list, a reset) is laid out and painted as
// a table view does.
class TabelaBipagens : public QTableView
{
    Q_OBJECT
public:
    explicit TabelaBipagens(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    bool podePintarDireto() const;
    void linhasInseridas(const QModelIndex& pai, int primeira, int ultima);
    void linhasRemovidas(const QModelIndex& pai, int primeira, int ultima);
    bool podeDeslocar() const;

    // Rows were moved by their pixels since the last layout: the next one needs no repaint.
    bool m_deslocada = false;
};
