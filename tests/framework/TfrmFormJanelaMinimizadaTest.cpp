#include "controls/TWQImage.h"
#include "controls/TWQImageList.h"
#include "framework/TfMdiChild.h"
#include "framework/TfrmFormJanelaMinimizada.h"

#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void entrar(QWidget* w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(w, &e);
}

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

    entrar(tile.imgTrigger());
    entrar(tile.imgFundo());
    entrar(tile.imgTrigger());
    EXPECT_TRUE(tile.Destacada());
    EXPECT_EQ(tile.TrocasDestaque(), 1) << "repeated enter events change nothing";
    EXPECT_EQ(fundo(), tile.imgLista()->Item(1).Image());
    EXPECT_EQ(corLegenda(), QColor(8, 92, 246));

    sair(tile.imgTrigger());
    sair(tile.imgFundo());
    EXPECT_FALSE(tile.Destacada());
    EXPECT_EQ(tile.TrocasDestaque(), 2);
    EXPECT_EQ(fundo(), tile.imgLista()->Item(0).Image());
    EXPECT_EQ(corLegenda(), QColor(65, 131, 251));
}

} // namespace
