/*
 * Turns report values into text in the suite's Brazilian style. comMascara dispatches by type:
 * numbers go to numero, dates to dataHora, and anything else, or any value with an empty mask,
 * goes to texto. numero and dataHora each read the mask character by character.
 */
#include "FormatoRelatorio.h"

#include <cmath>

namespace relatorio {

bool FormatoRelatorio::ehNumero(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool FormatoRelatorio::ehData(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

QString FormatoRelatorio::numero(double valor, const QString& mascara)
{
    if (mascara.isEmpty())
        return texto(valor);
    // Only the first section of a Delphi-style mask ("pos;neg;zero") is used.
    const QString m = mascara.section(QLatin1Char(';'), 0, 0);
    // The numeric body runs from the first to the last '#', '0', ',' or '.', and the text around
    // it becomes prefix and suffix. Example: "R$ #,##0.00" gives prefix "R$ " and body "#,##0.00",
    // so 1234.5 becomes "R$ 1.234,50".
    int ini = -1, fim = -1;
    for (int i = 0; i < m.size(); ++i)
        if (m[i] == QLatin1Char('#') || m[i] == QLatin1Char('0') || m[i] == QLatin1Char(',') || m[i] == QLatin1Char('.')) {
            if (ini < 0)
                ini = i;
            fim = i;
        }
    // A mask with no numeric placeholder is returned as it stands, without the value.
    if (ini < 0)
        return m;
    const QString prefixo = m.left(ini), sufixo = m.mid(fim + 1), corpo = m.mid(ini, fim - ini + 1);
    const int ponto = corpo.indexOf(QLatin1Char('.'));
    const QString inteira = ponto < 0 ? corpo : corpo.left(ponto);
    const QString fracao = ponto < 0 ? QString() : corpo.mid(ponto + 1);
    // In the body a ',' only switches on grouping by threes and '.' starts the decimals; '0'
    // counts as a required digit, '#' as an optional one.
    const bool milhar = inteira.contains(QLatin1Char(','));
    const int minInteiros = static_cast<int>(inteira.count(QLatin1Char('0')));
    const int minDecimais = static_cast<int>(fracao.count(QLatin1Char('0')));
    const int maxDecimais = minDecimais + static_cast<int>(fracao.count(QLatin1Char('#')));

    // The sign is judged after rounding to the shown decimals, so -0.001 under "0.00" prints
    // "0,00", not "-0,00". The sign goes before the prefix.
    const bool negativo = valor < 0 && std::round(std::fabs(valor) * std::pow(10.0, maxDecimais)) != 0;
    QString digitos = QString::number(std::fabs(valor), 'f', maxDecimais);
    QString parteInt = digitos.section(QLatin1Char('.'), 0, 0);
    QString parteDec = digitos.section(QLatin1Char('.'), 1, 1);
    while (parteDec.size() > minDecimais && parteDec.endsWith(QLatin1Char('0')))
        parteDec.chop(1);
    // With no required integer digit the leading zero is dropped, as in ",50" for 0.5 under
    // "#.00".
    if (parteInt == QLatin1String("0") && minInteiros == 0)
        parteInt.clear();
    while (parteInt.size() < minInteiros)
        parteInt.prepend(QLatin1Char('0'));
    if (milhar)
        for (int i = static_cast<int>(parteInt.size()) - 3; i > 0; i -= 3)
            parteInt.insert(i, QLatin1Char('.'));
    QString r = parteInt;
    if (!parteDec.isEmpty())
        r += QLatin1Char(',') + parteDec;
    // Both parts can end up empty, e.g. 0 under "#.##", and then a lone "0" is shown.
    if (r.isEmpty())
        r = QStringLiteral("0");
    return (negativo ? QStringLiteral("-") : QString()) + prefixo + r + sufixo;
}

QString FormatoRelatorio::dataHora(const QDateTime& valor, const QString& mascara)
{
    if (!valor.isValid())
        return {};
    QString r;
    // Set by an hour run and kept across ':' and ' ', so the next 'm' run reads as minutes. Any
    // other character clears it.
    bool depoisDeHora = false;
    for (int i = 0; i < mascara.size();) {
        const QChar c = mascara[i].toLower();
        int n = 1;
        // n is the length of the run of one letter, case ignored, e.g. 4 for "yyyy".
        while (i + n < mascara.size() && mascara[i + n].toLower() == c)
            ++n;
        const auto dois = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        if (c == QLatin1Char('d')) {
            r += n >= 2 ? dois(valor.date().day()) : QString::number(valor.date().day());
        } else if (c == QLatin1Char('m')) {
            // After an hour, "mm" means minutes, as the suite's masks use it.
            const int v = depoisDeHora ? valor.time().minute() : valor.date().month();
            r += n >= 2 ? dois(v) : QString::number(v);
        } else if (c == QLatin1Char('y')) {
            // Fewer than four 'y' give the two-digit year: 2024 under "yy" shows "24".
            r += n >= 4 ? QString::number(valor.date().year()) : dois(valor.date().year() % 100);
        } else if (c == QLatin1Char('h')) {
            r += n >= 2 ? dois(valor.time().hour()) : QString::number(valor.time().hour());
            depoisDeHora = true;
            // The continue skips the reset below, which would otherwise clear the flag at once.
            i += n;
            continue;
        } else if (c == QLatin1Char('n')) {
            r += n >= 2 ? dois(valor.time().minute()) : QString::number(valor.time().minute());
        } else if (c == QLatin1Char('s')) {
            r += n >= 2 ? dois(valor.time().second()) : QString::number(valor.time().second());
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text is copied without its quotes. An unclosed quote takes the rest of the
            // mask as literal text.
            const int f = static_cast<int>(mascara.indexOf(mascara[i], i + 1));
            r += mascara.mid(i + 1, f < 0 ? -1 : f - i - 1);
            i = f < 0 ? static_cast<int>(mascara.size()) : f + 1;
            continue;
        } else {
            r += mascara.mid(i, n);
        }
        if (c != QLatin1Char(':') && c != QLatin1Char(' '))
            depoisDeHora = false;
        i += n;
    }
    return r;
}

QString FormatoRelatorio::texto(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d) || std::isinf(d))
            return {};
        // Fifteen significant digits, falling back to two fixed decimals when that would show an
        // exponent; e.g. 1e-05 becomes "0,00". No thousands grouping here.
        QString s = QString::number(d, 'g', 15);
        if (s.contains(QLatin1Char('e')))
            s = QString::number(d, 'f', 2);
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight is shown as its date alone.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return v.toString();
    }
}

QString FormatoRelatorio::comMascara(const QVariant& v, const QString& mascara)
{
    if (mascara.isEmpty())
        return texto(v);
    if (ehNumero(v))
        return numero(v.toDouble(), mascara);
    if (ehData(v))
        return dataHora(v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime(), mascara);
    return texto(v);
}

} // namespace relatorio
