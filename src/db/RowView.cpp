/*
 * Builds and searches the ordered list of a store's rows that a cursor shows. build keeps the rows
 * that pass the link and the filter, then orders them by the index fields. A single index field
 * whose values are all text or all integers is sorted on copied keys, and any other index uses a
 * stable sort with Value::compare. place, position and findKey then work on the built rows. The
 * binary searches in place and findKey rely on the order that compare gives.
 */
#include "RowView.h"

#include <algorithm>

namespace db {

namespace {

// Sorts the rows of a view by one field whose values all hold K (nulls apart): the keys are
// copied next to their rows, so the comparisons run over one contiguous array, as a plain
// vector's sort does. Nulls come first ascending and last descending, as in compare.
template <typename K, typename Row>
void sortByKey(std::vector<Row*>& view, size_t f, bool desc)
{
    // Nulls move to the front in their stored order. Example: [5, null, 3, null] becomes [null,
    // null, 5, 3] with nulls = 2.
    const auto firstKey =
        std::stable_partition(view.begin(), view.end(), [f](const Row* r) { return r->values[f].isNull(); });
    const auto nulls = static_cast<size_t>(firstKey - view.begin());
    std::vector<std::pair<K, Row*>> keys;
    keys.reserve(view.size() - nulls);
    for (auto it = firstKey; it != view.end(); ++it)
        keys.emplace_back((*it)->values[f].template get<K>(), *it);
    if (desc)
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    else
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Descending: rotate moves the nulls to the back, then the sorted keys fill the front, giving
    // [5, 3, null, null]. Ascending: the nulls stay in front and the keys fill from index 2,
    // giving [null, null, 3, 5].
    if (desc) {
        std::rotate(view.begin(), firstKey, view.end());
        for (size_t i = 0; i < keys.size(); ++i)
            view[i] = keys[i].second;
    } else {
        for (size_t i = 0; i < keys.size(); ++i)
            view[nulls + i] = keys[i].second;
    }
}

} // namespace

bool RowView::passes(const std::vector<Value>& values) const
{
    // With linkNone nothing passes. Otherwise every link field must equal its value, and the
    // filter is applied only when filtered is set.
    if (linked) {
        if (linkNone)
            return false;
        for (size_t k = 0; k < linkFields.size(); ++k)
            if (Value::compare(values[static_cast<size_t>(linkFields[k])], linkValues[k]) != 0)
                return false;
    }
    return !filtered || filter.matches(values);
}

std::vector<RowView::Row*> RowView::build(const RowStore& store) const
{
    std::vector<Row*> next;
    next.reserve(store.records.size());
    if (linked && linkNone)
        return next;
    // When nothing selects, passes is not called for any row.
    const bool choosing = selective();
    for (const auto& r : store.records)
        if (!choosing || passes(r->values))
            next.push_back(r.get());
    if (indexFields.size() == 1)
        sortByOneField(next, static_cast<size_t>(indexFields[0]), indexDesc[0]);
    else if (!indexFields.empty())
        std::stable_sort(next.begin(), next.end(), [this](const Row* a, const Row* b) { return compare(*a, *b) < 0; });
    return next;
}

void RowView::sortByOneField(std::vector<Row*>& view, size_t f, bool desc) const
{
    // One pass decides the key type. A column that is all nulls counts as text.
    bool texts = true, integers = true;
    for (const Row* r : view) {
        const Value& v = r->values[f];
        texts = texts && (v.isNull() || v.holds<QString>());
        integers = integers && (v.isNull() || v.holds<qint64>());
    }
    if (texts)
        sortByKey<QString>(view, f, desc);
    else if (integers)
        sortByKey<qint64>(view, f, desc);
    else
        std::stable_sort(view.begin(), view.end(), [f, desc](const Row* a, const Row* b) {
            const int c = Value::compare(a->values[f], b->values[f]);
            return desc ? c > 0 : c < 0;
        });
}

int RowView::compare(const Row& a, const Row& b) const
{
    // The first index field that differs decides, with the sign flipped for a descending field.
    // Rows alike in every index field give 0.
    for (size_t k = 0; k < indexFields.size(); ++k) {
        const auto f = static_cast<size_t>(indexFields[k]);
        const int c = Value::compare(a.values[f], b.values[f]);
        if (c != 0)
            return indexDesc[k] ? -c : c;
    }
    return 0;
}

int RowView::place(const Row& row, int skip) const
{
    int lo = 0;
    // With a skip, the search spans size-1 slots, and mid at or past skip reads mid+1, so the row
    // is never compared with itself. `<= 0` moves past equal rows. Example: keys [1,2,2,3] and a
    // row with 2 return 3.
    int hi = size() - (skip >= 0 ? 1 : 0);
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int at = skip >= 0 && mid >= skip ? mid + 1 : mid;
        if (compare(*rows[static_cast<size_t>(at)], row) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int RowView::position(const Row* row, int hint) const
{
    // The hint costs one comparison. Failing that, the whole list is scanned.
    if (hint >= 0 && hint < size() && rows[static_cast<size_t>(hint)] == row)
        return hint;
    const auto it = std::find(rows.begin(), rows.end(), row);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

int RowView::findKey(const std::vector<Value>& key) const
{
    // A key shorter than the index matches on its leading fields only. An empty key matches the
    // first row, or gives -1 when nothing is shown. partition_point needs the rows in index order.
    const size_t n = std::min(key.size(), indexFields.size());
    const auto cmp = [&](const Row* r) {
        for (size_t k = 0; k < n; ++k) {
            const int c = Value::compare(r->values[static_cast<size_t>(indexFields[k])], key[k]);
            if (c != 0)
                return indexDesc[k] ? -c : c;
        }
        return 0;
    };
    const auto it = std::partition_point(rows.begin(), rows.end(), [&](const Row* r) { return cmp(r) < 0; });
    return it == rows.end() || cmp(*it) != 0 ? -1 : static_cast<int>(it - rows.begin());
}

} // namespace db
