#pragma once

#include "db/Decimal.h"

#include <QString>

// Amounts written out in Portuguese words, for receipts and cheques.
class ValorPorExtenso
{
public:
    // `modo` "M" writes a currency amount ("Um Mil e Um Real"), any other value plain number
    // words. The value is rounded to cents; the text starts with a blank. Throws
    // std::invalid_argument for negative values, values of 10^18 or more, and non-numbers.
    static QString Extenso(double valor, const QString& modo);
    static QString Extenso(const db::Decimal& valor, const QString& modo);
};
