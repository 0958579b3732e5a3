#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Writes keys of the suite's INI settings files in place. Every line that is not written
// stays byte for byte as it was: other sections, comments, blank lines, odd spacing, the
// file's line ends and its Windows-1252 bytes. Names match ignoring case, the first
// section and key of a name win, as when the files are read.
class IniFileWriter
{
public:
    // Reads the file; a missing file starts empty and is created by save(). A file that
    // exists but cannot be read throws ESistemaError naming it.
    explicit IniFileWriter(const QString& path);
    static IniFileWriter fromBytes(const QByteArray& bytes);

    QString path() const { return m_path; }

    bool sectionExists(const QString& section) const;
    // Names of the section's keys, in file order, each once.
    QStringList readSectionKeys(const QString& section) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

    // Sets the key's value: an existing line keeps its key as spelled; a new key goes after
    // the section's last key, a new section at the end of the file.
    void writeString(const QString& section, const QString& key, const QString& value);
    // Removes the key lines of the section. Its header, comments and blank lines stay, so
    // keys written next land where the old ones were.
    void eraseSectionKeys(const QString& section);
    void deleteKey(const QString& section, const QString& key);

    QByteArray bytes() const;
    // Whether the lines differ from the file as read (or last saved): writing the values
    // a file already holds is no change.
    bool modified() const;
    // Writes the file (through a temporary file, so a failure leaves the old one whole);
    // throws ESistemaError with the system's message when it cannot.
    void save();

private:
    IniFileWriter() = default;
    void parse(const QByteArray& bytes);

    struct Line
    {
        QByteArray content;
        QByteArray ending;
    };
    // What a line is, worked out from its text.
    struct Kind
    {
        bool section = false;
        bool key = false;
        QString name;  // section name or key name
        QString value; // key value, trimmed
    };
    static Kind classify(const QByteArray& content);
    // Index of the section's header line, or -1; -2 stands for the lines before any header.
    int findSection(const QString& section) const;
    // One past the section's last line.
    int sectionEnd(int header) const;
    int findKey(int header, const QString& key) const;
    QByteArray lineEnding() const;

    QString m_path;
    QList<Line> m_lines;
    QByteArray m_original;
};
