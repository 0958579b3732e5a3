/*
 * Tests for the tile that stands in for a minimized window. The first test sends synthetic enter
 * and leave events to the tile's two overlapping image widgets. It checks that the highlight
 * switches only on a real change, swapping between the two pictures of the tile's list and between
 * two caption colours. The second test puts the tile in an MDI area and tries four ways of closing
 * it, each of which leaves the tile and its sub-window alive; only Restaurar lets them go.
 */
#include "controls/TWQImage.h"
#include "controls/TWQImageList.h"
#include "framework/TfMdiChild.h"
#include "framework/TfrmFormJanelaMinimizada.h"

#include "core/RecordingMessageBoxes.h"

#include <QAction>
#include <QEnterEvent>
#include <QMenu>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Sends an enter event at local point (5,5), with the matching global position, straight to the
// widget, as if the mouse had entered it, without moving the real cursor.
void entrar(QWidget* w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(w, &e);
}

// Counterpart of entrar: a bare Leave event sent directly to the widget.
void sair(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

TEST(TfrmFormJanelaMinimizadaTest, TheMouseOverTheTileShowsTheHighlightedPictureOnce)
{
    TfrmFormJanelaMinimizada tile(nullptr);
    tile.show();
    ASSERT_EQ(tile.imgLista()->Count(), 2);
    EXPECT_NE(tile.imgLista()->Item(0).Image(), tile.imgLista()->Item(1).Image());
    EXPECT_EQ(tile.imgFundo()->geometry(), tile.rect());
    EXPECT_EQ(tile.imgTrigger()->geometry(), tile.rect());
    EXPECT_EQ(tile.imgTrigger()->cursor().shape(), Qt::PointingHandCursor);
    auto* legenda = tile.findChild<QLabel*>(QStringLiteral("lbLegenda"));
    ASSERT_NE(legenda, nullptr);
    const auto fundo = [&] { return tile.imgFundo()->pixmap().toImage(); };
    const auto corLegenda = [&] { return legenda->palette().color(QPalette::Window); };
    EXPECT_EQ(fundo(), tile.imgLista()->Item(0).Image());
    EXPECT_EQ(corLegenda(), QColor(65, 131, 251));

    // The mouse crossing the trigger, the background under it and the trigger again gives three
    // enter events, but the highlight turns on only once, so TrocasDestaque goes from 0 to 1.
    entrar(tile.imgTrigger());
    entrar(tile.imgFundo());
    entrar(tile.imgTrigger());
    EXPECT_TRUE(tile.Destacada());
    EXPECT_EQ(tile.TrocasDestaque(), 1) << "repeated enter events change nothing";
    EXPECT_EQ(fundo(), tile.imgLista()->Item(1).Image());
    EXPECT_EQ(corLegenda(), QColor(8, 92, 246));

    // Leaving both widgets turns the highlight off, the second switch, and brings back picture 0
    // and the first caption colour.
    sair(tile.imgTrigger());
    sair(tile.imgFundo());
    EXPECT_FALSE(tile.Destacada());
    EXPECT_EQ(tile.TrocasDestaque(), 2);
    EXPECT_EQ(fundo(), tile.imgLista()->Item(0).Image());
    EXPECT_EQ(corLegenda(), QColor(65, 131, 251));
}

// The tile stands for a hidden window: closing it any other way than restoring would lose
// the window, so every other close is refused.
TEST(TfrmFormJanelaMinimizadaTest, OnlyTheRestoreClosesTheTile)
{
    // Records message boxes instead of showing them, so a refused close cannot block the test
    // waiting for a click.
    RecordingMessageBoxes caixas{RecordingMessageBoxes::Install::AsCurrent};
    QMdiArea area;
    area.resize(600, 400);
    // QPointer turns null if its object is deleted, which is how the loop below would see a close
    // that went through.
    QPointer<TfrmFormJanelaMinimizada> tile = new TfrmFormJanelaMinimizada(nullptr);
    QPointer<QMdiSubWindow> sub = area.addSubWindow(tile, Qt::FramelessWindowHint);
    // With WA_DeleteOnClose an accepted close deletes the sub-window at the next DeferredDelete
    // pass, nulling sub.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    sub->show();
    area.setActiveSubWindow(sub);
    const std::pair<const char*, std::function<void()>> fechamentos[] = {
        {"Ctrl+F4", [&] {
             // The sub-window's own close action, the one its Ctrl+F4 shortcut runs.
             QAction* fechar = nullptr;
             for (QAction* a : sub->systemMenu()->actions())
                 if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F4))
                     fechar = a;
             ASSERT_NE(fechar, nullptr);
             fechar->trigger();
         }},
        {"the sub-window's close", [&] { sub->close(); }},
        {"the area closing its windows", [&] { area.closeAllSubWindows(); }},
        {"the tile's own close", [&] { tile->close(); }},
    };
    for (const auto& [nome, fechar] : fechamentos) {
        SCOPED_TRACE(nome);
        fechar();
        // Flushes pending deletes, so an accepted close would already have destroyed tile or sub
        // before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(tile && sub);
        EXPECT_TRUE(tile->isVisible());
    }
    EXPECT_GE(caixas.count(), 4);
    // Restoring is the way out that is accepted: once deletes are flushed, the sub-window is
    // either gone or hidden.
    tile->Restaurar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!sub || !sub->isVisible());
}

} // namespace
