#include "core/CpfCnpj.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Caso
{
    const char* texto;
    bool valido;
};

class CgcCpfValidoTest : public ::testing::TestWithParam<Caso>
{
};

TEST_P(CgcCpfValidoTest, ConfereOsDigitosVerificadores)
{
    const Caso c = GetParam();
    EXPECT_EQ(CpfCnpj::CgcCpfValido(QString::fromUtf8(c.texto)), c.valido) << c.texto;
}

INSTANTIATE_TEST_SUITE_P(
    CpfCnpj, CgcCpfValidoTest,
    ::testing::Values(
        // CPF: published examples, formatted and bare, and a wrong check digit of each kind.
        Caso{"111.444.777-35", true}, Caso{"11144477735", true}, Caso{"529.982.247-25", true},
        Caso{"111.444.777-36", false}, Caso{"111.444.777-45", false}, Caso{"529.982.247-52", false},
        // First remainder 10 (check digit 0, second sum plus 9) and a second digit of 0.
        Caso{"100.000.001-08", true}, Caso{"100.000.001-09", false}, Caso{"100.000.002-80", true},
        // Repeated digits pass when their check digits agree.
        Caso{"111.111.111-11", true}, Caso{"000.000.000-00", true},
        // CNPJ: published examples, formatted and bare, and wrong check digits.
        Caso{"11.222.333/0001-81", true}, Caso{"11222333000181", true}, Caso{"11.444.777/0001-61", true},
        Caso{"11.222.333/0001-82", false}, Caso{"11.222.333/0001-91", false},
        // Wrong lengths: fewer than 9, 9, 10, 12, 13 and 15 digits.
        Caso{"", false}, Caso{"abc", false}, Caso{"12345678", false}, Caso{"111444777", false},
        Caso{"1114447773", false}, Caso{"112223330001", false}, Caso{"1122233300018", false},
        Caso{"112223330001810", false}, Caso{"111444777350", false},
        // Surrounding blanks and other characters are ignored.
        Caso{"  111 444 777 35  ", true}));

TEST(CpfCnpj, FormataPeloNumeroDeDigitos)
{
    const struct
    {
        const char* texto;
        const char* formatado;
    } casos[] = {
        {"123.456.789-09", "123.456.789-09"},
        {"12345678909", "123.456.789-09"},
        {"11222333000181", "11.222.333/0001-81"},
        {"11.222.333/0001-81", "11.222.333/0001-81"},
        {"1234567890123", "1234567890123"},
        {"12-34", "1234"},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CpfCnpj::formataCGCCPF(QString::fromUtf8(c.texto)), QString::fromUtf8(c.formatado))
            << c.texto;
}

TEST(CpfCnpj, DesformataGuardaSoOsDigitos)
{
    EXPECT_EQ(CpfCnpj::desFormataCGCCPF(QStringLiteral("11.222.333/0001-81")),
              QStringLiteral("11222333000181"));
    EXPECT_EQ(CpfCnpj::desFormataCGCCPF(QStringLiteral("a1b2")), QStringLiteral("12"));
    // Digits of other scripts are not the digits of a tax number.
    EXPECT_EQ(CpfCnpj::desFormataCGCCPF(QStringLiteral("1\u0663 2")), QStringLiteral("12"));
    EXPECT_EQ(CpfCnpj::desFormataCGCCPF(QString()), QString());
}

TEST(CpfCnpj, DesLimpaOProprioBuffer)
{
    char texto[] = "a1b2";
    char* resultado = CpfCnpj::des(texto);
    EXPECT_EQ(resultado, texto);
    EXPECT_STREQ(texto, "12");

    char vazio[] = "x.-";
    EXPECT_STREQ(CpfCnpj::des(vazio), "");
    EXPECT_EQ(CpfCnpj::des(nullptr), nullptr);
}

} // namespace
