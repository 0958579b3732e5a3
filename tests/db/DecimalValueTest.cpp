/*
 * Checks db::Decimal and db::Value as plain values, with no database involved. It covers Decimal
 * parsing, printing and rescaling. It also covers how a null Value reads, how Value converts
 * between text, numbers and dates, and how Value::compare orders values of different kinds. Each
 * test builds its inputs inline and checks the results directly.
 */
#include "db/DatabaseError.h"
#include "db/Decimal.h"
#include "db/Value.h"

#include <gtest/gtest.h>

using db::Decimal;
using db::Value;

TEST(Decimal, ParsesAndPrintsExactly)
{
    // Each case gives the text to parse, the units and scale expected, and how toString prints it
    // back. "-0,05" shows that a comma is accepted as the decimal mark, and that it prints back
    // with a point.
    const struct
    {
        const char* text;
        qint64 units;
        int scale;
        const char* printed;
    } cases[] = {
        {"12", 12, 0, "12"},           {"12.50", 1250, 2, "12.50"},  {"-0,05", -5, 2, "-0.05"},
        {"999999999999999999", 999999999999999999LL, 0, "999999999999999999"},
        {"0.1", 1, 1, "0.1"},
    };
    for (const auto& c : cases) {
        Decimal d;
        ASSERT_TRUE(Decimal::parse(QString::fromUtf8(c.text), d)) << c.text;
        EXPECT_EQ(d.units, c.units) << c.text;
        EXPECT_EQ(d.scale, c.scale) << c.text;
        EXPECT_EQ(d.toString(), QString::fromUtf8(c.printed)) << c.text;
    }
    Decimal d;
    // The rejected inputs are an empty string, letters, a second point, a trailing letter, a
    // doubled sign, and a 19-digit number, which is one digit longer than the 18-digit case
    // accepted above.
    for (const char* bad : {"", "abc", "1.2.3", "12a", "--1", "9999999999999999999"})
        EXPECT_FALSE(Decimal::parse(QString::fromUtf8(bad), d)) << bad;
}

TEST(Decimal, RescalingRoundsHalfAwayFromZero)
{
    // Going from scale 3 to scale 2 drops one digit. 1255 is 1.255, which rounds to 126
    // hundredths; -1255 rounds to -126; 1254 only truncates to 125.
    EXPECT_EQ(Decimal({1255, 3}).rescaled(2).units, 126);
    EXPECT_EQ(Decimal({-1255, 3}).rescaled(2).units, -126);
    EXPECT_EQ(Decimal({1254, 3}).rescaled(2).units, 125);
    EXPECT_EQ(Decimal({5, 0}).rescaled(2).units, 500);
}

TEST(Value, NullReadsAsEmptyTextZeroAndNoDate)
{
    const Value v;
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(v.asString(), QString());
    EXPECT_EQ(v.asInteger(), 0);
    EXPECT_EQ(v.asFloat(), 0.0);
    EXPECT_FALSE(v.asDateTime().isValid());
}

TEST(Value, ConvertsBetweenKinds)
{
    EXPECT_EQ(Value(QStringLiteral(" 12 ")).asInteger(), 12);
    EXPECT_THROW(Value(QStringLiteral("12a")).asInteger(), db::DatabaseError);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("1,5")).asFloat(), 1.5);
    EXPECT_EQ(Value(Decimal{1250, 2}).asString(), QStringLiteral("12.50"));
    EXPECT_EQ(Value(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))).asString(), QStringLiteral("04/03/2026 05:06:07"));
    EXPECT_EQ(Value(QStringLiteral("04/03/2026")).asDate(), QDate(2026, 3, 4));
}

TEST(Value, ComparesNumbersByValueAndNullFirst)
{
    // The integer 10 and the Decimal 10.00 compare equal because numbers are compared by value,
    // not by kind or scale.
    EXPECT_EQ(Value::compare(Value(qint64(10)), Value(Decimal{1000, 2})), 0);
    EXPECT_LT(Value::compare(Value(), Value(qint64(0))), 0);
    EXPECT_LT(Value::compare(Value(QStringLiteral("A")), Value(QStringLiteral("B"))), 0);
    EXPECT_GT(Value::compare(Value(2.5), Value(qint64(2))), 0);
}
