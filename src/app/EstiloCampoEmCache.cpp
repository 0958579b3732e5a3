#include "EstiloCampoEmCache.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOption>

EstiloCampoEmCache::EstiloCampoEmCache() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void EstiloCampoEmCache::drawPrimitive(PrimitiveElement elemento, const QStyleOption* opcao, QPainter* pintor,
                                       const QWidget* widget) const
{
    // A line edit's panel comes with its frame's options; anything else is drawn as it is.
    const auto* quadro = qstyleoption_cast<const QStyleOptionFrame*>(opcao);
    const QRect r = quadro ? quadro->rect : QRect();
    if (elemento != PE_PanelLineEdit || r.isEmpty() || !pintor->transform().isIdentity()) {
        QProxyStyle::drawPrimitive(elemento, opcao, pintor, widget);
        return;
    }
    const qreal escala = pintor->device() ? pintor->device()->devicePixelRatioF() : 1.0;
    // Everything the style reads to draw the panel: size, state (focus, enabled, read-only),
    // the frame's width and the palette's colours.
    const QString chave = QStringLiteral("gavinet-campo-%1x%2-%3-%4-%5-%6-%7")
                              .arg(r.width())
                              .arg(r.height())
                              .arg(static_cast<uint>(quadro->state))
                              .arg(quadro->palette.cacheKey())
                              .arg(quadro->lineWidth)
                              .arg(static_cast<int>(quadro->features))
                              .arg(escala);
    QPixmap desenho;
    if (!QPixmapCache::find(chave, &desenho)) {
        desenho = QPixmap((QSizeF(r.size()) * escala).toSize());
        desenho.setDevicePixelRatio(escala);
        desenho.fill(Qt::transparent);
        QPainter p(&desenho);
        QStyleOptionFrame naOrigem = *quadro;
        naOrigem.rect = QRect(QPoint(0, 0), r.size());
        QProxyStyle::drawPrimitive(elemento, &naOrigem, &p, widget);
        p.end();
        QPixmapCache::insert(chave, desenho);
    }
    pintor->drawPixmap(r.topLeft(), desenho);
}
