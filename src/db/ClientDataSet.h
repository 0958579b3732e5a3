#pragma once

#include "ChangeRecord.h"
#include "DataSetProvider.h"
#include "Field.h"
#include "FieldDef.h"
#include "Param.h"
#include "RowStore.h"
#include "RowView.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <vector>

namespace db {

// Rows held in memory with their field definitions, edited locally into a change log and
// written back through a provider. Navigation follows the active index and filter, and a
// detail dataset shows only the rows of its master's current row. Cursor clones share the
// rows (and the change log) with their source but keep their own position, index and filter.
class ClientDataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    struct IndexDef
    {
        QString name;
        QString fields;     // "A;B"
        QString descFields; // those of them sorted from high to low
    };

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    DataSetProvider* provider() const { return m_provider; }
    void setProvider(DataSetProvider* provider) { m_provider = provider; }
    Params& params() { return m_params; }

    void open();
    void close();
    void refresh();
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Loads the given rows as the dataset's data, with no pending changes.
    void setData(const QList<FieldDef>& fields, std::vector<std::vector<Value>> rows);
    // An empty in-memory dataset with these fields.
    void createDataSet(const QList<FieldDef>& fields) { setData(fields, {}); }

    const QList<FieldDef>& fieldDefs() const;
    FieldDef& fieldDef(int index);
    int fieldCount() const { return static_cast<int>(fieldDefs().size()); }
    int fieldIndex(const QString& name) const; // -1 when absent
    Field fieldByName(const QString& name);
    Field field(int index) { return Field(this, index); }
    const Value& value(int row, int field) const; // by position in the current order
    // An opaque identity of the row at a position, stable while the row exists: views keep
    // their selection across a new order with it.
    const void* rowId(int row) const { return m_view.rows.at(static_cast<size_t>(row)); }
    int rowOf(const void* id) const;

    int recordCount() const { return m_view.size(); }
    bool isEmpty() const { return m_view.rows.empty(); }
    int recNo() const { return m_view.rows.empty() ? 0 : m_cursor + 1; }
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();

    // With logging off, edits, insertions and deletions change the rows directly and leave
    // nothing to apply; turning it off keeps the changes already logged.
    bool logChanges() const;
    void setLogChanges(bool on);
    int changeCount() const;
    std::vector<ChangeRecord> changes() const;
    // Writes the change log through the provider; see DataSetProvider::applyUpdates. The
    // nested datasets' changes go through their own providers: their deletions before the
    // rows' own changes, their insertions and edits after.
    // Without a transaction of the caller's, rows with nested changes are written in one of
    // their own. errors gets the message of every row that failed.
    int applyUpdates(int maxErrors, QStringList* errors = nullptr);
    void cancelUpdates();
    void mergeChangeLog();
    // Whether the current row is unchanged, inserted or modified since the last apply.
    bool currentRowChanged() const;

    QString indexFieldNames() const { return m_view.indexNames.join(QLatin1Char(';')); }
    // "A;B" sorts by A then B; descFields names those sorted from high to low.
    void setIndexFieldNames(const QString& names, const QString& descFields = {});
    QString descIndexFields() const;
    // Named index definitions, chosen by name (an ordering dialog lists them).
    void addIndex(const QString& name, const QString& fields, const QString& descFields = {});
    void deleteIndex(const QString& name);
    const QList<IndexDef>& indexDefs() const { return m_indexDefs; }
    QString indexName() const { return m_indexName; }
    void setIndexName(const QString& name);

    // Positions on the first record whose index fields equal the values given.
    bool findKey(const QList<Value>& values);
    // With partialKey a text field matches when it starts with the text sought.
    bool locate(const QString& fieldNames, const QList<Value>& values, bool caseInsensitive = false,
                bool partialKey = false);

    // Filters in the suite's syntax (see FilterExpression). A malformed filter raises an
    // error naming it and leaves the dataset as it was.
    QString filter() const { return m_view.filterText; }
    void setFilter(const QString& text);
    bool filtered() const { return m_view.filtered; }
    void setFiltered(bool on);

    // Shows only the rows whose detailFields equal the master's masterFields on its current
    // row ("A;B" lists, in pairs); rows appended here take those values. Null master: none.
    void setMasterSource(ClientDataSet* master, const QString& masterFields, const QString& detailFields);
    ClientDataSet* masterSource() const { return m_master; }
    QString masterFields() const { return m_masterFieldNames; }
    QString detailFields() const { return m_detailFieldNames; }

    // The dataset of a nested field: it shows the nested rows of this dataset's current row.
    // Owned by this dataset.
    ClientDataSet* nestedDataSet(const QString& fieldName);
    QList<ClientDataSet*> nestedDataSets() const;
    // Reads the field's rows for each row at open through the provider, whose query's
    // parameters take the values of this dataset's fields of the same names.
    void addNestedProvider(const QString& fieldName, DataSetProvider* provider);

    // Shares the source's rows and change log; with keepSettings also its index and filter.
    void cloneCursor(ClientDataSet& source, bool keepSettings = false);

    // While disabled (calls nest), no signal reaches views and detail datasets; the last
    // enable tells them once that everything may have changed.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

signals:
    // The rows are about to be replaced wholesale (open, close, a new filter, order or link);
    // dataReset follows once they are. dataReset also comes alone when controls are enabled
    // again, or from a caller that changed the rows with signals blocked.
    void aboutToReset();
    void dataReset();
    void currentChanged();
    void recordPosted();
    // Row-level changes of the rows shown (positions in the current order); each "about to"
    // comes before the rows change, the other one after. `to` of a move is the row's final
    // position.
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowAboutToMove(int from, int to);
    void rowMoved(int from, int to);
    // One row changed in place (the order of rows stayed the same).
    void rowChanged(int row);
    // After every change of state, also while controls are disabled.
    void stateChanged();

protected:
    // Before the provider is asked for the rows, and once the fields of the rows are known.
    virtual void beforeOpen() {}
    virtual void fieldsFetched(QList<FieldDef>& fields) { Q_UNUSED(fields); }

private:
    friend class Field;
    using Record = RowStore::Row;
    using Store = RowStore;

    // The cursor and its state machine (ClientDataSet.cpp).
    void requireActive() const;
    void requireBrowseOrPost();
    const Value& currentValue(int field) const;
    const Value& originalValue(int field) const;
    void setFieldValue(int field, const Value& v);
    Value coerce(const FieldDef& def, const Value& v) const;
    void setCursor(int position);
    Record* currentRecord() const;
    Record* editedRecord() const;
    void postOtherUsers();
    void attachStore(std::shared_ptr<Store> store);
    void detachStore();
    void storeChanged();
    void syncNested();
    void cancelNestedEdits();
    void beginReset();
    void endReset();
    // A reset told whole even when an error ends it early: views and the signals of the
    // dataset keep working.
    struct ResetScope
    {
        explicit ResetScope(ClientDataSet* ds) : dataSet(ds) { dataSet->beginReset(); }
        ~ResetScope() { dataSet->endReset(); }
        ResetScope(const ResetScope&) = delete;
        ResetScope& operator=(const ResetScope&) = delete;
        ClientDataSet* dataSet;
    };
    void notifyCurrent();
    void setState(State s);

    // The view: filter, index and link (ClientDataSetView.cpp).
    void rebuildView(const Record* keep);
    void refreshLink();
    bool passesLink(const std::vector<Value>& values);
    void insertIntoView(Record* rec, const Record* before);
    void placeEditedRow(Record* rec, bool shown);
    void removeFromView(int position);
    void followMaster();
    void resolveLink();

    QPointer<DataSetProvider> m_provider;
    Params m_params;
    std::shared_ptr<Store> m_store;
    RowView m_view;
    QList<IndexDef> m_indexDefs;
    QString m_indexName;
    int m_cursor = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    std::vector<Value> m_buffer;                      // the record being edited or inserted
    std::vector<std::shared_ptr<Store>> m_bufferNested; // nested rows of the record being inserted
    const Record* m_insertBefore = nullptr;           // insert(): the row the new one goes before
    Record* m_editRecord = nullptr;                   // the row edit() started on
    std::vector<bool> m_touched;                      // the fields the edit set

    QPointer<ClientDataSet> m_master;
    QString m_masterFieldNames, m_detailFieldNames;
    std::vector<int> m_masterFields;                  // positions in the master
    bool m_linkBroken = false;
    bool m_masterInserting = false;
    QList<QMetaObject::Connection> m_masterConnections;

    ClientDataSet* m_parentDataSet = nullptr;          // for a nested dataset
    int m_parentField = -1;
    std::map<int, ClientDataSet*> m_nested;            // field position -> nested dataset
    RowStore::NestedProviders m_nestedProviders;

    int m_controlsDisabled = 0;
    int m_resetDepth = 0;
};

} // namespace db
