/*
 * Loads an INI file once, decoding its bytes with db::Win1252, into an ordered list of sections,
 * each an ordered list of key/value entries. Nothing is merged: repeated sections and keys are all
 * kept. Each lookup scans linearly, ignoring case, and returns the first match, which gives the
 * first-wins rule. The typed readers go through findEntry and fall back to the caller's default
 * when the key is missing or its text does not parse.
 */
#include "IniFile.h"

#include "db/Win1252.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

bool isBlank(QChar c)
{
    // Only spaces and tabs count as blanks, fewer characters than QString::trimmed removes.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString unquote(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        // A quote pair is removed only when both ends carry the same quote character. A single
        // quote or mismatched quotes stay.
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

QString IniFile::trimBlanks(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

IniFile::IniFile(const QString& path) : m_path(path)
{
    QFile file(path);
    // An unreadable file leaves no sections, so every read returns its default and fileExists is
    // false.
    if (!file.open(QIODevice::ReadOnly)) return;
    m_exists = true;
    parse(db::Win1252::decode(file.readAll()));
}

IniFile IniFile::fromText(const QString& text)
{
    IniFile ini;
    ini.parse(text);
    return ini;
}

void IniFile::parse(const QString& text)
{
    // CRLF is tried first, so a Windows line break counts as one break.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    Section* current = nullptr;
    for (const QString& rawLine : text.split(lineBreak)) {
        const QString line = trimBlanks(rawLine);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without ']' takes the rest of the line as its name.
            const QString name = trimBlanks(close < 0 ? line.mid(1) : line.mid(1, close - 1));
            m_sections.append(Section{name, {}});
            // The pointer is taken after each append, so it always refers to the newest section.
            current = &m_sections.last();
            continue;
        }
        // Lines before the first section belong to none and cannot be read.
        if (!current) continue;
        // Splitting at the first '=' lets values contain '=': "a = x=y" gives key "a" and value
        // "x=y".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = trimBlanks(line.left(eq));
        if (key.isEmpty()) continue;
        current->entries.append(Entry{key, unquote(trimBlanks(line.mid(eq + 1)))});
    }
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    const QString wanted = trimBlanks(name);
    for (const Section& s : m_sections)
        if (s.name.compare(wanted, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s) return nullptr;
    const QString wanted = trimBlanks(key);
    for (const Entry& e : s->entries)
        if (e.key.compare(wanted, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::keyExists(const QString& section, const QString& key) const
{
    return findEntry(section, key) != nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Entry* e = findEntry(section, key);
    return e ? e->value : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const Entry* e = findEntry(section, key);
    if (!e) return defaultValue;
    return parseInteger(e->value).value_or(defaultValue);
}

double IniFile::readFloat(const QString& section, const QString& key, double defaultValue) const
{
    const Entry* e = findEntry(section, key);
    if (!e) return defaultValue;
    QString text = trimBlanks(e->value);
    // Files written on machines with either decimal separator are in use; a text holding
    // both is a thousands-grouped number that the suite never writes, so it is rejected.
    if (text.contains(QLatin1Char(',')) && text.contains(QLatin1Char('.'))) return defaultValue;
    // Example: "1,5" and "1.5" both read 1.5, while "1.234,5" gives the default.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Any infinite or NaN result also gives the default.
    return ok && std::isfinite(v) ? v : defaultValue;
}

QStringList IniFile::readSection(const QString& section) const
{
    QStringList lines;
    const Section* s = findSection(section);
    if (!s) return lines;
    QStringList seen;
    for (const Entry& e : s->entries) {
        // A repeated key reads as its first value everywhere, so it is listed once.
        bool repeated = false;
        // Linear check against the keys already listed, ignoring case like the lookups.
        for (const QString& k : std::as_const(seen))
            if (k.compare(e.key, Qt::CaseInsensitive) == 0) repeated = true;
        if (repeated) continue;
        seen.append(e.key);
        lines.append(e.key + QLatin1Char('=') + e.value);
    }
    return lines;
}

std::optional<int> IniFile::parseInteger(const QString& text)
{
    QString t = trimBlanks(text);
    bool negative = false;
    // The sign must come before the hex prefix: "-$10" is -16, while "$-10" is rejected.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (const QChar c : std::as_const(t)) {
        // Only ASCII digits count; other digits that QChar::isDigit accepts are rejected.
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                          : base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')
                              ? c.toLower().unicode() - 'a' + 10
                              : -1;
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        // Capping at INT_MAX + 1 while accumulating keeps the qint64 from overflowing on long
        // texts. It still lets "-2147483648" through, and that value is checked against the int
        // range after the sign is applied.
        if (value > static_cast<qint64>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // Example: "2147483648" passes the loop but fails here, while "$FF" gives 255.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}
