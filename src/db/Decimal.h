#pragma once

#include <QString>
#include <QtGlobal>

namespace db {

// An exact fixed-point number as NUMERIC/DECIMAL columns hold it: units scaled by 10^scale.
struct Decimal
{
    qint64 units = 0;
    int scale = 0;

    double toDouble() const;
    QString toString() const; // "-12.50": always `scale` digits after the point
    // Parses "12", "-0,5", "12.345" exactly; false when the text is not a plain decimal.
    static bool parse(const QString& text, Decimal& out);
    // The same value expressed with another scale (rounded half away from zero when
    // shortened). A value that does not fit 64 bits at that scale is an error, never wrapped.
    Decimal rescaled(int newScale) const;
    static Decimal fromDouble(double value, int scale);

    friend bool operator==(const Decimal& a, const Decimal& b);
    int compare(const Decimal& other) const;
};

} // namespace db
