#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Read-only access to the suite's INI settings files, answering as the Windows profile
// functions they were written for: names compared ignoring case, the first matching
// section and key win, values trimmed and stripped of one pair of quotes, ";" comments.
// The file is read once, when the object is built; a missing file reads as empty.
class IniFile
{
public:
    explicit IniFile(const QString& path);
    static IniFile fromText(const QString& text);

    QString path() const { return m_path; }
    bool fileExists() const { return m_exists; }

    bool sectionExists(const QString& section) const;
    bool keyExists(const QString& section, const QString& key) const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Missing or not an integer: the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // Missing or not a number: the default. Accepts "." or "," as the decimal separator.
    double readFloat(const QString& section, const QString& key, double defaultValue = 0.0) const;
    // Every key of the section as "key=value", one per key, in file order.
    QStringList readSection(const QString& section) const;

    // Integer text as the settings write it: optional sign, decimal digits, or hexadecimal
    // with "$" or "0x". Surrounding blanks are allowed; nothing else is.
    static std::optional<int> parseInteger(const QString& text);
    // Spaces and tabs off both ends, as the suite's files pad names and values; the
    // writer reads lines the same way.
    static QString trimBlanks(const QString& s);

private:
    IniFile() = default;
    void parse(const QString& text);

    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };
    const Section* findSection(const QString& name) const;
    const Entry* findEntry(const QString& section, const QString& key) const;

    QString m_path;
    bool m_exists = false;
    QList<Section> m_sections;
};
