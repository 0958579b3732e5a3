/*
 * Fixed-point arithmetic on a value of units divided by 10^scale: formatting and parsing text,
 * converting to and from double, rescaling with half-away-from-zero rounding, and comparing values
 * of different scales. Out-of-range results throw DatabaseError, and parse returns false instead.
 */
#include "Decimal.h"

#include "DatabaseError.h"

#include <cmath>

namespace db {

namespace {

// Computes 10^n by repeated multiplication; zero or a negative n gives 1.
qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

double Decimal::toDouble() const
{
    return static_cast<double>(units) / static_cast<double>(pow10(scale));
}

QString Decimal::toString() const
{
    if (scale <= 0)
        return QString::number(units);
    const bool negative = units < 0;
    // Work on the magnitude in unsigned arithmetic so the lowest int64 does not overflow.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(units) : static_cast<quint64>(units);
    QString digits = QString::number(magnitude);
    // Short digit strings are padded with zeros. For example, units -5 with scale 2 gives "5",
    // padded to "005", then "0.05", returned as "-0.05".
    if (digits.size() <= scale)
        digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
    digits.insert(digits.size() - scale, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

bool Decimal::parse(const QString& text, Decimal& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    quint64 units = 0;
    int scale = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (seenPoint)
                return false;
            seenPoint = true;
            continue;
        }
        // QChar::isDigit also accepts non-ASCII digits; the range check keeps only '0' to '9'.
        if (!c.isDigit() || c.unicode() > '9')
            return false;
        // The limit keeps units * 10 + 9 within INT64_MAX, so the result still fits in qint64
        // after the sign is applied.
        if (units > (quint64(INT64_MAX) - 9) / 10)
            return false;
        units = units * 10 + (c.unicode() - '0');
        seenDigit = true;
        if (seenPoint)
            ++scale;
    }
    // "5." and ".5" are accepted; a bare sign or point has no digit and is rejected.
    if (!seenDigit || scale > 18)
        return false;
    out.units = negative ? -static_cast<qint64>(units) : static_cast<qint64>(units);
    out.scale = scale;
    return true;
}

Decimal Decimal::rescaled(int newScale) const
{
    Decimal r{units, newScale};
    if (newScale > scale) {
        if (newScale - scale > 18 || __builtin_mul_overflow(units, pow10(newScale - scale), &r.units))
            throw DatabaseError(QStringLiteral("O valor %1 está fora da faixa de um número com %2 casas decimais")
                                    .arg(toString())
                                    .arg(newScale));
    } else if (newScale < scale) {
        const qint64 p = pow10(scale - newScale);
        qint64 q = units / p;
        const qint64 rem = units % p;
        // Example: 1.25 (units 125, scale 2) to scale 1: p is 10, q is 12, rem is 5, and 10 >= 10
        // gives 13, that is 1.3. For -125, rem is -5 and -10 <= -10 gives -13.
        if (rem * 2 >= p)
            ++q;
        else if (rem * 2 <= -p)
            --q;
        r.units = q;
    }
    return r;
}

Decimal Decimal::fromDouble(double value, int scale)
{
    // 2^63 is the first double past the 64-bit range; converting it or beyond is undefined.
    const double scaled = value * static_cast<double>(pow10(scale));
    if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0)
        throw DatabaseError(QStringLiteral("O valor %1 está fora da faixa de um número com %2 casas decimais")
                                .arg(QString::number(value, 'g', 17))
                                .arg(scale));
    // std::llround rounds halves away from zero, the same as rescaled.
    return Decimal{static_cast<qint64>(std::llround(scaled)), scale};
}

int Decimal::compare(const Decimal& other) const
{
    // Widened first: 12345.67 against a literal with 18 places overflows 64 bits.
    const int s = std::max(scale, other.scale);
    __extension__ using Wide = __int128;
    Wide a = units, b = other.units;
    // Example: 1.5 (15, scale 1) against 1.50 (150, scale 2) widens a to 150, so the two compare
    // equal.
    for (int i = scale; i < s; ++i)
        a *= 10;
    for (int i = other.scale; i < s; ++i)
        b *= 10;
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool operator==(const Decimal& a, const Decimal& b)
{
    return a.compare(b) == 0;
}

} // namespace db
