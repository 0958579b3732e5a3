#include "app/AgrupadorPintura.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A widget that counts the times it is painted.
class Contada : public QWidget
{
public:
    using QWidget::QWidget;
    int pinturas = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++pinturas; }
};

// A top level with a painted child and a scanning window inside it, as a station's main
// window holds its windows; shown and painted once.
struct Tela
{
    QWidget topo;
    Contada* outra = new Contada(&topo);
    QWidget* janela = new QWidget(&topo);
    Contada* campo = new Contada(janela);

    Tela()
    {
        auto* l = new QVBoxLayout(&topo);
        l->addWidget(outra);
        l->addWidget(janela);
        new QVBoxLayout(janela);
        janela->layout()->addWidget(campo);
        topo.resize(200, 200);
        topo.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&topo));
        EXPECT_TRUE(QTest::qWaitFor([this] { return campo->pinturas > 0 && outra->pinturas > 0; }));
        QCoreApplication::processEvents();
    }
};

void rodar()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(AgrupadorPintura, ChangesMadeDuringAHoldArePaintedOnceWhenItEnds)
{
    Tela t;
    AgrupadorPintura agrupador(t.janela);
    const int antes = t.campo->pinturas;
    const int outraAntes = t.outra->pinturas;

    agrupador.reter();
    t.campo->update();
    rodar();
    t.campo->update();
    t.outra->update();
    rodar();
    EXPECT_EQ(t.campo->pinturas, antes) << "painted before the hold ended";
    EXPECT_EQ(t.outra->pinturas, outraAntes);

    agrupador.soltar();
    EXPECT_FALSE(agrupador.retendo());
    rodar();
    EXPECT_EQ(t.campo->pinturas, antes + 1);
    // The rest of the top level was held with it, and painted with it.
    EXPECT_EQ(t.outra->pinturas, outraAntes + 1);

    // Nothing held: a change paints at the next pass, as it always did.
    t.campo->update();
    rodar();
    EXPECT_EQ(t.campo->pinturas, antes + 2);
}

TEST(AgrupadorPintura, AHoldWithoutAnAnswerEndsWithItsFrame)
{
    Tela t;
    AgrupadorPintura agrupador(t.janela);
    const int antes = t.campo->pinturas;
    agrupador.reter();
    t.campo->update();
    // No release: the grey row of a code the server does not answer still reaches the screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.campo->pinturas == antes + 1; }));
    EXPECT_FALSE(agrupador.retendo());
}

// The scanning window sits in the main window: closed during a hold, it must not take the
// main window's only paint request with it.
TEST(AgrupadorPintura, AWindowClosedDuringAHoldLeavesTheMainWindowPainting)
{
    Tela t;
    auto* agrupador = new AgrupadorPintura(t.janela);
    agrupador->reter();
    t.outra->update();
    rodar();
    const int antes = t.outra->pinturas;
    delete t.janela;
    t.outra->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.outra->pinturas > antes; }));
}

} // namespace
