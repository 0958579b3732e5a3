#pragma once

#include <QCache>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <utility>

// Paints the list of scans. Each scan moves every row down one, so the whole list is painted
// again after every scan; the style's own painting lays each cell's text out anew, which
// costs the scan a few milliseconds. Here each text is laid out once, when its row first
// shows, and drawn from that layout at every later paint.
class DelegateBipagens : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DelegateBipagens(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QStaticText& preparado(const QString& texto, int largura, const QFont& fonte) const;
    QColor corGrade(const QStyleOptionViewItem& option) const;

    // Keyed by text and width: a row keeps its layouts as it moves down, a column that
    // changes width lays its texts out again.
    using Chave = std::pair<int, QString>;
    mutable QCache<Chave, QStaticText> m_textos;
    // The style's grid colour, asked once per palette.
    mutable QColor m_corGrade;
    mutable qint64 m_paletaGrade = 0;
};
