/*
 * Keeps an INI file as a list of lines, each held as its raw bytes plus its own line end, so
 * bytes() rebuilds the file exactly until a write touches a line. The constructor or fromBytes
 * splits the input with parse and keeps the input as m_original. Reads and writes then classify
 * lines on demand, decoding each from Windows-1252, and find a section by its header and its keys
 * by scanning up to the next header. Writes edit, insert or remove whole lines in m_lines.
 * modified compares the rebuilt bytes with m_original, and save writes them and makes them the new
 * original.
 */
#include "IniFileWriter.h"

#include "ESistemaError.h"
#include "IniFile.h"
#include "db/Win1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A value or name written must stay on its line.
QString oneLine(QString text)
{
    // Turning CR and LF into spaces keeps a value such as "a\nb=c" from becoming a second line
    // that a later read would take as its own key "b".
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

IniFileWriter::IniFileWriter(const QString& path) : m_path(path)
{
    // A missing file leaves m_lines and m_original empty, so bytes() and m_original agree and
    // modified() stays false until a write.
    if (!QFileInfo::exists(path)) return;
    // A file that is there but cannot be read is not an empty one: writing it back would
    // lose every line it holds.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ESistemaError(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
    const QByteArray conteudo = file.readAll();
    // open can succeed while readAll stops partway, so the error is checked again after reading;
    // otherwise the short contents would be taken for the whole file.
    if (file.error() != QFileDevice::NoError)
        throw ESistemaError(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
    parse(conteudo);
    m_original = conteudo;
}

// Parses bytes held in memory; no path is kept.
IniFileWriter IniFileWriter::fromBytes(const QByteArray& bytes)
{
    IniFileWriter w;
    w.parse(bytes);
    w.m_original = bytes;
    return w;
}

bool IniFileWriter::modified() const
{
    // The whole text is rebuilt on each call, and the answer depends only on the resulting bytes,
    // not on whether a write method was called.
    return bytes() != m_original;
}

// Splits on CRLF, lone CR or lone LF, and each line keeps its own end, so mixed ends survive; for
// example "a\r\nb\nc" gives ("a","\r\n"), ("b","\n"), ("c",""). Only the last line can have an
// empty end, and empty input gives no lines.
void IniFileWriter::parse(const QByteArray& bytes)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype i = start;
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        Line line{bytes.mid(start, i - start), {}};
        if (i < bytes.size()) {
            // Two bytes only for CR followed by LF; "\n\r" therefore makes two empty lines, ended
            // by "\n" and "\r".
            const qsizetype len = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
            line.ending = bytes.mid(i, len);
            i += len;
        }
        m_lines.append(line);
        start = i;
    }
}

// Example: "[ Banco ] ;x" is a section named "Banco"; "Cor = azul" is key "Cor" with value "azul";
// "a=b=c" is key "a" with value "b=c", split at the first "=".
IniFileWriter::Kind IniFileWriter::classify(const QByteArray& content)
{
    Kind k;
    const QString line = IniFile::trimBlanks(db::Win1252::decode(content));
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) return k;
    if (line.startsWith(QLatin1Char('['))) {
        const qsizetype close = line.indexOf(QLatin1Char(']'));
        k.section = true;
        k.name = IniFile::trimBlanks(close < 0 ? line.mid(1) : line.mid(1, close - 1));
        return k;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A line starting with "=" after trimming, or with no "=", is neither key nor section, like a
    // comment.
    if (eq <= 0) return k;
    k.name = IniFile::trimBlanks(line.left(eq));
    k.key = !k.name.isEmpty();
    k.value = IniFile::trimBlanks(line.mid(eq + 1));
    return k;
}

// The first header with the name wins; each call classifies every line from the top, so the cost
// grows with the file.
int IniFileWriter::findSection(const QString& section) const
{
    const QString wanted = IniFile::trimBlanks(section);
    for (int i = 0; i < m_lines.size(); ++i) {
        const Kind k = classify(m_lines[i].content);
        if (k.section && k.name.compare(wanted, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// Comments and blank lines after the last key up to the next header count as part of the section;
// with no later header the section runs to the end of the file.
int IniFileWriter::sectionEnd(int header) const
{
    int i = header + 1;
    while (i < m_lines.size() && !classify(m_lines[i].content).section)
        ++i;
    return i;
}

// Only lines inside the section are searched, and the first match wins, so a duplicate key further
// down is never read.
int IniFileWriter::findKey(int header, const QString& key) const
{
    const QString wanted = IniFile::trimBlanks(key);
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Kind k = classify(m_lines[i].content);
        if (k.key && k.name.compare(wanted, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QByteArray IniFileWriter::lineEnding() const
{
    // New lines follow the file's own line ends; the suite writes CRLF.
    for (const Line& l : m_lines)
        if (!l.ending.isEmpty()) return l.ending;
    // Reached only when no line has an end: an empty file, or one whose single line is
    // unterminated.
    return QByteArrayLiteral("\r\n");
}

bool IniFileWriter::sectionExists(const QString& section) const
{
    return findSection(section) >= 0;
}

QStringList IniFileWriter::readSectionKeys(const QString& section) const
{
    QStringList keys;
    const int header = findSection(section);
    if (header < 0) return keys;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Kind k = classify(m_lines[i].content);
        // Duplicates are dropped ignoring case, keeping the first spelling: "Cor" then "COR" gives
        // just "Cor".
        if (k.key && !keys.contains(k.name, Qt::CaseInsensitive)) keys.append(k.name);
    }
    return keys;
}

QString IniFileWriter::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int header = findSection(section);
    if (header < 0) return defaultValue;
    const int i = findKey(header, key);
    // A key written as "a=" returns an empty string, not the default.
    return i < 0 ? defaultValue : classify(m_lines[i].content).value;
}

void IniFileWriter::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString name = IniFile::trimBlanks(oneLine(key));
    const QByteArray valueBytes = db::Win1252::encode(oneLine(value));
    int header = findSection(section);
    if (header < 0) {
        // A new section at the end, set off by a blank line as the suite's files are.
        if (!m_lines.isEmpty() && m_lines.last().ending.isEmpty()) m_lines.last().ending = lineEnding();
        // A blank line is added only when the last line has text, so a trailing blank line is not
        // doubled.
        if (!m_lines.isEmpty() && !IniFile::trimBlanks(db::Win1252::decode(m_lines.last().content)).isEmpty())
            m_lines.append(Line{{}, lineEnding()});
        m_lines.append(Line{db::Win1252::encode(QLatin1Char('[') + IniFile::trimBlanks(oneLine(section)) + QLatin1Char(']')),
                            lineEnding()});
        header = static_cast<int>(m_lines.size()) - 1;
    }
    const int existing = findKey(header, name);
    if (existing >= 0) {
        // Only the value changes: the key keeps its spelling and the spacing before "=".
        QByteArray& content = m_lines[existing].content;
        // The first "=" here is the one classify split on; blanks after it are kept, so "Cor =
        // azul" becomes "Cor = verde". Anything after the old value is cut off with it.
        qsizetype valueStart = content.indexOf('=') + 1;
        while (valueStart < content.size() && (content[valueStart] == ' ' || content[valueStart] == '\t'))
            ++valueStart;
        const QByteArray newContent = content.left(valueStart) + valueBytes;
        content = newContent;
        return;
    }
    const int end = sectionEnd(header);
    // Stays right after the header when the section has only blank lines.
    int at = header + 1;
    // After the section's last key, or its last comment when it has no keys; the blank
    // lines that set off the next section stay below.
    bool temChave = false;
    for (int i = header + 1; i < end; ++i)
        if (classify(m_lines[i].content).key) {
            at = i + 1;
            temChave = true;
        }
    // Example: for "[A]", ";c", "", "[B]" the new key goes after ";c", leaving the blank line
    // above "[B]".
    if (!temChave)
        for (int i = header + 1; i < end; ++i)
            if (!IniFile::trimBlanks(db::Win1252::decode(m_lines[i].content)).isEmpty()) at = i + 1;
    // The line before the new one may be the file's last, without a line end.
    if (at > 0 && m_lines[at - 1].ending.isEmpty()) m_lines[at - 1].ending = lineEnding();
    // New keys are written as name=value with no spaces.
    m_lines.insert(at, Line{db::Win1252::encode(name) + '=' + valueBytes, lineEnding()});
}

void IniFileWriter::eraseSectionKeys(const QString& section)
{
    const int header = findSection(section);
    if (header < 0) return;
    // Going backwards keeps the indices still to be visited valid after each removal; the end is
    // computed once, before any line goes.
    for (int i = sectionEnd(header) - 1; i > header; --i) {
        if (classify(m_lines[i].content).key) m_lines.removeAt(i);
    }
}

void IniFileWriter::deleteKey(const QString& section, const QString& key)
{
    const int header = findSection(section);
    if (header < 0) return;
    const int i = findKey(header, key);
    if (i < 0) return;
    // Only the first matching line goes; a duplicate later in the section then becomes the one
    // readString returns.
    m_lines.removeAt(i);
}

QByteArray IniFileWriter::bytes() const
{
    QByteArray out;
    for (const Line& l : m_lines)
        out += l.content + l.ending;
    return out;
}

void IniFileWriter::save()
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw ESistemaError(QStringLiteral("Não foi possível gravar %1: %2").arg(m_path, file.errorString()));
    const QByteArray conteudo = bytes();
    file.write(conteudo);
    if (!file.commit())
        throw ESistemaError(QStringLiteral("Não foi possível gravar %1: %2").arg(m_path, file.errorString()));
    // The original moves only after commit succeeds, so after a failed save modified() still
    // reports the unsaved lines.
    m_original = conteudo;
}
