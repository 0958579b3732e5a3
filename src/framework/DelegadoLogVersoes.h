#pragma once

#include <QStyledItemDelegate>

// Paints the cells of versions newer than the running program in red (blue when selected),
// so the operator sees which changes this installation does not have yet.
class DelegadoLogVersoes : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor CorFundoNova() { return QColor(255, 128, 128); }
    static QColor CorFundoNovaSelecionada() { return QColor(0, 128, 255); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
