#pragma once

#include "FieldDef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace db {

// The table a provider writes a statement's rows to, and the one field that stands for
// each of its columns. Decided from what the server says of each column (its table and
// the alias of that table in the statement), never from the statement's text.
class UpdateTarget
{
public:
    // A table's primary key columns, as the database declares them.
    using PrimaryKey = std::function<QStringList(const QString& table)>;

    // The table named (when not empty) or else the one the key fields come from; without
    // key fields the only table read, or the one whose primary key the statement carries
    // whole. A statement where none of these decides is an error naming the fields.
    static UpdateTarget decide(const QList<FieldDef>& fields, const QString& tableName, const PrimaryKey& primaryKey,
                               unsigned dialect);

    const QString& table() const { return m_table; }
    QString quotedTable() const { return quoted(m_table, m_dialect); }
    // Whether the field at this position is the one written to its column.
    bool writes(qsizetype field) const { return field >= 0 && static_cast<size_t>(field) < m_writes.size() && m_writes[static_cast<size_t>(field)]; }
    QString column(const FieldDef& field) const { return quoted(field.origin, m_dialect); }

    // An identifier as a statement must spell it: in double quotes when it is not a plain
    // upper-case name or is a reserved word (dialect 3; dialect 1 has no quoted names).
    static QString quoted(const QString& identifier, unsigned dialect = 3);

private:
    QString m_table;
    unsigned m_dialect = 3;
    std::vector<bool> m_writes;
};

} // namespace db
