#pragma once

#include <QString>

namespace db {

enum class FieldType { Unknown, String, Integer, LargeInt, Float, Decimal, Boolean, Date, Time, DateTime, Memo, Blob };

// Description of one column of a result or of a client dataset.
struct FieldDef
{
    QString name;      // alias as the query returns it
    FieldType type = FieldType::Unknown;
    int size = 0;      // characters for texts
    int scale = 0;     // decimal digits for Decimal
    bool required = false;
    QString origin;    // table column behind it, when the server knows one
    QString table;

    // How a provider uses the field when it writes changes back.
    bool inUpdate = true;
    bool inWhere = true;
    bool inKey = false;

    bool isBlob() const { return type == FieldType::Memo || type == FieldType::Blob; }
};

} // namespace db
