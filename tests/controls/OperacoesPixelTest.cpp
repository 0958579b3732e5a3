/*
 * Checks the per-channel brightening, contrast and grey operations of OperacoesPixel against
 * tables of inputs and expected values. Each table row is tested twice: once on the single-channel
 * function and once on a one-pixel image. The image check shows that the image operation applies
 * the same rule to red, green and blue and leaves alpha as it was.
 */
#include "controls/OperacoesPixel.h"

#include <gtest/gtest.h>

namespace {

// One table row: the channel value fed in, the percentage passed, and the channel value the
// operation must give back.
struct CasoCanal
{
    int canal;
    int percentual;
    int esperado;
};

class ClarearTest : public ::testing::TestWithParam<CasoCanal>
{
};

// Expected values follow canal + round(canal * percentual / 100), with halves rounded away from
// zero and the sum clamped to 0..255. For example, 127 at 40 gives 50.8, rounded to 51, so the
// result is 178. At 200 and 40 the sum is 280, clamped to 255.
TEST_P(ClarearTest, ChannelBecomesItselfPlusItsRoundedShareClamped)
{
    const CasoCanal c = GetParam();
    EXPECT_EQ(OperacoesPixel::ClarearCanal(c.canal, c.percentual), c.esperado);
    // The same on every colour channel of a 32-bit picture, alpha untouched.
    QImage imagem(1, 1, QImage::Format_ARGB32);
    imagem.setPixel(0, 0, qRgba(c.canal, c.canal, c.canal, 77));
    OperacoesPixel::Clarear(imagem, c.percentual);
    EXPECT_EQ(imagem.pixel(0, 0), qRgba(c.esperado, c.esperado, c.esperado, 77));
}

INSTANTIATE_TEST_SUITE_P(Tabela, ClarearTest,
                         ::testing::Values(CasoCanal{201, -50, 100}, // -100.5 rounds away from zero
                                           CasoCanal{200, -50, 100}, CasoCanal{200, 50, 255},
                                           CasoCanal{100, 50, 150}, CasoCanal{101, 50, 152}, // 50.5 rounds up
                                           CasoCanal{0, 100, 0}, CasoCanal{255, -100, 0},
                                           CasoCanal{10, 0, 10}, CasoCanal{3, 40, 4}, CasoCanal{127, 40, 178},
                                           CasoCanal{200, 40, 255}));

class ContrastarTest : public ::testing::TestWithParam<CasoCanal>
{
};

// Expected values follow canal + round((canal - 127) * percentual / 100), clamped to 0..255. So
// 127 never moves, and 128 at 100 gains 1. A negative percentage pulls a channel toward 127: 200
// at -50 loses 36.5, rounded to 37, giving 163.
TEST_P(ContrastarTest, ChannelMovesAwayFromTheMiddle)
{
    const CasoCanal c = GetParam();
    EXPECT_EQ(OperacoesPixel::ContrastarCanal(c.canal, c.percentual), c.esperado);
    QImage imagem(1, 1, QImage::Format_RGB888);
    imagem.setPixel(0, 0, qRgb(c.canal, c.canal, c.canal));
    OperacoesPixel::Contrastar(imagem, c.percentual);
    EXPECT_EQ(imagem.pixel(0, 0), qRgb(c.esperado, c.esperado, c.esperado));
}

INSTANTIATE_TEST_SUITE_P(Tabela, ContrastarTest,
                         ::testing::Values(CasoCanal{200, 100, 255}, CasoCanal{50, 100, 0},
                                           CasoCanal{127, 100, 127}, CasoCanal{128, 100, 129},
                                           CasoCanal{200, 50, 237}, // 73 * 0.5 = 36.5
                                           CasoCanal{50, 50, 11},   // 77 * 0.5 = 38.5
                                           CasoCanal{200, -50, 163}, CasoCanal{50, -50, 89},
                                           CasoCanal{90, 0, 90}));

TEST(OperacoesPixel, GreyIsTheIntegerMeanAndKeepsAlpha)
{
    QImage imagem(2, 1, QImage::Format_ARGB32);
    imagem.setPixel(0, 0, qRgba(10, 20, 32, 200));  // 62 / 3 = 20
    imagem.setPixel(1, 0, qRgba(255, 255, 254, 0)); // 764 / 3 = 254
    OperacoesPixel::TonsDeCinza(imagem);
    EXPECT_EQ(imagem.pixel(0, 0), qRgba(20, 20, 20, 200));
    EXPECT_EQ(imagem.pixel(1, 0), qRgba(254, 254, 254, 0));
}

// The colour is set and read back through setPixelColor and pixelColor. Halving 200, 100, 50 at
// full alpha must give 100, 50, 25.
TEST(OperacoesPixel, PremultipliedPicturesAreWorkedOnInTheirRealColours)
{
    QImage imagem(1, 1, QImage::Format_ARGB32_Premultiplied);
    imagem.setPixelColor(0, 0, QColor(200, 100, 50, 255));
    OperacoesPixel::Clarear(imagem, -50);
    EXPECT_EQ(imagem.pixelColor(0, 0), QColor(100, 50, 25, 255));
}

} // namespace
