/*
 * Strips, formats and validates CPF and CNPJ numbers. Validation rebuilds the expected digit
 * string from the input's leading digits and compares it whole with the input's digits, so a wrong
 * length and wrong check digits fail the same comparison. The helpers below expect a string of
 * ASCII digits only, which desFormataCGCCPF produces.
 */
#include "CpfCnpj.h"

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int digitAt(const QString& digits, int i)
{
    // Only called on strings already reduced to '0'..'9', so the result is 0 to 9.
    return digits.at(i).unicode() - '0';
}

// Needs at least nine digits: it reads only the first nine and appends two computed check digits,
// giving 11 characters.
QString cpfEsperado(const QString& d)
{
    int s1 = 0;
    int s2 = 0;
    for (int i = 1; i <= 9; ++i) {
        s1 += i * digitAt(d, i - 1);
        s2 += (10 - i) * digitAt(d, i - 1);
    }
    const int r1 = s1 % 11;
    if (r1 == 10) s2 += 9;
    const int dv1 = r1 == 10 ? 0 : r1;
    const int r2 = s2 % 11;
    const int dv2 = r2 == 10 ? 0 : r2;
    return d.left(9) + QString::number(dv1) + QString::number(dv2);
}

// Weights 2..9 from the last digit backwards, starting again at 2 after 9.
int cnpjDigito(const QString& digits)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += weight * digitAt(digits, static_cast<int>(i));
        weight = weight == 9 ? 2 : weight + 1;
    }
    // Example: a remainder of 3 gives 8, while remainders 0 and 1 give 11 and 10, which both
    // become 0.
    const int dv = 11 - sum % 11;
    return dv >= 10 ? 0 : dv;
}

QString cnpjEsperado(const QString& d)
{
    QString expected = d.left(12);
    expected += QString::number(cnpjDigito(expected));
    expected += QString::number(cnpjDigito(expected));
    return expected;
}

} // namespace

QString CpfCnpj::desFormataCGCCPF(const QString& texto)
{
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto)
        if (isDigit(c)) out += c;
    return out;
}

char* CpfCnpj::des(char* texto)
{
    if (!texto) return texto;
    // The write pointer stays at or behind the read pointer, so no character is overwritten before
    // it has been read.
    char* to = texto;
    for (const char* from = texto; *from; ++from)
        if (*from >= '0' && *from <= '9') *to++ = *from;
    *to = '\0';
    return texto;
}

QString CpfCnpj::formataCGCCPF(const QString& texto)
{
    const QString d = desFormataCGCCPF(texto);
    // Example: "123.456.789-01" and "12345678901" both give "123.456.789-01".
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    return d;
}

bool CpfCnpj::CgcCpfValido(const QString& texto)
{
    const QString d = desFormataCGCCPF(texto);
    // The nine-digit floor keeps cpfEsperado from reading past the end of the string.
    if (d.size() < 9) return false;
    // Built from the leading digits only, so a wrong count never matches.
    return d == (d.size() <= 11 ? cpfEsperado(d) : cnpjEsperado(d));
}
