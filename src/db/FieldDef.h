#pragma once

#include <QList>
#include <QString>
#include <memory>

namespace db {

// DataSet: a nested dataset field, whose rows live with each row of the dataset.
enum class FieldType { Unknown, String, Integer, LargeInt, Float, Decimal, Boolean, Date, Time, DateTime, Memo, Blob, DataSet };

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
    QString tableAlias; // the alias of that table in the statement (its name when it has none)

    // How a provider uses the field when it writes changes back.
    bool inUpdate = true;
    bool inWhere = true;
    bool inKey = false;

    // How grids show it: the title (the name when empty), the width in characters (0: from
    // the type and size) and whether it is shown at all.
    QString displayLabel;
    int displayWidth = 0;
    bool visible = true;
    // Presentation a registration dataset lends to lookups: the mask numbers and dates are
    // shown with ("#,##0.00", "dd/mm/yyyy"; empty: the default), the mask typing follows,
    // and the alignment (0: by type).
    QString displayFormat;
    QString editMask;
    int alignment = 0;

    // The fields of a nested dataset field.
    std::shared_ptr<QList<FieldDef>> nestedFields;

    QString label() const { return displayLabel.isEmpty() ? name : displayLabel; }
    bool isBlob() const { return type == FieldType::Memo || type == FieldType::Blob; }
};

} // namespace db
