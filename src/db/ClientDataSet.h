#pragma once

#include "ChangeRecord.h"
#include "DataSetProvider.h"
#include "Field.h"
#include "FieldDef.h"
#include "Param.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

namespace db {



// Rows held in memory with their field definitions, edited locally into a change log and
// written back through a provider. Navigation follows the active index, if any.
class ClientDataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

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

    const QList<FieldDef>& fieldDefs() const { return m_fields; }
    FieldDef& fieldDef(int index) { return m_fields[index]; }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    int fieldIndex(const QString& name) const; // -1 when absent
    Field fieldByName(const QString& name);
    Field field(int index) { return Field(this, index); }
    const Value& value(int row, int field) const; // by position in the current order

    int recordCount() const { return static_cast<int>(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_view.empty() ? 0 : m_cursor + 1; }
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

    int changeCount() const;
    std::vector<ChangeRecord> changes() const;
    // Writes the change log through the provider; see DataSetProvider::applyUpdates.
    int applyUpdates(int maxErrors);
    void cancelUpdates();
    void mergeChangeLog();

    QString indexFieldNames() const { return m_indexNames.join(QLatin1Char(';')); }
    // "A;B" sorts by A then B; descFields names those sorted from high to low.
    void setIndexFieldNames(const QString& names, const QString& descFields = {});
    // Positions on the first record whose index fields equal the values given.
    bool findKey(const QList<Value>& values);
    bool locate(const QString& fieldNames, const QList<Value>& values, bool caseInsensitive = false);

signals:
    void dataReset();
    void currentChanged();
    void recordPosted();

private:
    friend class Field;
    enum class Status { Unchanged, Inserted, Modified };
    struct Record
    {
        std::vector<Value> values;
        std::vector<Value> original;
        Status status = Status::Unchanged;
        quint64 sequence = 0;
    };

    void requireActive() const;
    const Value& currentValue(int field) const;
    const Value& originalValue(int field) const;
    void setFieldValue(int field, const Value& v);
    Value coerce(const FieldDef& def, const Value& v) const;
    void rebuildView(const Record* keep);
    void setCursor(int position);
    int compareRecords(const Record& a, const Record& b) const;

    QPointer<DataSetProvider> m_provider;
    Params m_params;
    QList<FieldDef> m_fields;
    std::vector<std::unique_ptr<Record>> m_records;   // in the order they came or were added
    std::vector<std::unique_ptr<Record>> m_deleted;   // deleted rows waiting to be applied
    std::vector<Record*> m_view;                      // in index order
    std::vector<int> m_indexFields;                   // field positions
    std::vector<bool> m_indexDesc;
    QStringList m_indexNames;
    int m_cursor = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    std::vector<Value> m_buffer;                      // the record being edited or inserted
    int m_insertAt = -1;
    quint64 m_sequence = 0;

};

} // namespace db
