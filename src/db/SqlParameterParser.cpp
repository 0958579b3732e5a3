/*
 * Copies SQL into Result.sql in one pass: literals, quoted identifiers and comments go across
 * unchanged, and each :NAME becomes "?". Every occurrence adds its upper-cased name to positions,
 * and names gets a name only the first time it appears, compared without case. For example "select
 * :a, :A, :b" gives "select ?, ?, ?", positions A, A, B and names a, b.
 */
#include "SqlParameterParser.h"

namespace db {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

SqlParameterParser::Result SqlParameterParser::parse(const QString& sql)
{
    Result r;
    r.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Literal or quoted identifier; a doubled quote stays inside it.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unclosed literal is copied to the end of the text.
            const qsizetype end = j < n ? j + 1 : n;
            r.sql.append(QStringView(sql).mid(i, end - i));
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            r.sql.append(QStringView(sql).mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            r.sql.append(QStringView(sql).mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1]) &&
                   !(i > 0 && (sql[i - 1] == QLatin1Char(':') || isNameChar(sql[i - 1])))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            const QString upper = name.toUpper();
            // Checked against positions before this occurrence is added, so names keeps the
            // spelling of the first occurrence.
            if (!r.positions.contains(upper))
                r.names.append(name);
            r.positions.append(upper);
            r.sql.append(QLatin1Char('?'));
            i = j;
        } else {
            r.sql.append(c);
            ++i;
        }
    }
    return r;
}

} // namespace db
