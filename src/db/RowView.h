#pragma once

#include "FilterExpression.h"
#include "RowStore.h"

#include <QStringList>
#include <vector>

namespace db {

// The rows of a store a cursor shows, and what decides them: the master's link, the filter
// and the index. Rows are the store's, by address; the order is the index's, rows that sort
// alike in the order they were stored.
class RowView
{
public:
    using Row = RowStore::Row;

    std::vector<Row*> rows;

    QStringList indexNames;
    std::vector<int> indexFields; // field positions
    std::vector<bool> indexDesc;

    QString filterText;
    bool filtered = false;
    FilterExpression filter;

    // A detail's rows: those whose linkFields hold linkValues (set from the master's current
    // row before each use); with linkNone, none at all.
    bool linked = false;
    bool linkNone = false;
    std::vector<int> linkFields;
    std::vector<Value> linkValues;

    int size() const { return static_cast<int>(rows.size()); }
    bool selective() const { return linked || (filtered && !filter.isEmpty()); }
    // Whether a row with these values is shown; a filter that cannot be evaluated throws.
    bool passes(const std::vector<Value>& values) const;
    // The store's rows shown, in order, built aside: the view itself does not change.
    std::vector<Row*> build(const RowStore& store) const;
    // By the index: negative when a sorts before b.
    int compare(const Row& a, const Row& b) const;
    // Where a row goes by the index: after the rows that sort alike, as a stable sort puts
    // a row stored last. `skip` is the row's own position, left out of the search.
    int place(const Row& row, int skip) const;
    // The row's position, looked for first at `hint`; -1 when not shown.
    int position(const Row* row, int hint) const;
    // The first row whose leading index fields equal the key; -1 when none.
    int findKey(const std::vector<Value>& key) const;

private:
    void sortByOneField(std::vector<Row*>& view, size_t field, bool desc) const;
};

} // namespace db
