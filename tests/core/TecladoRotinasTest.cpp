/*
 * Checks the two keyboard helpers. FiltrarTeclaNumerica passes digits and backspace, and also the
 * comma when its flag allows one; every other key becomes kNenhumaTecla. TeclaPressionada answers
 * by asking the provider installed in platform::KeyboardState, so the second test expects no
 * provider to be set when it starts.
 */
#include "core/TecladoRotinas.h"
#include "platform/KeyboardState.h"

#include <gtest/gtest.h>

namespace {

TEST(TecladoRotinas, FiltrarTeclaNumerica)
{
    const QChar nenhuma = TecladoRotinas::kNenhumaTecla;
    // Each row gives a key and the results expected with the comma flag off and on; '.' is refused
    // both ways, so only ',' serves as a decimal separator.
    const struct
    {
        QChar tecla;
        QChar semVirgula;
        QChar comVirgula;
    } casos[] = {
        {QLatin1Char('0'), QLatin1Char('0'), QLatin1Char('0')},
        {QLatin1Char('9'), QLatin1Char('9'), QLatin1Char('9')},
        {TecladoRotinas::kBackspace, TecladoRotinas::kBackspace, TecladoRotinas::kBackspace},
        {QLatin1Char(','), nenhuma, QLatin1Char(',')},
        {QLatin1Char('.'), nenhuma, nenhuma},
        {QLatin1Char('a'), nenhuma, nenhuma},
        {QLatin1Char('-'), nenhuma, nenhuma},
        {QLatin1Char('\r'), nenhuma, nenhuma},
        {QChar(0x0663), nenhuma, nenhuma}, // a digit of another script
    };
    // The key's code is streamed on failure so that a non-printable key such as '\r' can still be
    // identified.
    for (const auto& c : casos) {
        EXPECT_EQ(TecladoRotinas::FiltrarTeclaNumerica(c.tecla, false), c.semVirgula)
            << static_cast<int>(c.tecla.unicode());
        EXPECT_EQ(TecladoRotinas::FiltrarTeclaNumerica(c.tecla, true), c.comVirgula)
            << static_cast<int>(c.tecla.unicode());
    }
}

TEST(TecladoRotinas, TeclaPressionadaPerguntaAoTeclado)
{
    // With no provider installed, every key reads as not pressed.
    EXPECT_FALSE(TecladoRotinas::TeclaPressionada(platform::KeyboardState::kShift));

    platform::KeyboardState::setProvider(
        [](int tecla) { return tecla == platform::KeyboardState::kControl; });
    EXPECT_TRUE(TecladoRotinas::TeclaPressionada(platform::KeyboardState::kControl));
    EXPECT_FALSE(TecladoRotinas::TeclaPressionada(platform::KeyboardState::kShift));

    // An empty function clears the provider and restores the not-pressed default, so later tests
    // are not affected by this one.
    platform::KeyboardState::setProvider({});
    EXPECT_FALSE(TecladoRotinas::TeclaPressionada(platform::KeyboardState::kControl));
}

} // namespace
