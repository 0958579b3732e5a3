/*
 * Holds a client dataset's rows together with a change log and writes that log back through
 * providers. Rows read from the server enter through load with nothing logged. Edits through add,
 * modify and remove become steps and deletions stamped with a store-wide sequence that only grows,
 * and changes() flattens them into ChangeRecords in that order. apply sends the store's log and
 * its nested stores' logs through their providers inside one transaction or savepoint, and only
 * once all of it stands does settle take the applied records out of each store. merge accepts
 * every pending change without writing it, and cancelAll returns to the rows as read.
 */
#include "RowStore.h"

#include "Connection.h"
#include "DataSetProvider.h"
#include "DatabaseError.h"
#include "Query.h"
#include "Savepoint.h"

#include <optional>
#include <set>

#include <algorithm>

namespace db {

void RowStore::load(std::vector<std::vector<Value>> rows)
{
    // resize pads or cuts each row to the field count, so values can be indexed by field position.
    // Loaded rows keep sequence 0 and have no steps, so changes() never reports them.
    records.reserve(records.size() + rows.size());
    for (auto& values : rows) {
        auto row = std::make_unique<Row>();
        row->values = std::move(values);
        row->values.resize(static_cast<size_t>(fields.size()));
        records.push_back(std::move(row));
    }
}

RowStore::Row* RowStore::add(std::vector<Value> values, std::vector<std::shared_ptr<RowStore>> nested,
                             const Row* before)
{
    auto row = std::make_unique<Row>();
    row->values = std::move(values);
    // With logging off the row counts as already stored: it is Unchanged and has no step. With
    // logging on, its first step is the insertion, which appendSteps turns into an Inserted
    // record.
    row->status = logChanges ? Status::Inserted : Status::Unchanged;
    row->sequence = ++sequence;
    if (logChanges)
        row->steps.push_back({row->sequence, row->values});
    row->nested = std::move(nested);
    Row* raw = row.get();
    // A `before` that is not among the records yields end(), so the row goes last.
    const auto at = before ? std::find_if(records.begin(), records.end(), [before](const auto& r) { return r.get() == before; })
                           : records.end();
    records.insert(at, std::move(row));
    return raw;
}

void RowStore::modify(Row& row, std::vector<Value> values)
{
    // The first logged edit of a stored row keeps the values it had before the edit in original.
    // The first Modified record uses them as its old values.
    if (row.status == Status::Unchanged && logChanges) {
        row.original = row.values;
        row.status = Status::Modified;
    }
    if (row.status != Status::Unchanged) {
        // Posts with no other logged change between them share one step. Example: sequence is 7
        // and the row's last step is 7, so the post overwrites step 7. If another row was posted
        // in between (sequence 8), step 9 is pushed instead. With logging off, the last step of a
        // row that is already pending still takes the new values.
        if (logChanges && (row.steps.empty() || row.steps.back().sequence != sequence))
            row.steps.push_back({++sequence, values});
        else if (!row.steps.empty())
            row.steps.back().values = values;
        if (!row.steps.empty())
            row.sequence = row.steps.back().sequence;
    }
    row.values = std::move(values);
}

void RowStore::logRemoval(std::unique_ptr<Row> row)
{
    // An inserted row was never stored, so dropping it removes its insertion and its steps from
    // the log altogether. A fresh sequence places the deletion after every step of the row.
    if (!logChanges || row->status == Status::Inserted)
        return;
    // Its edits are applied first, in their place; then the row as they left it goes.
    row->sequence = ++sequence;
    deleted.push_back(std::move(row));
}

void RowStore::remove(Row* row)
{
    // Each child row is taken from the back and logged as a deletion in its own nested store,
    // which keeps its own sequence. Those stores are sent in apply's deletion pass, before this
    // store's own log.
    for (auto& s : row->nested) {
        if (!s)
            continue;
        while (!s->records.empty()) {
            std::unique_ptr<Row> child = std::move(s->records.back());
            s->records.pop_back();
            for (auto& grand : child->nested)
                if (grand)
                    grand->records.clear();
            s->logRemoval(std::move(child));
        }
    }
    const auto it = std::find_if(records.begin(), records.end(), [row](const auto& r) { return r.get() == row; });
    if (it == records.end())
        return;
    std::unique_ptr<Row> owned = std::move(*it);
    records.erase(it);
    logRemoval(std::move(owned));
}

bool RowStore::contains(const Row* row) const
{
    return std::any_of(records.begin(), records.end(), [row](const auto& r) { return r.get() == row; });
}

std::shared_ptr<RowStore> RowStore::newNestedStore(int field) const
{
    auto store = std::make_shared<RowStore>();
    // The nested store gets the field's definitions once fetchNested has set them. It follows the
    // parent's logging, so nested edits are logged exactly when the parent's are.
    const FieldDef& def = fields[field];
    if (def.nestedFields)
        store->fields = *def.nestedFields;
    store->logChanges = logChanges;
    return store;
}

std::shared_ptr<RowStore> RowStore::nestedStore(Row& row, int field)
{
    // On first need, nested is sized to the full field count, so it can be indexed by field
    // position.
    if (row.nested.size() <= static_cast<size_t>(field))
        row.nested.resize(static_cast<size_t>(fields.size()));
    auto& store = row.nested[static_cast<size_t>(field)];
    if (!store)
        store = newNestedStore(field);
    return store;
}

void RowStore::fetchNested(const NestedProviders& providers)
{
    // Providers are keyed by upper-case name, and the match against fields ignores case, so a
    // field of any case finds its provider.
    for (const auto& [upperName, provider] : providers) {
        if (!provider)
            continue;
        // The nested field's definitions come from the detail query itself, rows or not.
        QList<FieldDef> detailFields;
        std::vector<std::vector<Value>> rows;
        // One parameter for each non-dataset field, named like the field. Called with null it
        // gives all-null values, for the first fetch, which only learns the detail's field
        // definitions.
        const auto paramsFor = [this](const Row* r) {
            Params p;
            for (int i = 0; i < fields.size(); ++i)
                if (fields[i].type != FieldType::DataSet)
                    p.add(fields[i].name).setValue(r ? r->values[static_cast<size_t>(i)] : Value());
            return p;
        };
        provider->fetch(paramsFor(nullptr), detailFields, rows);
        int field = -1;
        for (int i = 0; i < fields.size() && field < 0; ++i)
            if (fields[i].name.compare(upperName, Qt::CaseInsensitive) == 0)
                field = i;
        // When the rows have no column for the nested field, one is appended as a DataSet field
        // left out of updates and where clauses. Every stored row grows by one null value so that
        // positions stay aligned.
        if (field < 0) {
            FieldDef def;
            def.name = upperName;
            def.type = FieldType::DataSet;
            def.inUpdate = def.inWhere = false;
            fields.append(def);
            field = static_cast<int>(fields.size()) - 1;
            for (auto& r : records)
                r->values.resize(static_cast<size_t>(fields.size()));
        }
        fields[field].nestedFields = std::make_shared<QList<FieldDef>>(detailFields);
        for (auto& r : records) {
            provider->fetch(paramsFor(r.get()), detailFields, rows);
            // The moved-from vector is cleared so that the next row's fetch starts from an empty
            // vector.
            nestedStore(*r, field)->load(std::move(rows));
            rows.clear();
        }
    }
}

void RowStore::setLogChanges(bool on)
{
    // Recurses into the nested stores of live and deleted rows alike, so that a deleted row that
    // is later restored logs like the rest.
    logChanges = on;
    for (const auto* list : {&records, &deleted})
        for (const auto& r : *list)
            for (const auto& s : r->nested)
                if (s)
                    s->setLogChanges(on);
}

int RowStore::nestedChangeCount() const
{
    int n = 0;
    for (const auto* list : {&records, &deleted})
        for (const auto& r : *list)
            for (const auto& s : r->nested)
                if (s)
                    n += s->changeCount();
    return n;
}

int RowStore::changeCount() const
{
    // A deleted row counts once, and a pending row counts once however many steps it has. Example:
    // 2 deletions, 1 row posted three times and 1 nested insertion give 4.
    int n = static_cast<int>(deleted.size());
    for (const auto& r : records)
        if (r->status != Status::Unchanged)
            ++n;
    return n + nestedChangeCount();
}

void RowStore::merge()
{
    // The changes are taken as stored: statuses, originals and steps go, and deleted rows are
    // freed. The sequence counter keeps growing.
    for (auto& r : records) {
        r->status = Status::Unchanged;
        r->original.clear();
        r->steps.clear();
        for (auto& s : r->nested)
            if (s)
                s->merge();
    }
    deleted.clear();
}

void RowStore::cancelAll()
{
    // Inserted rows go. Deleted rows come back at the end of the records, not in their former
    // place. Modified rows get their original values back, and the nested stores of every row
    // remaining are reverted too.
    std::erase_if(records, [](const auto& r) { return r->status == Status::Inserted; });
    for (auto& r : deleted)
        records.push_back(std::move(r));
    deleted.clear();
    for (auto& r : records) {
        if (r->status == Status::Modified)
            r->values = r->original;
        r->status = Status::Unchanged;
        r->original.clear();
        r->steps.clear();
        for (auto& s : r->nested)
            if (s)
                s->cancelAll();
    }
}

void RowStore::appendSteps(const Row& row, std::vector<ChangeRecord>& out)
{
    // Each step becomes one record whose old values are what the previous step left, starting from
    // original. Example: read A, post B (step 3), post C (step 5) gives Modified A→B at 3 and
    // Modified B→C at 5.
    const std::vector<Value>* before = &row.original;
    for (size_t k = 0; k < row.steps.size(); ++k) {
        const Step& step = row.steps[k];
        if (k == 0 && row.status == Status::Inserted)
            out.push_back({ChangeKind::Inserted, {}, step.values, step.sequence});
        else
            out.push_back({ChangeKind::Modified, *before, step.values, step.sequence});
        before = &step.values;
    }
}

std::vector<ChangeRecord> RowStore::changes() const
{
    std::vector<ChangeRecord> out;
    for (const auto& r : records)
        if (r->status != Status::Unchanged)
            appendSteps(*r, out);
    for (const auto& r : deleted) {
        appendSteps(*r, out);
        out.push_back({ChangeKind::Deleted, r->values, {}, r->sequence});
    }
    // Sorting by sequence replays every row's changes in the order the user made them. A deletion
    // carries the row's last sequence, so it follows that row's edits.
    std::sort(out.begin(), out.end(), [](const ChangeRecord& a, const ChangeRecord& b) { return a.sequence < b.sequence; });
    return out;
}

void RowStore::settleStep(Row& row, quint64 seq)
{
    const auto it = std::find_if(row.steps.begin(), row.steps.end(), [seq](const Step& s) { return s.sequence == seq; });
    if (it == row.steps.end())
        return;
    // What the server now holds is what the next step's where clause looks for.
    if (it == row.steps.begin()) {
        row.original = it->values;
        if (row.status == Status::Inserted)
            row.status = Status::Modified;
    }
    row.steps.erase(it);
    // With no step left the row has nothing pending.
    if (row.steps.empty() && row.status != Status::Unchanged) {
        row.status = Status::Unchanged;
        row.original.clear();
    }
}

void RowStore::settle(const std::vector<ChangeRecord>& log, const std::vector<bool>& applied)
{
    // applied is read index by index against log and needs an entry for every record.
    for (size_t i = 0; i < log.size(); ++i) {
        if (!applied[i])
            continue;
        const quint64 seq = log[i].sequence;
        // An applied deletion frees its row. Any other record is matched by sequence against the
        // steps of live and deleted rows, since a deleted row's edits are logged apart from its
        // deletion.
        if (log[i].kind == ChangeKind::Deleted) {
            std::erase_if(deleted, [seq](const auto& r) { return r->sequence == seq; });
            continue;
        }
        for (const auto* list : {&records, &deleted})
            for (const auto& r : *list)
                settleStep(*r, seq);
    }
}

// What one provider stored, taken out of its change log once the whole apply stands.
struct RowStore::Settlement
{
    // applied is filled by applyUpdates and read by settle against log, index by index.
    RowStore* store;
    std::vector<ChangeRecord> log;
    std::vector<bool> applied;
};

int RowStore::applyNested(const NestedProviders& providers, int maxErrors, bool deletions, QStringList& errors,
                          std::vector<Settlement>& done, const QString& owner)
{
    // Runs once for each DataSet field, over the nested stores of live and deleted rows.
    // `deletions` chooses which half of each store's log is sent.
    int count = 0;
    for (int f = 0; f < fields.size(); ++f) {
        if (fields[f].type != FieldType::DataSet)
            continue;
        const auto it = providers.find(fields[f].name.toUpper());
        DataSetProvider* provider = it == providers.end() ? nullptr : it->second.data();
        const QList<FieldDef> nestedFields = fields[f].nestedFields ? *fields[f].nestedFields : QList<FieldDef>();
        const auto applyStore = [&](RowStore& s) {
            // A deleted row's own edits go with its deletion, before it, in the deletions'
            // pass: the deletion looks for the values they leave.
            std::set<quint64> deRemovidas;
            // deRemovidas collects the sequences of deleted rows and of their steps. The filter
            // keeps only those in the deletions' pass and only the others in the other pass, so
            // each record goes out in exactly one pass.
            for (const auto& r : s.deleted) {
                deRemovidas.insert(r->sequence);
                for (const Step& passo : r->steps)
                    deRemovidas.insert(passo.sequence);
            }
            std::vector<ChangeRecord> log = s.changes();
            std::erase_if(log, [&](const ChangeRecord& c) { return deRemovidas.contains(c.sequence) != deletions; });
            if (log.empty())
                return;
            // A missing provider is an error only when the store has something to write.
            if (!provider)
                throw DatabaseError(QStringLiteral("%1: provedor do campo '%2' não atribuído").arg(owner, fields[f].name));
            // Each store's log is kept in done, so that it is settled only after the whole apply
            // has succeeded.
            Settlement st{&s, std::move(log), {}};
            count += provider->applyUpdates(nestedFields, st.log, maxErrors, st.applied, &errors);
            done.push_back(std::move(st));
        };
        for (const auto* list : {&records, &deleted})
            for (const auto& r : *list)
                if (static_cast<size_t>(f) < r->nested.size() && r->nested[static_cast<size_t>(f)])
                    applyStore(*r->nested[static_cast<size_t>(f)]);
    }
    return count;
}

int RowStore::apply(DataSetProvider& provider, const NestedProviders& nestedProviders, int maxErrors,
                    QStringList* errors, const QString& owner)
{
    // Rows and their nested rows are stored together or not at all: without a transaction
    // of the caller's, one of our own holds every provider's statements; inside the
    // caller's, a savepoint of ours does.
    Connection* conn = provider.dataSet() ? provider.dataSet()->connection() : nullptr;
    // Without pending nested changes, or with no connection, the rows go through the provider
    // alone, with no transaction or savepoint added here.
    const bool nested = nestedChangeCount() > 0 && conn;
    const bool ownTransaction = nested && !conn->inTransaction();
    QStringList messages;
    std::vector<Settlement> done;
    int count = 0;
    if (ownTransaction)
        conn->startTransaction();
    try {
        std::optional<Savepoint> savepoint;
        if (nested && !ownTransaction)
            savepoint.emplace(*conn, conn->explicitTransaction());
        // Nested deletions go first and nested insertions and edits last. Nested rows are
        // therefore gone before the row they belong to is written, and that row is written before
        // its nested rows are inserted.
        count += applyNested(nestedProviders, maxErrors, true, messages, done, owner);
        Settlement own{this, changes(), {}};
        count += provider.applyUpdates(fields, own.log, maxErrors, own.applied, &messages);
        done.push_back(std::move(own));
        count += applyNested(nestedProviders, maxErrors, false, messages, done, owner);
        if (savepoint)
            savepoint->release();
        if (ownTransaction)
            conn->commit();
    } catch (...) {
        // Messages gathered up to the failure are still handed back. done is dropped without
        // settling.
        if (errors)
            *errors = messages;
        // Nothing of it was stored (the savepoint went back, or our transaction goes now):
        // the whole log stays.
        if (ownTransaction) {
            try {
                // Rolls back only if the transaction is still open.
                if (conn->inTransaction())
                    conn->rollback();
            } catch (const DatabaseError&) {
                // The apply's own error is the one to report; the server drops the rest.
            }
        }
        throw;
    }
    // Settling waits until after the commit, store by store, in the order the logs were sent.
    for (const Settlement& st : done)
        st.store->settle(st.log, st.applied);
    if (errors)
        *errors = messages;
    return count;
}

} // namespace db
