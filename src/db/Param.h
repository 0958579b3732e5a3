#pragma once

#include "Value.h"

#include <QList>
#include <QString>

namespace db {

// A named parameter of a query or procedure. The setter used fixes the type sent.
class Param
{
public:
    explicit Param(const QString& name = {}) : m_name(name) {}

    QString name() const { return m_name; }
    const Value& value() const { return m_value; }
    void setValue(const Value& v) { m_value = v; }

    void setAsString(const QString& v) { m_value = Value(v); }
    void setAsInteger(int v) { m_value = Value(v); }
    void setAsLargeInt(qint64 v) { m_value = Value(v); }
    void setAsFloat(double v) { m_value = Value(v); }
    void setAsDecimal(Decimal v) { m_value = Value(v); }
    void setAsDateTime(const QDateTime& v) { m_value = Value(v); }
    void setAsDate(const QDate& v) { m_value = Value(v); }
    void setAsBoolean(bool v) { m_value = Value(v); }
    void clear() { m_value = Value(); }
    bool isNull() const { return m_value.isNull(); }

    QString asString() const { return m_value.asString(); }
    int asInteger() const { return m_value.asInteger(); }

private:
    QString m_name;
    Value m_value;
};

// The parameters of a statement, found by name ignoring case.
class Params
{
public:
    Param* find(const QString& name);
    const Param* find(const QString& name) const;
    Param& byName(const QString& name); // throws when absent
    Param& operator[](const QString& name) { return byName(name); }
    int count() const { return static_cast<int>(m_items.size()); }
    Param& at(int i) { return m_items[i]; }
    const Param& at(int i) const { return m_items[i]; }
    void clear() { m_items.clear(); }
    Param& add(const QString& name);
    // Replaces the list by these names, keeping the values of names that stay.
    void rebuild(const QStringList& names);

private:
    QList<Param> m_items;
};

} // namespace db
