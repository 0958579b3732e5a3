#pragma once

#include "FieldDef.h"
#include "Value.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace db {

// A client dataset's filter as the suite writes it: field names, 'text' (quotes doubled
// inside) and number literals, LIKE with % and _, upper/lower/trim, = <> != < > <= >=,
// IN (...), IS [NOT] NULL, AND/OR/NOT and parentheses. Comparisons with a null are
// unknown, and a row passes only when the whole expression is true, as in SQL.
class FilterExpression
{
public:
    struct Node;

    FilterExpression();
    ~FilterExpression();
    FilterExpression(FilterExpression&&) noexcept;
    FilterExpression& operator=(FilterExpression&&) noexcept;

    // Throws DatabaseError naming the filter when the text is not a valid expression.
    static FilterExpression parse(const QString& text);

    QString text() const { return m_text; }
    bool isEmpty() const { return !m_root; }

    // Resolves the field names against these fields; throws naming an unknown field.
    void bind(const QList<FieldDef>& fields);
    // True when the row passes (an empty expression passes every row). Needs bind first.
    bool matches(const std::vector<Value>& row) const;

    // 'text' with every inner quote doubled: typed text as a literal of a filter.
    static QString quoted(const QString& text);
    // "upper(FIELD) like '%TEXT%'": rows whose field contains the typed text, ignoring
    // letter case; % and _ typed stay wildcards, quotes are doubled.
    static QString containsFilter(const QString& field, const QString& text);
    // SQL LIKE over whole texts: % any run of characters, _ one character.
    static bool like(const QString& text, const QString& pattern);

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
};

} // namespace db
