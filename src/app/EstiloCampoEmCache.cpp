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
    const QRect r = opcao ? opcao->rect : QRect();
    if (elemento != PE_PanelLineEdit || r.isEmpty() || !pintor->transform().isIdentity()) {
        QProxyStyle::drawPrimitive(elemento, opcao, pintor, widget);
        return;
    }
    const qreal escala = pintor->device() ? pintor->device()->devicePixelRatioF() : 1.0;
    // Everything the style reads to draw the panel: size, state (focus, enabled, read-only),
    // the frame's width and the palette's colours.
    const auto* quadro = qstyleoption_cast<const QStyleOptionFrame*>(opcao);
    const QString chave = QStringLiteral("gavinet-campo-%1x%2-%3-%4-%5-%6-%7")
                              .arg(r.width())
                              .arg(r.height())
                              .arg(static_cast<uint>(opcao->state))
                              .arg(opcao->palette.cacheKey())
                              .arg(quadro ? quadro->lineWidth : -1)
                              .arg(quadro ? static_cast<int>(quadro->features) : -1)
                              .arg(escala);
    QPixmap desenho;
    if (!QPixmapCache::find(chave, &desenho)) {
        desenho = QPixmap((QSizeF(r.size()) * escala).toSize());
        desenho.setDevicePixelRatio(escala);
        desenho.fill(Qt::transparent);
        QPainter p(&desenho);
        QStyleOption* copia = nullptr;
        QStyleOptionFrame opcaoQuadro;
        QStyleOption opcaoSimples;
        if (quadro) {
            opcaoQuadro = *quadro;
            copia = &opcaoQuadro;
        } else {
            opcaoSimples = *opcao;
            copia = &opcaoSimples;
        }
        copia->rect = QRect(QPoint(0, 0), r.size());
        QProxyStyle::drawPrimitive(elemento, copia, &p, widget);
        p.end();
        QPixmapCache::insert(chave, desenho);
    }
    pintor->drawPixmap(r.topLeft(), desenho);
}
