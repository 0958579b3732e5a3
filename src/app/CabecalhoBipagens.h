#pragma once

#include <QHeaderView>

// The column titles of the list of scans. A table view asks its header for its size each
// time it lays itself out, which it does after every scan, and a header answers by measuring
// every title again. The titles, their font and the style change rarely: the size is
// measured once and kept until one of them changes.
class CabecalhoBipagens : public QHeaderView
{
    Q_OBJECT
public:
    explicit CabecalhoBipagens(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* model) override;

protected:
    bool event(QEvent* e) override;

private:
    void esquecer() { m_tamanho = QSize(); }

    mutable QSize m_tamanho;
};
