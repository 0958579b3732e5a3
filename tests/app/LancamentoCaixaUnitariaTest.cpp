#include "app/LancamentoCaixaUnitaria.h"

#include <gtest/gtest.h>

namespace {

// What a scanned text reads as: not a code (nullopt), a number no box carries (-1), or the
// box number.
TEST(LancamentoCaixaUnitaria, ConverterCodigoReadsOnlyPlainDecimalNumbers)
{
    const struct
    {
        const char16_t* texto;
        std::optional<qint64> esperado;
    } casos[] = {
        {u"123", 123},
        {u" \t123\r\n", 123},
        {u"+123", 123},
        {u"000123", 123},
        {u"0", 0},
        {u"-0", 0},
        {u"-5", -1},
        {u"123.000", 123},
        {u"123,0", 123},
        {u"123.", 123},
        {u"123.5", -1},
        {u"123,05", -1},
        {u"123456789012345678", 123456789012345678},
        {u"00123456789012345678", 123456789012345678}, // the field's 20 characters
        // Longer than the field or than a box number: two codes run together, never a box.
        {u"0012345678901234567890", std::nullopt},
        {u"0000123456789012345678", std::nullopt},
        {u"1234567890123456789", std::nullopt},
        {u"123456789012345678123456789012345678", std::nullopt},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"+", std::nullopt},
        {u".5", std::nullopt},
        {u"12a", std::nullopt},
        {u"1 2", std::nullopt},
        {u"1e3", std::nullopt},
        {u"0x7B", std::nullopt},
        {u"12.3.4", std::nullopt},
        {u"--1", std::nullopt},
        {u"\u0661\u0662\u0663", std::nullopt}, // digits of another script
        {u"\u00A0123", std::nullopt},          // a no-break space is not a blank here
    };
    for (const auto& c : casos)
        EXPECT_EQ(LancamentoCaixaUnitaria::ConverterCodigo(QString::fromUtf16(c.texto)), c.esperado)
            << QString::fromUtf16(c.texto).toStdString();
}

} // namespace
