/*
 * Turns typed text into SQL literals and LIKE patterns, and tests for plain integers.
 */
#include "TextoSql.h"

QString TextoSql::Literal(const QString& texto)
{
    QString dobrado = texto;
    // Example: O'Brien becomes 'O''Brien'.
    dobrado.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + dobrado + QLatin1Char('\'');
}

TextoSql::Padrao TextoSql::PadraoLike(const QString& texto, const QString& antes, const QString& depois)
{
    Padrao p;
    QString corpo = texto;
    if (corpo.contains(QLatin1Char('%')) || corpo.contains(QLatin1Char('_'))) {
        // Backslashes are doubled first so the escapes added next stay single. Example: texto 50%,
        // antes and depois "%" give '%50\%%' with escapado set.
        corpo.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        p.escapado = true;
    }
    p.literal = Literal(antes + corpo + depois);
    return p;
}

QString TextoSql::Escape(const Padrao& padrao)
{
    return padrao.escapado ? QStringLiteral(" ESCAPE '\\'") : QString();
}

bool TextoSql::Inteiro(const QString& texto, int* valor)
{
    if (texto.isEmpty()) return false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // A sign counts only in first place and only with more characters after it, so "+" or "5-"
        // fails.
        const bool sinal = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && texto.size() > 1;
        if (!sinal && (c < QLatin1Char('0') || c > QLatin1Char('9'))) return false;
    }
    bool ok = false;
    // Digits that overflow an int still fail here, e.g. 99999999999.
    const int v = texto.toInt(&ok);
    if (ok && valor) *valor = v;
    return ok;
}
