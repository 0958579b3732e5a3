#pragma once

#include <QByteArray>
#include <QString>

namespace db {

// The suite stores its texts in Windows-1252; windows work in Unicode.
// Qt 6 has no codec for it, and the mapping is a fixed table.
class Win1252
{
public:
    static QString decode(const char* data, qsizetype size);
    static QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }
    // Characters the code page cannot hold become '?'.
    static QByteArray encode(const QString& text);
};

} // namespace db
