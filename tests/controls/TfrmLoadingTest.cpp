/*
 * Tests the waiting box. MostrarAguarde puts a TfrmLoading over a panel, with its animation
 * running, and AguardeAtual returns it. A second call replaces the first box, and OcultarAguarde
 * hides the box and schedules its deletion. The box lays out a 15-pixel margin, the 64-pixel
 * animation, a 15-pixel gap, the label and a 15-pixel margin, 85 pixels high. It is centred in the
 * panel, or spans the panel when stretched.
 */
#include "controls/TfrmLoading.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class LoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        janela.resize(900, 400);
        painel = new QWidget(&janela);
        painel->setGeometry(50, 20, 800, 300);
        janela.show();
    }
    // Hides any box left over, so the next test starts with none.
    void TearDown() override { OcultarAguarde(); }

    QWidget janela;
    QWidget* painel = nullptr;
};

TEST_F(LoadingTest, WithoutStretchTheBoxIsAsWideAsItsContentsAndCentred)
{
    MostrarAguarde(painel, QStringLiteral("Consultando dados do Cliente."), false);
    TfrmLoading* box = AguardeAtual();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), painel);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->Animacao()->isActive());
    EXPECT_EQ(box->Texto(), QStringLiteral("Consultando dados do Cliente."));
    EXPECT_EQ(box->lblText()->font().pixelSize(), 16);
    EXPECT_EQ(box->height(), 85);
    // The 85-pixel box sits at (300 - 85) / 2 = 107 in the 300-pixel panel.
    EXPECT_EQ(box->y(), (300 - 85) / 2);

    // The text of a 256-pixel label beside the 64-pixel animation.
    box->lblText()->setFixedWidth(256);
    // Layout is called again after fixing the label width, so the sizes below follow from it.
    box->Layout();
    // 15 + 64 + 15 + 256 + 15 = 365, centred at (800 - 365) / 2 = 217.
    EXPECT_EQ(box->width(), 365);
    EXPECT_EQ(box->x(), (800 - 365) / 2);
    EXPECT_EQ(box->animacao()->geometry(), QRect(15, (85 - 64) / 2, 64, 64));
    EXPECT_EQ(box->lblText()->x(), 15 + 64 + 15);
    EXPECT_EQ(box->lblText()->y(), (85 - box->lblText()->height()) / 2);
}

TEST_F(LoadingTest, StretchedTheBoxSpansThePanelWithItsContentsInTheMiddle)
{
    MostrarAguarde(painel, QStringLiteral("Aguarde"), true);
    TfrmLoading* box = AguardeAtual();
    ASSERT_NE(box, nullptr);
    box->lblText()->setFixedWidth(256);
    box->Layout();
    EXPECT_EQ(box->x(), 0);
    EXPECT_EQ(box->width(), 800);
    // The contents are 64 + 15 + 256 = 335 wide. They start at (800 - 335) / 2 = 232, so the label
    // starts at 311.
    const int a = 64 + 256 + 15;
    EXPECT_EQ(box->animacao()->x(), (800 - a) / 2);
    EXPECT_EQ(box->lblText()->x(), (800 - a) / 2 + 64 + 15);
}

TEST_F(LoadingTest, OneBoxAtATimeAndHidingFreesIt)
{
    MostrarAguarde(painel, QStringLiteral("Um"), false);
    QPointer<TfrmLoading> primeiro(AguardeAtual());
    MostrarAguarde(painel, QStringLiteral("Dois"), false);
    QPointer<TfrmLoading> segundo(AguardeAtual());
    EXPECT_NE(primeiro.data(), segundo.data());
    // Showing "Dois" scheduled the first box for deletion. Delivering the deferred deletes frees
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(primeiro.isNull());
    ASSERT_FALSE(segundo.isNull());
    EXPECT_EQ(segundo->Texto(), QStringLiteral("Dois"));

    // The animation turns while the box shows.
    const QImage antes = segundo->animacao()->pixmap().toImage();
    // A 120 ms wait lets the animation change its frame.
    QTest::qWait(120);
    EXPECT_NE(segundo->animacao()->pixmap().toImage(), antes);

    OcultarAguarde();
    EXPECT_EQ(AguardeAtual(), nullptr);
    EXPECT_FALSE(segundo->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(segundo.isNull());
    // A second call with nothing shown is harmless.
    OcultarAguarde(); // nothing to hide
}

} // namespace
