/*
 * Turns a Value's variant storage into each type a caller reads, using std::visit with the
 * Overloaded helper, which merges one lambda per alternative into a single visitor. Texts are
 * parsed in the suite's day/month/year formats and with a comma as the decimal sign. Every failed
 * conversion throws DatabaseError through conversionError. asInteger, asDate, asTime and asBoolean
 * build on asLargeInt and asDateTime rather than visiting themselves. compare gives the total
 * order used for sorting and key searches: fast paths for two texts or two integers, then nulls,
 * numbers, dates, times and finally text.
 */
#include "Value.h"

#include "DatabaseError.h"

#include <cmath>

namespace db {

namespace {

// Inherits every lambda passed in and brings all their call operators into one scope, so
// std::visit picks the lambda by overload resolution on the held alternative; a generic `const
// auto&` lambda catches whatever no exact one takes.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Deduction guide, so `Overloaded{lambda1, lambda2}` needs no template arguments.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
const QString kDateTimeFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss");

// Being [[noreturn]] lets a lambda that ends in this call declare a return type without returning
// anything.
[[noreturn]] void conversionError(const QString& text, const char* what)
{
    throw DatabaseError(QStringLiteral("'%1' não é um valor %2 válido").arg(text, QString::fromUtf8(what)));
}

// Accepts either decimal sign: " 1,5 " is trimmed, becomes "1.5" and gives 1.5; texts that parse
// to infinity or NaN are rejected like unreadable ones.
double parseFloat(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        conversionError(text, "numérico");
    return d;
}

// Formats are tried in order and the first valid result wins, so a text holding only a date fails
// both day/month/year formats with times and matches dd/MM/yyyy at midnight; the ISO form with
// milliseconds is the last attempt before the error.
QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    for (const QString& fmt : {kDateTimeFormat, QStringLiteral("dd/MM/yyyy hh:mm"), kDateFormat,
                               QStringLiteral("yyyy-MM-dd hh:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime dt = QDateTime::fromString(t, fmt);
        if (dt.isValid())
            return dt;
    }
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (iso.isValid())
        return iso;
    conversionError(text, "de data");
}

// Bool counts as a number here, so true takes part in numeric comparison as 1.
int numericRank(const Value& v)
{
    return v.holds<qint64>() || v.holds<double>() || v.holds<Decimal>() || v.holds<bool>();
}

} // namespace

// Null reads as empty text; a double keeps 15 significant digits, so 0.1 + 0.2 shows as "0.3"
// instead of its 17-digit form; bytes are read one character per byte as Latin-1.
QString Value::asString() const
{
    return std::visit(Overloaded{
                          [](std::monostate) { return QString(); },
                          [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); },
                          [](qint64 i) { return QString::number(i); },
                          [](double d) { return QString::number(d, 'g', 15); },
                          [](const Decimal& d) { return d.toString(); },
                          [](const QString& s) { return s; },
                          [](const QDate& d) { return d.toString(kDateFormat); },
                          [](const QTime& t) { return t.toString(QStringLiteral("hh:mm:ss")); },
                          [](const QDateTime& dt) {
                              // Midnight shows as the date alone, like the suite's date-time fields.
                              return dt.time() == QTime(0, 0) ? dt.date().toString(kDateFormat)
                                                               : dt.toString(kDateTimeFormat);
                          },
                          [](const QByteArray& b) { return QString::fromLatin1(b); },
                      },
                      m_data);
}

// Null and a time read as 0, dates and date-times as the date's Julian day number, and bytes
// through QByteArray::toLongLong, which gives 0 when the bytes are not a number.
qint64 Value::asLargeInt() const
{
    return std::visit(Overloaded{
                          [](std::monostate) -> qint64 { return 0; },
                          [](bool b) -> qint64 { return b ? 1 : 0; },
                          [](qint64 i) { return i; },
                          // Rounded to the nearest whole number, as the suite's integer
                          // fields take a float; one outside 64 bits is an error.
                          [](double d) -> qint64 {
                              // 9223372036854775808.0 is 2^63: a double at or above it cannot fit
                              // in qint64, while exactly -2^63 still can, hence the asymmetric
                              // test.
                              if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
                                  conversionError(QString::number(d, 'g', 17), "inteiro");
                              // llround sends halves away from zero: 2.5 gives 3 and -2.5 gives
                              // -3.
                              return static_cast<qint64>(std::llround(d));
                          },
                          [](const Decimal& d) { return d.rescaled(0).units; },
                          [](const QString& s) -> qint64 {
                              bool ok = false;
                              // Only whole numbers pass: " 42 " gives 42, but "4.2" or "4,2" is an
                              // error rather than being rounded.
                              const qint64 v = s.trimmed().toLongLong(&ok);
                              if (!ok)
                                  conversionError(s, "inteiro");
                              return v;
                          },
                          [](const QDate& d) -> qint64 { return d.toJulianDay(); },
                          [](const QTime&) -> qint64 { return 0; },
                          [](const QDateTime& dt) -> qint64 { return dt.date().toJulianDay(); },
                          [](const QByteArray& b) -> qint64 { return b.toLongLong(); },
                      },
                      m_data);
}

int Value::asInteger() const
{
    const qint64 v = asLargeInt();
    // Reads the 64-bit value first, then narrows: 3000000000 passes asLargeInt but fails here.
    if (v > INT32_MAX || v < INT32_MIN)
        conversionError(QString::number(v), "inteiro");
    return static_cast<int>(v);
}

// A time reads as the fraction of a day it has passed (12:00 gives 0.5); a date-time keeps only
// its day number and drops the time.
double Value::asFloat() const
{
    return std::visit(Overloaded{
                          [](std::monostate) { return 0.0; },
                          [](bool b) { return b ? 1.0 : 0.0; },
                          [](qint64 i) { return static_cast<double>(i); },
                          [](double d) { return d; },
                          [](const Decimal& d) { return d.toDouble(); },
                          [](const QString& s) { return parseFloat(s); },
                          [](const QDate& d) { return static_cast<double>(d.toJulianDay()); },
                          [](const QTime& t) { return t.msecsSinceStartOfDay() / 86400000.0; },
                          [](const QDateTime& dt) { return static_cast<double>(dt.date().toJulianDay()); },
                          [](const QByteArray& b) { return b.toDouble(); },
                      },
                      m_data);
}

Decimal Value::asDecimal(int scale) const
{
    // Decimals and integers convert exactly and texts are parsed as decimals; every other kind
    // goes through asFloat, so it carries a double's precision.
    if (holds<Decimal>())
        return get<Decimal>().rescaled(scale);
    if (holds<qint64>())
        return Decimal{get<qint64>(), 0}.rescaled(scale);
    if (holds<QString>()) {
        Decimal d;
        if (!Decimal::parse(get<QString>(), d))
            conversionError(get<QString>(), "numérico");
        return d.rescaled(scale);
    }
    return Decimal::fromDouble(asFloat(), scale);
}

bool Value::asBoolean() const
{
    // Only "true" and "S" (any case) and "1" read as true for text; any other text, including "2"
    // or "yes", is false.
    if (holds<QString>()) {
        const QString s = get<QString>().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1") ||
               s.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    }
    // Non-text goes through asLargeInt, so a float 0.4 rounds to 0 and is false, a date is true,
    // and text that asLargeInt would reject never reaches it.
    return asLargeInt() != 0;
}

QDateTime Value::asDateTime() const
{
    // Only dates, times, date-times and text convert; a time is placed on a fixed base day, blank
    // text gives an invalid date-time like null, and numbers, booleans and bytes throw with their
    // text.
    return std::visit(Overloaded{
                          [](std::monostate) { return QDateTime(); },
                          [](const QDate& d) { return QDateTime(d, QTime(0, 0)); },
                          [](const QTime& t) { return QDateTime(QDate(1899, 12, 30), t); },
                          [](const QDateTime& dt) { return dt; },
                          [](const QString& s) { return s.trimmed().isEmpty() ? QDateTime() : parseDateTime(s); },
                          [this](const auto&) -> QDateTime { conversionError(asString(), "de data"); },
                      },
                      m_data);
}

QDate Value::asDate() const
{
    // A null or blank value yields an invalid QDate.
    return asDateTime().date();
}

QTime Value::asTime() const
{
    // A held time is returned as is; a date alone gives midnight through asDateTime.
    if (holds<QTime>())
        return get<QTime>();
    return asDateTime().time();
}

QByteArray Value::asBytes() const
{
    if (holds<QByteArray>())
        return get<QByteArray>();
    // Anything that is not already bytes becomes the UTF-8 of its asString text.
    return asString().toUtf8();
}

QVariant Value::toVariant() const
{
    // Every alternative other than null and Decimal is wrapped as the C++ type it holds.
    return std::visit(Overloaded{
                          [](std::monostate) { return QVariant(); },
                          // A whole NUMERIC(18,0) (a box code) stays whole: a double keeps
                          // only 15 digits.
                          [](const Decimal& d) { return d.scale == 0 ? QVariant(d.units) : QVariant(d.toDouble()); },
                          [](const auto& v) { return QVariant::fromValue(v); },
                      },
                      m_data);
}

// Always returns -1, 0 or 1, whatever the underlying comparison gives.
int Value::compare(const Value& a, const Value& b)
{
    // The common cases of sorting a grid, without the conversions below.
    if (const auto* x = std::get_if<QString>(&a.m_data)) {
        // The fast paths apply only when both sides hold the same type; a text paired with an
        // integer falls through to the general rules below.
        if (const auto* y = std::get_if<QString>(&b.m_data)) {
            const int c = x->compare(*y, Qt::CaseSensitive);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    } else if (const auto* x = std::get_if<qint64>(&a.m_data)) {
        if (const auto* y = std::get_if<qint64>(&b.m_data))
            return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    // Null sorts before every value, and two nulls are equal.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (numericRank(a) && numericRank(b)) {
        // One double on either side makes the comparison floating point; otherwise both sides
        // become exact decimals, an integer 2 as Decimal{2, 0}.
        if (a.holds<double>() || b.holds<double>()) {
            const double x = a.asFloat(), y = b.asFloat();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const auto exact = [](const Value& v) { return v.holds<Decimal>() ? v.get<Decimal>() : Decimal{v.asLargeInt(), 0}; };
        return exact(a).compare(exact(b));
    }
    // Once either side is a date or date-time both go through asDateTime, so a number paired with
    // a date throws there instead of being ordered.
    if (a.holds<QDateTime>() || b.holds<QDateTime>() || a.holds<QDate>() || b.holds<QDate>()) {
        const QDateTime x = a.asDateTime(), y = b.asDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Two times compare directly; a time paired with text falls to the text comparison.
    if (a.holds<QTime>() && b.holds<QTime>()) {
        return a.get<QTime>() < b.get<QTime>() ? -1 : (a.get<QTime>() > b.get<QTime>() ? 1 : 0);
    }
    // Fallback by UTF-16 code units and case sensitive, so "B" sorts before "a".
    const int c = a.asString().compare(b.asString(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace db
