#include "controls/PosicaoJanela.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(PosicaoJanela, CentredOnItsOwnerAndKeptOnTheScreen)
{
    const QRect tela(0, 0, 1280, 1024);
    const struct
    {
        const char* caso;
        QSize tamanho;
        QRect dono;
        QRect tela;
        QPoint esperado;
    } casos[] = {
        {"room around", {200, 100}, {400, 300, 400, 200}, tela, {500, 350}},
        {"owner at the top: not above the top edge", {668, 578}, {0, 0, 800, 100}, tela, {66, 0}},
        {"owner at the bottom right corner", {300, 200}, {1200, 900, 80, 100}, tela, {980, 824}},
        {"owner at the left edge", {600, 200}, {0, 400, 100, 100}, tela, {0, 350}},
        {"larger than the screen: its top left corner on it", {2000, 1500}, {400, 300, 400, 200}, tela, {0, 0}},
        {"a second screen to the right", {200, 100}, {1280, 0, 200, 100}, {1280, 0, 1280, 1024}, {1280, 0}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PosicaoJanela::Centrada(c.tamanho, c.dono, c.tela), c.esperado) << c.caso;
}

// A window opened from one that stands at the screen's top, as the e-mail window from a
// report preview, with no window manager to place it.
TEST(PosicaoJanela, AWindowOpenedFromOneAtTheTopStaysOnTheScreen)
{
    QWidget dono;
    dono.setGeometry(0, 0, 400, 60);
    dono.show();
    QWidget janela(&dono, Qt::Window);
    janela.resize(668, 578);
    PosicaoJanela::CentrarNoDono(&janela, &dono);
    const QRect area = dono.screen()->availableGeometry();
    // Centred on its owner it would stand above and left of the screen: it is moved onto it.
    EXPECT_EQ(janela.pos(), area.topLeft());
}

} // namespace
