#pragma once

#include "ChangeRecord.h"
#include "FieldDef.h"
#include "Value.h"

#include <QPointer>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace db {

class ClientDataSet;
class DataSetProvider;

// The rows of a client dataset with their change log: shared by cursor clones, one per row
// and nested field for nested rows. Rows live here, in the order they came or were added,
// at stable addresses; views hold pointers to them.
class RowStore
{
public:
    enum class Status { Unchanged, Inserted, Modified };

    // One post of a row into the log: its values after it, and where it stands among the
    // store's changes. Posts with nothing logged between them are one step.
    struct Step
    {
        quint64 sequence = 0;
        std::vector<Value> values;
    };

    struct Row
    {
        std::vector<Value> values;
        std::vector<Value> original; // as the server holds it, while modified
        Status status = Status::Unchanged;
        quint64 sequence = 0;        // the row's last logged change (its deletion, once deleted)
        // Logged posts in the user's order: for an inserted row the first is the insertion.
        std::vector<Step> steps;
        std::vector<std::shared_ptr<RowStore>> nested; // by field position, for nested dataset fields
    };

    // The nested fields' providers, by upper-case field name.
    using NestedProviders = std::map<QString, QPointer<DataSetProvider>>;

    QList<FieldDef> fields;
    std::vector<std::unique_ptr<Row>> records;
    std::vector<std::unique_ptr<Row>> deleted; // deleted rows waiting to be applied
    quint64 sequence = 0;
    bool logChanges = true;
    bool postingOthers = false;                // a user is posting the others' pending edits
    std::vector<ClientDataSet*> users;         // the cursors over these rows

    // New rows with no pending changes.
    void load(std::vector<std::vector<Value>> rows);
    // Stores a new row before `before` (at the end when null or gone); logged when logging.
    Row* add(std::vector<Value> values, std::vector<std::shared_ptr<RowStore>> nested, const Row* before);
    // The row's new values; the values as read are kept for the log, and each post since is
    // a step of its own, so that the log is applied in the order the user made the changes.
    void modify(Row& row, std::vector<Value> values);
    // Takes the row out, its nested rows first (each a deletion of its own, so that applying
    // removes them before the row they belong to).
    void remove(Row* row);
    bool contains(const Row* row) const;
    // The nested rows of a row for a nested field, made on first use.
    std::shared_ptr<RowStore> nestedStore(Row& row, int field);
    // An empty store for the nested field of a row not stored yet.
    std::shared_ptr<RowStore> newNestedStore(int field) const;

    // Reads each row's nested rows through the field's provider, whose query's parameters
    // take the values of the row's fields of the same names. Adds the nested fields missing.
    void fetchNested(const NestedProviders& providers);

    void setLogChanges(bool on);
    int changeCount() const;
    int nestedChangeCount() const;
    std::vector<ChangeRecord> changes() const;
    void merge();
    void cancelAll();

    // Writes the change log through the providers (see DataSetProvider::applyUpdates): the
    // nested rows' deletions first, then the rows' own changes, then the nested insertions
    // and edits. Without a transaction of the caller's, rows with nested changes go in one
    // of their own. What was stored leaves the log; errors gets every failed row's message.
    int apply(DataSetProvider& provider, const NestedProviders& nestedProviders, int maxErrors, QStringList* errors,
              const QString& owner);

private:
    struct Settlement;
    int applyNested(const NestedProviders& providers, int maxErrors, bool deletions, QStringList& errors,
                    std::vector<Settlement>& done, const QString& owner);
    // Takes the applied changes out of the log; failed ones stay.
    void settle(const std::vector<ChangeRecord>& log, const std::vector<bool>& applied);
    void settleStep(Row& row, quint64 sequence);
    // A row taken out: logged as a deletion unless it was never stored.
    void logRemoval(std::unique_ptr<Row> row);
    static void appendSteps(const Row& row, std::vector<ChangeRecord>& out);
};

} // namespace db
