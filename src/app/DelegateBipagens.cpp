#include "DelegateBipagens.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kMargem = 3;
// Seven columns of the twenty rows, twice over while a column is being resized.
constexpr int kTextosGuardados = 2 * 7 * 21;

} // namespace

DelegateBipagens::DelegateBipagens(QObject* parent) : QStyledItemDelegate(parent), m_textos(kTextosGuardados) {}

const QStaticText& DelegateBipagens::preparado(const QString& texto, int largura, const QFont& fonte) const
{
    const QString chave = QString::number(largura) + QLatin1Char('\x1f') + texto;
    if (QStaticText* t = m_textos.object(chave))
        return *t;
    auto* t = new QStaticText(QFontMetrics(fonte).elidedText(texto, Qt::ElideRight, largura));
    t->setTextFormat(Qt::PlainText);
    t->prepare(QTransform(), fonte);
    m_textos.insert(chave, t);
    return *t;
}

void DelegateBipagens::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant fundo = index.data(Qt::BackgroundRole);
    if (fundo.canConvert<QBrush>())
        painter->fillRect(option.rect, fundo.value<QBrush>());
    const QString texto = index.data(Qt::DisplayRole).toString();
    if (texto.isEmpty())
        return;
    const int largura = option.rect.width() - 2 * kMargem;
    if (largura <= 0)
        return;
    const QStaticText& t = preparado(texto, largura, option.font);
    // The text is already cut to the cell's width: no clipping, no saved painter state; the
    // view sets its own pen for the grid.
    const QVariant frente = index.data(Qt::ForegroundRole);
    painter->setPen(frente.canConvert<QBrush>() ? frente.value<QBrush>().color()
                                                : option.palette.color(QPalette::Text));
    if (painter->font() != option.font)
        painter->setFont(option.font);
    const qreal topo = option.rect.top() + (option.rect.height() - t.size().height()) / 2;
    painter->drawStaticText(QPointF(option.rect.left() + kMargem, topo), t);
}
