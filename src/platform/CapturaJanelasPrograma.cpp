/*
 * Yields the installed capture when one is set, else a function-local CapturaJanelasPrograma.
 * Capturar starts from a black image of the area's size and paints each visible, unminimized
 * top-level window that meets the area, shifted by the area's top-left corner.
 */
#include "CapturaJanelasPrograma.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace platform {

namespace {
CapturaTela*& instalada()
{
    static CapturaTela* captura = nullptr;
    return captura;
}
} // namespace

CapturaTela& CapturaTela::current()
{
    if (CapturaTela* c = instalada()) return *c;
    static CapturaJanelasPrograma programa;
    return programa;
}

void CapturaTela::setCurrent(CapturaTela* captura)
{
    instalada() = captura;
}

QImage CapturaJanelasPrograma::Capturar(const QRect& area)
{
    QImage imagem(area.size(), QImage::Format_RGB32);
    imagem.fill(Qt::black);
    if (area.isEmpty()) return imagem;
    QList<QWidget*> janelas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && w->geometry().intersects(area)) janelas.append(w);
    QWidget* ativa = QApplication::activeWindow();
    // Moving the active window to the end paints it over the others; with no active window,
    // removeOne finds nothing and the order stays as listed.
    if (janelas.removeOne(ativa)) janelas.append(ativa);
    QPainter pintor(&imagem);
    for (QWidget* w : janelas) {
        const QPixmap quadro = w->grab();
        pintor.drawPixmap(w->geometry().topLeft() - area.topLeft(), quadro);
    }
    return imagem;
}

QRect CapturaJanelasPrograma::AreaTrabalho()
{
    const QScreen* tela = QGuiApplication::primaryScreen();
    // With no primary screen the work area is an empty QRect.
    return tela ? tela->availableGeometry() : QRect();
}

} // namespace platform
