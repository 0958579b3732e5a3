/*
 * Computes and applies where a window opens. Centrada centres a size on a rectangle and clamps the
 * result into a screen area. CentrarNoDono picks that screen and rectangle from the owner window,
 * then moves the window there.
 */
#include "PosicaoJanela.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint PosicaoJanela::Centrada(const QSize& tamanho, const QRect& centro, const QRect& tela)
{
    QPoint p(centro.x() + (centro.width() - tamanho.width()) / 2, centro.y() + (centro.height() - tamanho.height()) / 2);
    if (!tela.isValid())
        return p;
    // max outside min: when the window is wider than the screen, keeping the left edge on it wins
    // over keeping the right edge.
    p.setX(std::max(tela.left(), std::min(p.x(), tela.left() + tela.width() - tamanho.width())));
    p.setY(std::max(tela.top(), std::min(p.y(), tela.top() + tela.height() - tamanho.height())));
    return p;
}

void PosicaoJanela::CentrarNoDono(QWidget* janela, const QWidget* dono)
{
    if (!janela)
        return;
    const QWidget* base = dono ? dono->window() : nullptr;
    QScreen* tela = base ? base->screen() : nullptr;
    // The screen under the owner's frame centre overrides the owner's own screen; with neither,
    // the primary screen is used.
    if (base)
        if (QScreen* s = QGuiApplication::screenAt(base->frameGeometry().center()))
            tela = s;
    if (!tela)
        tela = QGuiApplication::primaryScreen();
    const QRect area = tela ? tela->availableGeometry() : QRect();
    // A hidden or absent owner means centring on the screen's available area.
    const QRect centro = base && base->isVisible() ? base->frameGeometry() : area;
    // The frame (title bar and borders) counts once the window has one; before it is shown,
    // its client size is what is known.
    const QRect moldura = janela->frameGeometry();
    const QSize tamanho = moldura.size().expandedTo(janela->size());
    const QPoint canto = Centrada(tamanho, centro, area);
    janela->move(canto);
}
