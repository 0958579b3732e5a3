#pragma once

#include "FieldDef.h"
#include "Value.h"

namespace db {

class ClientDataSet;

// A handle on one field of a client dataset's current record, to read or to set.
class Field
{
public:
    Field(ClientDataSet* dataSet, int index) : m_dataSet(dataSet), m_index(index) {}

    int index() const { return m_index; }
    const FieldDef& def() const;
    QString fieldName() const { return def().name; }

    const Value& value() const;
    const Value& oldValue() const; // the value before the pending change, if any
    bool isNull() const { return value().isNull(); }
    QString asString() const { return value().asString(); }
    int asInteger() const { return value().asInteger(); }
    qint64 asLargeInt() const { return value().asLargeInt(); }
    double asFloat() const { return value().asFloat(); }
    QDateTime asDateTime() const { return value().asDateTime(); }
    bool asBoolean() const { return value().asBoolean(); }

    void setValue(const Value& v);
    void setAsString(const QString& v) { setValue(Value(v)); }
    void setAsInteger(int v) { setValue(Value(v)); }
    void setAsLargeInt(qint64 v) { setValue(Value(v)); }
    void setAsFloat(double v) { setValue(Value(v)); }
    void setAsDateTime(const QDateTime& v) { setValue(Value(v)); }
    void setAsBoolean(bool v) { setValue(Value(v)); }
    void clear() { setValue(Value()); }

private:
    ClientDataSet* m_dataSet;
    int m_index;
};

} // namespace db
