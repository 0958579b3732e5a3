/*
 * Checks that ValorPorExtenso::Extenso writes an amount out in Portuguese words, from either a
 * double or an exact db::Decimal. Mode "M" adds Real/Reais and Centavo/Centavos; any other mode,
 * even an empty one, gives plain number words. Negative, non-finite and too-large values throw
 * std::invalid_argument.
 */
#include "core/ValorPorExtenso.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

struct Caso
{
    double valor;
    const char* modo;
    const char* extenso;
};

// Parameterized fixture: each Caso listed in the instantiation becomes one run of
// EscrevePorExtenso.
class ExtensoTest : public ::testing::TestWithParam<Caso>
{
};

TEST_P(ExtensoTest, EscrevePorExtenso)
{
    const Caso c = GetParam();
    EXPECT_EQ(ValorPorExtenso::Extenso(c.valor, QString::fromUtf8(c.modo)), QString::fromUtf8(c.extenso))
        << c.valor << " " << c.modo;
}

// Output starts with a blank, and singular forms are used only for exactly one (1 gives "Um Real",
// 0.01 "Um Centavo"). A whole million takes "de Reais", while 2300 joins its last group with "e".
// Zero in "M" mode gives an empty string, and so does 0.004 once rounded. In plain mode a blank
// stands where each currency word would be, so 1.5 gives " Um  e Cinquenta ".
INSTANTIATE_TEST_SUITE_P(
    ValorPorExtenso, ExtensoTest,
    ::testing::Values(
        Caso{1, "M", " Um Real"}, Caso{21, "M", " Vinte e Um Reais"}, Caso{100, "M", " Cem Reais"},
        Caso{115, "M", " Cento e Quinze Reais"}, Caso{1000, "M", " Um Mil Reais"},
        Caso{1001, "M", " Um Mil e Um Real"},
        Caso{1234.56, "M", " Um Mil Duzentos e Trinta e Quatro Reais e Cinquenta e Seis Centavos"},
        Caso{2000000.01, "M", " Dois Milhões de Reais e Um Centavo"}, Caso{0.50, "M", " Cinquenta Centavos"},
        Caso{1000000, "M", " Um Milhão de Reais"}, Caso{2300, "M", " Dois Mil e Trezentos Reais"},
        Caso{10, "M", " Dez Reais"}, Caso{110, "M", " Cento e Dez Reais"}, Caso{0.01, "M", " Um Centavo"},
        Caso{0.19, "M", " Dezenove Centavos"}, Caso{1001000, "M", " Um Milhão e Um Mil Reais"},
        Caso{999, "M", " Novecentos e Noventa e Nove Reais"}, Caso{1e15, "M", " Um Quatrilhão de Reais"},
        Caso{2e12 + 5, "M", " Dois Trilhões e Cinco Reais"}, Caso{0, "M", ""},
        // Rounded to cents, carrying into the integer part.
        Caso{1.999, "M", " Dois Reais"}, Caso{0.004, "M", ""},
        // Plain number words: no "Reais" nor "Centavos", a blank in their place.
        Caso{21, "N", " Vinte e Um "}, Caso{1.5, "", " Um  e Cinquenta "}, Caso{1000000, "N", " Um Milhão "},
        Caso{3000, "X", " Três Mil "}, Caso{0, "N", " "}));

TEST(ValorPorExtenso, RecusaValoresForaDoAlcance)
{
    // Even one cent below zero is refused, as are 1e18 and above, infinity and NaN; 1e15 is
    // accepted in the cases above.
    const double recusados[] = {-0.01,
                                -1,
                                1e18,
                                2e18,
                                std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
    for (const double v : recusados)
        EXPECT_THROW(ValorPorExtenso::Extenso(v, QStringLiteral("M")), std::invalid_argument) << v;

    // Decimal{v, s} is v divided by 10^s, so these are -0.01 and exactly 10^18, the first value
    // out of range, showing the same limits hold for the exact type.
    EXPECT_THROW(ValorPorExtenso::Extenso(db::Decimal{-1, 2}, QStringLiteral("M")), std::invalid_argument);
    EXPECT_THROW(ValorPorExtenso::Extenso(db::Decimal{1'000'000'000'000'000'000LL, 0}, QStringLiteral("M")),
                 std::invalid_argument);
}

TEST(ValorPorExtenso, DecimalExatoAteOsQuatrilhoes)
{
    // Past 2^53 a double has no cents left; the exact decimal still has.
    EXPECT_EQ(ValorPorExtenso::Extenso(db::Decimal{99'999'999'999'999'999LL, 2}, QStringLiteral("M")),
              QStringLiteral(" Novecentos e Noventa e Nove Trilhões Novecentos e Noventa e Nove Bilhões"
                             " Novecentos e Noventa e Nove Milhões Novecentos e Noventa e Nove Mil"
                             " Novecentos e Noventa e Nove Reais e Noventa e Nove Centavos"));
    // The largest accepted value, one below 10^18 with no cents, reaches into the quadrillions.
    const QString maior =
        ValorPorExtenso::Extenso(db::Decimal{999'999'999'999'999'999LL, 0}, QStringLiteral("M"));
    EXPECT_TRUE(maior.startsWith(QStringLiteral(" Novecentos e Noventa e Nove Quatrilhões Novecentos")))
        << maior.toStdString();
    EXPECT_TRUE(maior.endsWith(QStringLiteral(" Novecentos e Noventa e Nove Reais"))) << maior.toStdString();

    // {10005, 3} is 10.005, which rounds up to one cent; {5, 1} is 0.5.
    const struct
    {
        db::Decimal valor;
        const char* extenso;
    } casos[] = {
        {{123456, 2}, " Um Mil Duzentos e Trinta e Quatro Reais e Cinquenta e Seis Centavos"},
        {{5, 1}, " Cinquenta Centavos"},
        {{7, 0}, " Sete Reais"},
        {{10005, 3}, " Dez Reais e Um Centavo"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValorPorExtenso::Extenso(c.valor, QStringLiteral("M")), QString::fromUtf8(c.extenso))
            << c.valor.toString().toStdString();
}

} // namespace
