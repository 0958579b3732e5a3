#pragma once

#include "Decimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <variant>

namespace db {

// One field or parameter value as the data-access layer carries it. Reads follow the
// suite's conventions: a null reads as empty text, as 0, or as an invalid date.
class Value
{
public:
    using Storage =
        std::variant<std::monostate, bool, qint64, double, Decimal, QString, QDate, QTime, QDateTime, QByteArray>;

    Value() = default;
    Value(bool v) : m_data(v) {}
    Value(int v) : m_data(static_cast<qint64>(v)) {}
    Value(qint64 v) : m_data(v) {}
    Value(double v) : m_data(v) {}
    Value(Decimal v) : m_data(v) {}
    Value(const QString& v) : m_data(v) {}
    Value(const char* v) : m_data(QString::fromUtf8(v)) {}
    Value(const QDate& v) : m_data(v) {}
    Value(const QTime& v) : m_data(v) {}
    Value(const QDateTime& v) : m_data(v) {}
    Value(const QByteArray& v) : m_data(v) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_data); }
    const Storage& storage() const { return m_data; }

    template <typename T> bool holds() const { return std::holds_alternative<T>(m_data); }
    template <typename T> const T& get() const { return std::get<T>(m_data); }

    QString asString() const;
    // A float is rounded to the nearest whole number (halves away from zero); one outside
    // the range is an error, as is a number past 32 bits read as an integer.
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    Decimal asDecimal(int scale) const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QDate asDate() const;
    QTime asTime() const;
    QByteArray asBytes() const;
    QVariant toVariant() const;

    // Ordering used by indexes and key searches: null first, numbers by value, texts by code point.
    static int compare(const Value& a, const Value& b);
    friend bool operator==(const Value& a, const Value& b) { return compare(a, b) == 0 && a.isNull() == b.isNull(); }

private:
    Storage m_data;
};

} // namespace db
