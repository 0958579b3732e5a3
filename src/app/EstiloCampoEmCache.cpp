#include "EstiloCampoEmCache.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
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
    const Chave chave{r.width(),
                      r.height(),
                      static_cast<uint>(quadro->state),
                      quadro->palette.cacheKey(),
                      quadro->lineWidth,
                      static_cast<int>(quadro->features),
                      escala};
    auto it = m_paineis.constFind(chave);
    if (it == m_paineis.constEnd()) {
        QPixmap novo((QSizeF(r.size()) * escala).toSize());
        novo.setDevicePixelRatio(escala);
        novo.fill(Qt::transparent);
        QPainter p(&novo);
        QStyleOptionFrame naOrigem = *quadro;
        naOrigem.rect = QRect(QPoint(0, 0), r.size());
        QProxyStyle::drawPrimitive(elemento, &naOrigem, &p, widget);
        p.end();
        // A few fields in a few states; a window resized many times starts again.
        if (m_paineis.size() >= kMaximoPaineis)
            m_paineis.clear();
        it = m_paineis.insert(chave, novo);
    }
    const QPixmap& desenho = *it;
    pintor->drawPixmap(r.topLeft(), desenho);
}
