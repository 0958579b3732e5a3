#include "ClientDataSet.h"

#include "DataSetProvider.h"
#include "DatabaseError.h"

#include <algorithm>

namespace db {

enum class RowStatus { Unchanged, Inserted, Modified };

struct ClientDataSet::Record
{
    std::vector<Value> values;
    std::vector<Value> original;
    RowStatus status = RowStatus::Unchanged;
    quint64 sequence = 0;
    std::vector<std::shared_ptr<Store>> nested; // by field position, for nested dataset fields
};

// The rows and change log; shared by cursor clones, one per row and field for nested rows.
struct ClientDataSet::Store
{
    QList<FieldDef> fields;
    std::vector<std::unique_ptr<Record>> records; // in the order they came or were added
    std::vector<std::unique_ptr<Record>> deleted; // deleted rows waiting to be applied
    quint64 sequence = 0;
    bool logChanges = true;
    bool postingOthers = false;
    std::vector<ClientDataSet*> users;

    void setLogChanges(bool on)
    {
        logChanges = on;
        for (const auto* list : {&records, &deleted})
            for (const auto& r : *list)
                for (const auto& s : r->nested)
                    if (s)
                        s->setLogChanges(on);
    }

    int changeCount() const
    {
        int n = static_cast<int>(deleted.size());
        for (const auto& r : records) {
            if (r->status != RowStatus::Unchanged)
                ++n;
            for (const auto& s : r->nested)
                if (s)
                    n += s->changeCount();
        }
        for (const auto& r : deleted)
            for (const auto& s : r->nested)
                if (s)
                    n += s->changeCount();
        return n;
    }

    void merge()
    {
        for (auto& r : records) {
            r->status = RowStatus::Unchanged;
            r->original.clear();
            for (auto& s : r->nested)
                if (s)
                    s->merge();
        }
        deleted.clear();
    }

    void cancelAll()
    {
        std::erase_if(records, [](const auto& r) { return r->status == RowStatus::Inserted; });
        for (auto& r : deleted)
            records.push_back(std::move(r));
        deleted.clear();
        for (auto& r : records) {
            if (r->status == RowStatus::Modified)
                r->values = r->original;
            r->status = RowStatus::Unchanged;
            r->original.clear();
            for (auto& s : r->nested)
                if (s)
                    s->cancelAll();
        }
    }

    std::vector<ChangeRecord> changes() const
    {
        std::vector<ChangeRecord> out;
        for (const auto& r : records) {
            if (r->status == RowStatus::Inserted)
                out.push_back({ChangeKind::Inserted, {}, r->values, r->sequence});
            else if (r->status == RowStatus::Modified)
                out.push_back({ChangeKind::Modified, r->original, r->values, r->sequence});
        }
        for (const auto& r : deleted)
            out.push_back({ChangeKind::Deleted, r->original, {}, r->sequence});
        std::sort(out.begin(), out.end(),
                  [](const ChangeRecord& a, const ChangeRecord& b) { return a.sequence < b.sequence; });
        return out;
    }

    // Takes the applied changes out of the log; failed ones stay.
    void settle(const std::vector<ChangeRecord>& log, const std::vector<bool>& applied)
    {
        for (size_t i = 0; i < log.size(); ++i) {
            if (!applied[i])
                continue;
            const quint64 seq = log[i].sequence;
            if (log[i].kind == ChangeKind::Deleted) {
                std::erase_if(deleted, [seq](const auto& r) { return r->sequence == seq; });
            } else {
                for (auto& r : records)
                    if (r->status != RowStatus::Unchanged && r->sequence == seq) {
                        r->status = RowStatus::Unchanged;
                        r->original.clear();
                    }
            }
        }
    }
};

// --- Field ---

const FieldDef& Field::def() const
{
    return m_dataSet->fieldDefs()[m_index];
}

const Value& Field::value() const
{
    return m_dataSet->currentValue(m_index);
}

const Value& Field::oldValue() const
{
    return m_dataSet->originalValue(m_index);
}

void Field::setValue(const Value& v)
{
    m_dataSet->setFieldValue(m_index, v);
}

// --- ClientDataSet ---

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent)
{
    attachStore(std::make_shared<Store>());
}

ClientDataSet::~ClientDataSet()
{
    detachStore();
    // Nested datasets are children; they must not follow a store that is going away.
    for (auto& [field, child] : m_nested)
        child->m_parentDataSet = nullptr;
}

void ClientDataSet::attachStore(std::shared_ptr<Store> store)
{
    detachStore();
    m_store = std::move(store);
    m_store->users.push_back(this);
}

void ClientDataSet::detachStore()
{
    if (m_store)
        std::erase(m_store->users, this);
}

void ClientDataSet::storeChanged()
{
    // Copy: a user's rebuild may not change the list, but keep the loop independent of it.
    const std::vector<ClientDataSet*> users = m_store->users;
    for (ClientDataSet* u : users)
        if (u != this && u->m_state != State::Inactive)
            u->rebuildView(u->currentRecord());
}

// Resets nest: listeners hear "about to" before the first change and "done" (then where
// the current row is) after the last, with the rows consistent at both ends.
void ClientDataSet::beginReset()
{
    if (m_resetDepth++ == 0 && m_controlsDisabled == 0)
        emit aboutToReset();
}

void ClientDataSet::endReset()
{
    if (--m_resetDepth > 0 || m_controlsDisabled > 0)
        return;
    emit dataReset();
    emit currentChanged();
}

void ClientDataSet::notifyCurrent()
{
    if (m_controlsDisabled == 0 && m_resetDepth == 0)
        emit currentChanged();
    syncNested();
}

void ClientDataSet::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

void ClientDataSet::disableControls()
{
    ++m_controlsDisabled;
}

void ClientDataSet::enableControls()
{
    if (m_controlsDisabled == 0)
        return;
    if (--m_controlsDisabled == 0) {
        emit dataReset();
        emit currentChanged();
    }
}

void ClientDataSet::requireActive() const
{
    if (m_state == State::Inactive)
        throw DatabaseError(QStringLiteral("%1: o conjunto de dados não está aberto").arg(objectName()));
}

void ClientDataSet::requireBrowseOrPost()
{
    requireActive();
    if (m_state != State::Browse)
        post();
}

const QList<FieldDef>& ClientDataSet::fieldDefs() const
{
    return m_store->fields;
}

FieldDef& ClientDataSet::fieldDef(int index)
{
    return m_store->fields[index];
}

void ClientDataSet::open()
{
    if (active())
        return;
    beforeOpen();
    if (!m_provider)
        throw DatabaseError(QStringLiteral("%1: provedor não atribuído").arg(objectName()));
    QList<FieldDef> fields;
    std::vector<std::vector<Value>> rows;
    m_provider->fetch(m_params, fields, rows);
    // Labels, widths and key flags set on the fields before stay with them.
    for (FieldDef& f : fields) {
        const int old = fieldIndex(f.name);
        if (old >= 0) {
            const FieldDef& before = m_store->fields[old];
            f.displayLabel = before.displayLabel;
            f.displayWidth = before.displayWidth;
            f.visible = before.visible;
        }
    }
    fieldsFetched(fields);
    const bool quiet = m_controlsDisabled > 0;
    if (!quiet)
        disableControls();
    try {
        setData(fields, std::move(rows));
        fetchNested();
    } catch (...) {
        if (!quiet)
            enableControls();
        close();
        throw;
    }
    if (!quiet)
        enableControls();
}

void ClientDataSet::fetchNested()
{
    for (const auto& [upperName, provider] : m_nestedProviders) {
        if (!provider)
            continue;
        // The nested field's definitions come from the detail query itself, rows or not.
        QList<FieldDef> detailFields;
        std::vector<std::vector<Value>> rows;
        const auto paramsFor = [this](const Record* r) {
            Params p;
            for (int i = 0; i < m_store->fields.size(); ++i)
                if (m_store->fields[i].type != FieldType::DataSet)
                    p.add(m_store->fields[i].name).setValue(r ? r->values[static_cast<size_t>(i)] : Value());
            return p;
        };
        provider->fetch(paramsFor(nullptr), detailFields, rows);
        int field = fieldIndex(upperName);
        if (field < 0) {
            FieldDef def;
            def.name = upperName;
            def.type = FieldType::DataSet;
            def.inUpdate = def.inWhere = false;
            m_store->fields.append(def);
            field = static_cast<int>(m_store->fields.size()) - 1;
            for (auto& r : m_store->records)
                r->values.resize(static_cast<size_t>(m_store->fields.size()));
        }
        m_store->fields[field].nestedFields = std::make_shared<QList<FieldDef>>(detailFields);
        for (auto& r : m_store->records) {
            provider->fetch(paramsFor(r.get()), detailFields, rows);
            auto store = nestedStore(*r, field);
            for (auto& row : rows) {
                auto rec = std::make_unique<Record>();
                rec->values = std::move(row);
                store->records.push_back(std::move(rec));
            }
        }
    }
    syncNested();
}

void ClientDataSet::addNestedProvider(const QString& fieldName, DataSetProvider* provider)
{
    m_nestedProviders[fieldName.toUpper()] = provider;
}

void ClientDataSet::close()
{
    beginReset();
    if (m_parentDataSet) {
        // A nested dataset closes with its parent.
        m_view.clear();
        m_cursor = -1;
        m_eof = m_bof = true;
        m_buffer.clear();
        setState(State::Inactive);
        endReset();
        return;
    }
    auto empty = std::make_shared<Store>();
    empty->fields = m_store->fields;
    empty->logChanges = m_store->logChanges;
    attachStore(empty);
    m_view.clear();
    m_buffer.clear();
    m_bufferNested.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    setState(State::Inactive);
    for (auto& [field, child] : m_nested)
        child->close();
    endReset();
}

void ClientDataSet::refresh()
{
    requireActive();
    if (changeCount() > 0)
        throw DatabaseError(QStringLiteral("%1: aplique as alterações antes de atualizar os dados").arg(objectName()));
    const int position = recNo();
    m_state = State::Inactive;
    open();
    setRecNo(position);
}

void ClientDataSet::setData(const QList<FieldDef>& fields, std::vector<std::vector<Value>> rows)
{
    beginReset();
    auto store = std::make_shared<Store>();
    store->fields = fields;
    store->logChanges = m_store->logChanges;
    store->records.reserve(rows.size());
    for (auto& row : rows) {
        auto rec = std::make_unique<Record>();
        rec->values = std::move(row);
        rec->values.resize(static_cast<size_t>(fields.size()));
        store->records.push_back(std::move(rec));
    }
    attachStore(store);
    m_buffer.clear();
    m_bufferNested.clear();
    m_editRecord = nullptr;
    m_insertBefore = nullptr;
    m_state = State::Browse;
    resolveLink();
    // A filter naming a field the new data lacks is switched off, the rows stay.
    if (m_filtered && !m_filterExpr.isEmpty()) {
        try {
            m_filterExpr.bind(fields);
        } catch (...) {
            m_filtered = false;
            setIndexFieldNames(indexFieldNames(), descIndexFields());
            endReset();
            throw;
        }
    }
    try {
        setIndexFieldNames(indexFieldNames(), descIndexFields());
    } catch (...) {
        // An index or filter the new data cannot take goes; the view must not keep old rows.
        m_indexNames.clear();
        m_indexFields.clear();
        m_indexDesc.clear();
        m_filtered = false;
        rebuildView(nullptr);
        endReset();
        throw;
    }
    setCursor(0);
    endReset();
    emit stateChanged();
}

int ClientDataSet::fieldIndex(const QString& name) const
{
    const QList<FieldDef>& fields = m_store->fields;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field ClientDataSet::fieldByName(const QString& name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), name));
    return Field(this, i);
}

const Value& ClientDataSet::value(int row, int field) const
{
    return m_view.at(static_cast<size_t>(row))->values.at(static_cast<size_t>(field));
}

int ClientDataSet::rowOf(const void* id) const
{
    const auto it = std::find(m_view.begin(), m_view.end(), id);
    return it == m_view.end() ? -1 : static_cast<int>(it - m_view.begin());
}

ClientDataSet::Record* ClientDataSet::currentRecord() const
{
    return m_cursor >= 0 && static_cast<size_t>(m_cursor) < m_view.size() ? m_view[static_cast<size_t>(m_cursor)]
                                                                           : nullptr;
}

const Value& ClientDataSet::currentValue(int field) const
{
    static const Value null;
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.at(static_cast<size_t>(field));
    const Record* rec = currentRecord();
    return rec ? rec->values.at(static_cast<size_t>(field)) : null;
}

const Value& ClientDataSet::originalValue(int field) const
{
    static const Value null;
    const Record* rec = currentRecord();
    if (!rec || m_state == State::Insert)
        return null;
    if (rec->status == RowStatus::Modified)
        return rec->original.at(static_cast<size_t>(field));
    return rec->status == RowStatus::Inserted ? null : rec->values.at(static_cast<size_t>(field));
}

bool ClientDataSet::currentRowChanged() const
{
    const Record* rec = currentRecord();
    return rec && rec->status != RowStatus::Unchanged;
}

Value ClientDataSet::coerce(const FieldDef& def, const Value& v) const
{
    if (v.isNull())
        return v;
    if (v.holds<QString>() && v.get<QString>().isEmpty() && def.type != FieldType::String && def.type != FieldType::Memo)
        return Value();
    switch (def.type) {
    case FieldType::String: {
        QString s = v.asString();
        // A text longer than its column keeps its first characters, as the column would.
        if (def.size > 0 && s.size() > def.size)
            s.truncate(def.size);
        return Value(s);
    }
    case FieldType::Memo:
        return Value(v.asString());
    case FieldType::Integer:
        return Value(v.asInteger());
    case FieldType::LargeInt:
        return Value(v.asLargeInt());
    case FieldType::Float:
        return Value(v.asFloat());
    case FieldType::Decimal:
        return Value(v.asDecimal(def.scale));
    case FieldType::Boolean:
        return Value(v.asBoolean());
    case FieldType::Date:
        return Value(v.asDate());
    case FieldType::Time:
        return Value(v.asTime());
    case FieldType::DateTime:
        return Value(v.asDateTime());
    case FieldType::Blob:
        return Value(v.asBytes());
    case FieldType::DataSet:
        return Value();
    case FieldType::Unknown:
        break;
    }
    return v;
}

void ClientDataSet::setFieldValue(int field, const Value& v)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DatabaseError(
            QStringLiteral("%1: o conjunto de dados não está em modo de edição ou inserção").arg(objectName()));
    m_buffer.at(static_cast<size_t>(field)) = coerce(m_store->fields[field], v);
    if (static_cast<size_t>(field) < m_touched.size())
        m_touched[static_cast<size_t>(field)] = true;
}

void ClientDataSet::setCursor(int position)
{
    if (m_view.empty()) {
        m_cursor = -1;
        m_eof = m_bof = true;
    } else {
        m_cursor = std::clamp(position, 0, static_cast<int>(m_view.size()) - 1);
        m_bof = m_cursor == 0;
        m_eof = false;
    }
    notifyCurrent();
}

void ClientDataSet::setRecNo(int recNo)
{
    requireBrowseOrPost();
    setCursor(recNo - 1);
}

void ClientDataSet::first()
{
    requireBrowseOrPost();
    setCursor(0);
    m_bof = true;
    m_eof = m_view.empty();
}

void ClientDataSet::last()
{
    requireBrowseOrPost();
    setCursor(static_cast<int>(m_view.size()) - 1);
    m_eof = true;
}

void ClientDataSet::next()
{
    requireBrowseOrPost();
    if (m_cursor + 1 < static_cast<int>(m_view.size())) {
        setCursor(m_cursor + 1);
    } else {
        m_eof = true;
    }
}

void ClientDataSet::prior()
{
    requireBrowseOrPost();
    if (m_cursor > 0) {
        setCursor(m_cursor - 1);
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void ClientDataSet::append()
{
    requireBrowseOrPost();
    m_buffer.assign(static_cast<size_t>(m_store->fields.size()), Value());
    m_insertBefore = nullptr;
    // A detail's new row belongs to the master's current row.
    if (m_master && m_master->active())
        for (size_t k = 0; k < m_detailFields.size(); ++k)
            m_buffer[static_cast<size_t>(m_detailFields[k])] =
                coerce(m_store->fields[m_detailFields[k]], m_master->currentValue(m_masterFields[k]));
    m_bufferNested.clear();
    setState(State::Insert);
    syncNested();
}

void ClientDataSet::insert()
{
    const Record* current = (requireBrowseOrPost(), currentRecord());
    append();
    m_insertBefore = current;
}

void ClientDataSet::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_view.empty())
        throw DatabaseError(QStringLiteral("%1: não há registro para editar").arg(objectName()));
    m_editRecord = currentRecord();
    m_buffer = m_editRecord->values;
    m_touched.assign(m_buffer.size(), false);
    setState(State::Edit);
}

ClientDataSet::Record* ClientDataSet::editedRecord() const
{
    if (Record* rec = currentRecord(); rec && rec == m_editRecord)
        return rec;
    for (const auto& r : m_store->records)
        if (r.get() == m_editRecord)
            return r.get();
    return nullptr;
}

void ClientDataSet::postOtherUsers()
{
    // Another cursor's pending edit goes in first, as its own navigation would post it, so
    // that a change made here lands on top of it instead of under it.
    if (m_store->postingOthers)
        return;
    m_store->postingOthers = true;
    try {
        const std::vector<ClientDataSet*> users = m_store->users;
        for (ClientDataSet* u : users)
            if (u != this && (u->m_state == State::Edit || u->m_state == State::Insert))
                u->post();
    } catch (...) {
        m_store->postingOthers = false;
        throw;
    }
    m_store->postingOthers = false;
}

void ClientDataSet::post()
{
    if (m_state == State::Edit || m_state == State::Insert)
        postOtherUsers();
    if (m_state == State::Insert) {
        // Decided before anything changes: a filter that fails leaves the insert pending.
        const bool shown = passesLink(m_buffer);
        auto rec = std::make_unique<Record>();
        rec->values = std::move(m_buffer);
        rec->status = m_store->logChanges ? RowStatus::Inserted : RowStatus::Unchanged;
        rec->sequence = ++m_store->sequence;
        rec->nested = std::move(m_bufferNested);
        Record* raw = rec.get();
        auto& records = m_store->records;
        const auto at = m_insertBefore ? std::find_if(records.begin(), records.end(),
                                                      [this](const auto& r) { return r.get() == m_insertBefore; })
                                       : records.end();
        records.insert(at, std::move(rec));
        m_state = State::Browse;
        m_bufferNested.clear();
        if (shown)
            insertIntoView(raw, m_insertBefore);
        else
            setCursor(m_cursor);
    } else if (m_state == State::Edit) {
        // The row edit() started on, wherever it is now; never another one.
        Record* rec = editedRecord();
        if (!rec) {
            cancel();
            throw DatabaseError(QStringLiteral("%1: o registro em edição foi excluído").arg(objectName()));
        }
        // Only the fields set here: what another cursor posted meanwhile to the others stays.
        std::vector<Value> values = rec->values;
        for (size_t i = 0; i < values.size() && i < m_buffer.size(); ++i)
            if (i < m_touched.size() && m_touched[i])
                values[i] = m_buffer[i];
        const bool shown = passesLink(values);
        if (rec->status == RowStatus::Unchanged && m_store->logChanges) {
            rec->original = rec->values;
            rec->status = RowStatus::Modified;
            rec->sequence = ++m_store->sequence;
        }
        rec->values = std::move(values);
        m_state = State::Browse;
        placeEditedRow(rec, shown);
    } else {
        return;
    }
    m_buffer.clear();
    m_editRecord = nullptr;
    m_insertBefore = nullptr;
    storeChanged();
    emit stateChanged();
    if (m_controlsDisabled == 0)
        emit recordPosted();
}

void ClientDataSet::cancel()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        m_buffer.clear();
        m_bufferNested.clear();
        m_editRecord = nullptr;
        m_insertBefore = nullptr;
        setState(State::Browse);
        notifyCurrent();
    }
}

void ClientDataSet::removeRecord(Record* rec, bool log)
{
    // Nested rows go first, each a deletion of its own, so that applying removes them
    // before the row they belong to.
    for (auto& s : rec->nested) {
        if (!s)
            continue;
        while (!s->records.empty()) {
            std::unique_ptr<Record> child = std::move(s->records.back());
            s->records.pop_back();
            for (auto& grand : child->nested)
                if (grand)
                    grand->records.clear();
            if (log && child->status != RowStatus::Inserted) {
                if (child->status == RowStatus::Modified)
                    child->values = child->original;
                child->original = child->values;
                child->sequence = ++s->sequence;
                s->deleted.push_back(std::move(child));
            }
        }
    }
    auto& records = m_store->records;
    auto it = std::find_if(records.begin(), records.end(), [rec](const auto& r) { return r.get() == rec; });
    std::unique_ptr<Record> owned = std::move(*it);
    records.erase(it);
    if (log && owned->status != RowStatus::Inserted) {
        // What gets deleted on the server is the row as it was read.
        if (owned->status == RowStatus::Modified)
            owned->values = owned->original;
        owned->original = owned->values;
        owned->sequence = ++m_store->sequence;
        m_store->deleted.push_back(std::move(owned));
    }
}

void ClientDataSet::deleteRecord()
{
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_view.empty())
        throw DatabaseError(QStringLiteral("%1: não há registro para excluir").arg(objectName()));
    postOtherUsers();
    m_editRecord = nullptr;
    setState(State::Browse);
    const int position = m_cursor;
    Record* rec = currentRecord();
    m_buffer.clear();
    removeFromView(position);
    removeRecord(rec, m_store->logChanges);
    setCursor(position);
    storeChanged();
}

bool ClientDataSet::logChanges() const
{
    return m_store->logChanges;
}

void ClientDataSet::setLogChanges(bool on)
{
    // Nested rows follow their row's dataset, also those of a row being inserted.
    m_store->setLogChanges(on);
    for (const auto& s : m_bufferNested)
        if (s)
            s->setLogChanges(on);
}

int ClientDataSet::changeCount() const
{
    return m_store->changeCount();
}

std::vector<ChangeRecord> ClientDataSet::changes() const
{
    return m_store->changes();
}

// What one provider stored, taken out of its change log once the whole apply stands.
struct ClientDataSet::Settlement
{
    Store* store;
    std::vector<ChangeRecord> log;
    std::vector<bool> applied;
};

int ClientDataSet::applyNested(int maxErrors, bool deletions, QStringList& errors, std::vector<Settlement>& done)
{
    int count = 0;
    for (int f = 0; f < m_store->fields.size(); ++f) {
        if (m_store->fields[f].type != FieldType::DataSet)
            continue;
        const auto it = m_nestedProviders.find(m_store->fields[f].name.toUpper());
        DataSetProvider* provider = it == m_nestedProviders.end() ? nullptr : it->second.data();
        const QList<FieldDef> nestedFields = m_store->fields[f].nestedFields ? *m_store->fields[f].nestedFields
                                                                              : QList<FieldDef>();
        const auto applyStore = [&](Store& s) {
            std::vector<ChangeRecord> log = s.changes();
            std::erase_if(log, [deletions](const ChangeRecord& c) { return (c.kind == ChangeKind::Deleted) != deletions; });
            if (log.empty())
                return;
            if (!provider)
                throw DatabaseError(QStringLiteral("%1: provedor do campo '%2' não atribuído")
                                        .arg(objectName(), m_store->fields[f].name));
            Settlement st{&s, std::move(log), {}};
            try {
                count += provider->applyUpdates(nestedFields, st.log, maxErrors, st.applied, &errors);
            } catch (...) {
                done.push_back(std::move(st));
                throw;
            }
            done.push_back(std::move(st));
        };
        for (auto& r : m_store->records)
            if (static_cast<size_t>(f) < r->nested.size() && r->nested[static_cast<size_t>(f)])
                applyStore(*r->nested[static_cast<size_t>(f)]);
        for (auto& r : m_store->deleted)
            if (static_cast<size_t>(f) < r->nested.size() && r->nested[static_cast<size_t>(f)])
                applyStore(*r->nested[static_cast<size_t>(f)]);
    }
    return count;
}

int ClientDataSet::applyUpdates(int maxErrors, QStringList* errors)
{
    requireBrowseOrPost();
    if (!m_provider)
        throw DatabaseError(QStringLiteral("%1: provedor não atribuído").arg(objectName()));
    // Rows and their nested rows are stored together or not at all: without a transaction
    // of the caller's, one of our own holds every provider's statements.
    Connection* conn = m_provider->dataSet() ? m_provider->dataSet()->connection() : nullptr;
    int nestedChanges = 0;
    for (const auto* list : {&m_store->records, &m_store->deleted})
        for (const auto& r : *list)
            for (const auto& s : r->nested)
                if (s)
                    nestedChanges += s->changeCount();
    const bool ownTransaction = nestedChanges > 0 && conn && !conn->inTransaction();
    QStringList messages;
    std::vector<Settlement> done;
    int count = 0;
    if (ownTransaction)
        conn->startTransaction();
    try {
        count += applyNested(maxErrors, true, messages, done);
        Settlement own{m_store.get(), changes(), {}};
        try {
            count += m_provider->applyUpdates(m_store->fields, own.log, maxErrors, own.applied, &messages);
        } catch (...) {
            done.push_back(std::move(own));
            throw;
        }
        done.push_back(std::move(own));
        count += applyNested(maxErrors, false, messages, done);
        if (ownTransaction)
            conn->commit();
    } catch (...) {
        if (errors)
            *errors = messages;
        if (ownTransaction) {
            // Nothing of it was stored: the whole log stays.
            try {
                if (conn->inTransaction())
                    conn->rollback();
            } catch (const DatabaseError&) {
                // The apply's own error is the one to report; the server drops the rest.
            }
        } else {
            // In the caller's transaction (or one statement batch) what was stored stays stored.
            for (const Settlement& st : done)
                st.store->settle(st.log, st.applied);
        }
        throw;
    }
    for (const Settlement& st : done)
        st.store->settle(st.log, st.applied);
    if (errors)
        *errors = messages;
    return count;
}

void ClientDataSet::cancelUpdates()
{
    cancel();
    Record* current = currentRecord();
    if (current && current->status == RowStatus::Inserted)
        current = nullptr;
    m_store->cancelAll();
    rebuildView(current);
    storeChanged();
}

void ClientDataSet::mergeChangeLog()
{
    m_store->merge();
}

void ClientDataSet::setIndexFieldNames(const QString& names, const QString& descFields)
{
    const QStringList list = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList desc = descFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<int> fields;
    std::vector<bool> descending;
    QStringList trimmed;
    for (const QString& raw : list) {
        const QString name = raw.trimmed();
        trimmed.append(name);
        bool isDesc = false;
        for (const QString& d : desc)
            isDesc = isDesc || d.trimmed().compare(name, Qt::CaseInsensitive) == 0;
        descending.push_back(isDesc);
        if (m_state != State::Inactive) {
            const int i = fieldIndex(name);
            if (i < 0)
                throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), name));
            fields.push_back(i);
        }
    }
    if (m_state != State::Inactive && m_state != State::Browse)
        post();
    m_indexNames = trimmed;
    m_indexFields = std::move(fields);
    m_indexDesc = std::move(descending);
    m_indexName.clear();
    if (m_state == State::Inactive)
        return;
    rebuildView(currentRecord());
}

QString ClientDataSet::descIndexFields() const
{
    QStringList desc;
    for (size_t i = 0; i < m_indexDesc.size() && i < static_cast<size_t>(m_indexNames.size()); ++i)
        if (m_indexDesc[i])
            desc.append(m_indexNames[static_cast<qsizetype>(i)]);
    return desc.join(QLatin1Char(';'));
}

void ClientDataSet::addIndex(const QString& name, const QString& fields, const QString& descFields)
{
    deleteIndex(name);
    m_indexDefs.append({name, fields, descFields});
}

void ClientDataSet::deleteIndex(const QString& name)
{
    m_indexDefs.removeIf([&](const IndexDef& d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (m_indexName.compare(name, Qt::CaseInsensitive) == 0)
        m_indexName.clear();
}

void ClientDataSet::setIndexName(const QString& name)
{
    if (name.isEmpty()) {
        setIndexFieldNames({});
        return;
    }
    for (const IndexDef& d : m_indexDefs)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
            setIndexFieldNames(d.fields, d.descFields);
            m_indexName = d.name;
            return;
        }
    throw DatabaseError(QStringLiteral("%1: índice '%2' não encontrado").arg(objectName(), name));
}

int ClientDataSet::compareRecords(const Record& a, const Record& b) const
{
    for (size_t k = 0; k < m_indexFields.size(); ++k) {
        const auto f = static_cast<size_t>(m_indexFields[k]);
        const int c = Value::compare(a.values[f], b.values[f]);
        if (c != 0)
            return m_indexDesc[k] ? -c : c;
    }
    return 0;
}

bool ClientDataSet::passesLink(const std::vector<Value>& values) const
{
    if (m_master) {
        // A master row being inserted has no detail rows yet.
        if (m_linkBroken || !m_master->active() || m_master->isEmpty() || m_master->state() == State::Insert)
            return false;
        for (size_t k = 0; k < m_detailFields.size(); ++k)
            if (Value::compare(values[static_cast<size_t>(m_detailFields[k])],
                               m_master->currentValue(m_masterFields[k])) != 0)
                return false;
    }
    return !m_filtered || m_filterExpr.matches(values);
}

namespace {

// Sorts the records of a view by one field whose values all hold K (nulls apart): the keys
// are copied next to their records, so the comparisons run over one contiguous array, as a
// plain vector's sort does. Nulls come first ascending and last descending, as in compare.
template <typename K, typename Record>
void sortByKey(std::vector<Record*>& view, size_t f, bool desc)
{
    const auto firstKey = std::stable_partition(view.begin(), view.end(),
                                                [f](const Record* r) { return r->values[f].isNull(); });
    const auto nulls = static_cast<size_t>(firstKey - view.begin());
    std::vector<std::pair<K, Record*>> keys;
    keys.reserve(view.size() - nulls);
    for (auto it = firstKey; it != view.end(); ++it)
        keys.emplace_back((*it)->values[f].template get<K>(), *it);
    if (desc)
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    else
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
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

void ClientDataSet::sortByOneField(std::vector<Record*>& view, size_t f, bool desc) const
{
    bool texts = true, integers = true;
    for (const Record* r : view) {
        const Value& v = r->values[f];
        texts = texts && (v.isNull() || v.holds<QString>());
        integers = integers && (v.isNull() || v.holds<qint64>());
    }
    if (texts)
        sortByKey<QString>(view, f, desc);
    else if (integers)
        sortByKey<qint64>(view, f, desc);
    else
        std::stable_sort(view.begin(), view.end(), [f, desc](const Record* a, const Record* b) {
            const int c = Value::compare(a->values[f], b->values[f]);
            return desc ? c > 0 : c < 0;
        });
}

void ClientDataSet::rebuildView(const Record* keep)
{
    // The new rows are put together aside: a filter that fails leaves the view as it was.
    std::vector<Record*> next;
    next.reserve(m_store->records.size());
    const bool linked = m_master || (m_filtered && !m_filterExpr.isEmpty());
    for (const auto& r : m_store->records)
        if (!linked || passesLink(r->values))
            next.push_back(r.get());
    if (!m_indexFields.empty()) {
        if (m_indexFields.size() == 1)
            sortByOneField(next, static_cast<size_t>(m_indexFields[0]), m_indexDesc[0]);
        else
            std::stable_sort(next.begin(), next.end(),
                             [this](const Record* a, const Record* b) { return compareRecords(*a, *b) < 0; });
    }
    int position = -1;
    if (keep) {
        const auto it = std::find(next.begin(), next.end(), keep);
        if (it != next.end())
            position = static_cast<int>(it - next.begin());
    }
    if (position < 0)
        position = std::min(std::max(m_cursor, 0), std::max(0, static_cast<int>(next.size()) - 1));
    beginReset();
    m_view = std::move(next);
    if (m_view.empty()) {
        m_cursor = -1;
        m_eof = m_bof = true;
    } else {
        m_cursor = position;
        m_bof = m_cursor == 0;
        m_eof = false;
    }
    syncNested();
    endReset();
}

int ClientDataSet::viewPosition(const Record* rec) const
{
    if (m_cursor >= 0 && static_cast<size_t>(m_cursor) < m_view.size() && m_view[static_cast<size_t>(m_cursor)] == rec)
        return m_cursor;
    const auto it = std::find(m_view.begin(), m_view.end(), rec);
    return it == m_view.end() ? -1 : static_cast<int>(it - m_view.begin());
}

int ClientDataSet::placeInView(const Record* rec, int skip) const
{
    // After the rows that sort with it, as a stable sort puts a row added last; `skip` is
    // the row's own old position, left out of the search.
    int lo = 0;
    int hi = static_cast<int>(m_view.size()) - (skip >= 0 ? 1 : 0);
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int at = skip >= 0 && mid >= skip ? mid + 1 : mid;
        if (compareRecords(*m_view[static_cast<size_t>(at)], *rec) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void ClientDataSet::insertIntoView(Record* rec, const Record* before)
{
    int position = static_cast<int>(m_view.size());
    if (!m_indexFields.empty()) {
        position = placeInView(rec, -1);
    } else if (before) {
        const int at = viewPosition(before);
        if (at >= 0)
            position = at;
    }
    const bool quiet = m_controlsDisabled > 0;
    if (!quiet)
        emit rowsAboutToBeInserted(position, position);
    m_view.insert(m_view.begin() + position, rec);
    if (!quiet)
        emit rowsInserted(position, position);
    setCursor(position);
}

void ClientDataSet::placeEditedRow(Record* rec, bool shown)
{
    const int from = viewPosition(rec);
    if (from < 0) {
        if (shown)
            insertIntoView(rec, nullptr);
        return;
    }
    if (!shown) {
        removeFromView(from);
        setCursor(from);
        return;
    }
    if (!m_indexFields.empty()) {
        const int last = static_cast<int>(m_view.size()) - 1;
        const bool inOrder = (from == 0 || compareRecords(*m_view[static_cast<size_t>(from - 1)], *rec) <= 0) &&
                             (from == last || compareRecords(*rec, *m_view[static_cast<size_t>(from + 1)]) <= 0);
        if (!inOrder) {
            const int to = placeInView(rec, from);
            const bool quiet = m_controlsDisabled > 0;
            if (!quiet)
                emit rowAboutToMove(from, to);
            m_view.erase(m_view.begin() + from);
            m_view.insert(m_view.begin() + to, rec);
            if (!quiet)
                emit rowMoved(from, to);
            setCursor(to);
            return;
        }
    }
    m_cursor = from;
    if (m_controlsDisabled == 0)
        emit rowChanged(from);
    syncNested();
}

void ClientDataSet::removeFromView(int position)
{
    const bool quiet = m_controlsDisabled > 0;
    if (!quiet)
        emit rowsAboutToBeRemoved(position, position);
    m_view.erase(m_view.begin() + position);
    if (!quiet)
        emit rowsRemoved(position, position);
}

bool ClientDataSet::findKey(const QList<Value>& values)
{
    requireActive();
    if (m_indexFields.empty())
        throw DatabaseError(QStringLiteral("%1: nenhum índice ativo para a busca").arg(objectName()));
    const size_t n = std::min(static_cast<size_t>(values.size()), m_indexFields.size());
    std::vector<Value> key;
    for (size_t k = 0; k < n; ++k)
        key.push_back(coerce(m_store->fields[m_indexFields[k]], values[static_cast<qsizetype>(k)]));
    const auto cmp = [&](const Record* r) {
        for (size_t k = 0; k < n; ++k) {
            const int c = Value::compare(r->values[static_cast<size_t>(m_indexFields[k])], key[k]);
            if (c != 0)
                return m_indexDesc[k] ? -c : c;
        }
        return 0;
    };
    const auto it = std::partition_point(m_view.begin(), m_view.end(), [&](const Record* r) { return cmp(r) < 0; });
    if (it == m_view.end() || cmp(*it) != 0)
        return false;
    const Record* target = *it;
    requireBrowseOrPost();
    const auto pos = std::find(m_view.begin(), m_view.end(), target);
    setCursor(static_cast<int>(pos - m_view.begin()));
    return true;
}

bool ClientDataSet::locate(const QString& fieldNames, const QList<Value>& values, bool caseInsensitive,
                           bool partialKey)
{
    requireActive();
    std::vector<int> fields;
    for (const QString& name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int i = fieldIndex(name.trimmed());
        if (i < 0)
            throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), name));
        fields.push_back(i);
    }
    std::vector<Value> wanted;
    for (size_t k = 0; k < fields.size(); ++k) {
        const Value want = k < static_cast<size_t>(values.size()) ? values[static_cast<qsizetype>(k)] : Value();
        const FieldDef& def = m_store->fields[fields[k]];
        const bool text = def.type == FieldType::String || def.type == FieldType::Memo;
        wanted.push_back(text || caseInsensitive || partialKey ? want : coerce(def, want));
    }
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t pos = 0; pos < m_view.size(); ++pos) {
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k) {
            const Value& have = m_view[pos]->values[static_cast<size_t>(fields[k])];
            const Value& want = wanted[k];
            if (have.holds<QString>() && !want.isNull()) {
                const QString h = have.get<QString>();
                const QString w = want.asString();
                match = partialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else {
                match = Value::compare(have, coerce(m_store->fields[fields[k]], want)) == 0;
            }
        }
        if (match) {
            const Record* target = m_view[pos];
            requireBrowseOrPost();
            const auto it = std::find(m_view.begin(), m_view.end(), target);
            setCursor(static_cast<int>(it - m_view.begin()));
            return true;
        }
    }
    return false;
}

void ClientDataSet::setFilter(const QString& text)
{
    FilterExpression expr = FilterExpression::parse(text);
    if (m_state == State::Inactive || !m_filtered) {
        if (m_state != State::Inactive)
            expr.bind(m_store->fields);
        m_filterExpr = std::move(expr);
        m_filterText = text;
        return;
    }
    expr.bind(m_store->fields);
    requireBrowseOrPost();
    // Tried on every row before anything changes: a filter that fails to evaluate leaves
    // the previous one with its rows, cursor and views.
    std::swap(m_filterExpr, expr);
    try {
        rebuildView(currentRecord());
    } catch (...) {
        std::swap(m_filterExpr, expr);
        throw;
    }
    m_filterText = text;
}

void ClientDataSet::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (m_state == State::Inactive) {
        m_filtered = on;
        return;
    }
    if (on)
        m_filterExpr.bind(m_store->fields);
    requireBrowseOrPost();
    m_filtered = on;
    try {
        rebuildView(currentRecord());
    } catch (...) {
        m_filtered = !on;
        throw;
    }
}

void ClientDataSet::setMasterSource(ClientDataSet* master, const QString& masterFields, const QString& detailFields)
{
    // Checked before anything changes: a wrong link leaves the current one in place.
    std::vector<int> mIdx, dIdx;
    if (master) {
        const QStringList mf = masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QStringList df = detailFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (mf.size() != df.size() || mf.isEmpty())
            throw DatabaseError(QStringLiteral("%1: campos de ligação com o mestre não correspondem").arg(objectName()));
        for (qsizetype i = 0; i < mf.size(); ++i) {
            const int m = master->fieldIndex(mf[i].trimmed());
            const int d = fieldIndex(df[i].trimmed());
            if (m < 0 || d < 0)
                throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado")
                                        .arg(objectName(), m < 0 ? mf[i] : df[i]));
            mIdx.push_back(m);
            dIdx.push_back(d);
        }
    }
    for (const auto& c : m_masterConnections)
        disconnect(c);
    m_masterConnections.clear();
    m_master = master;
    m_masterFieldNames = master ? masterFields : QString();
    m_detailFieldNames = master ? detailFields : QString();
    resolveLink();
    if (master) {
        m_masterConnections.append(connect(master, &ClientDataSet::currentChanged, this, &ClientDataSet::followMaster));
        m_masterConnections.append(connect(master, &ClientDataSet::dataReset, this, &ClientDataSet::followMaster));
        m_masterConnections.append(connect(master, &ClientDataSet::rowChanged, this, &ClientDataSet::followMaster));
        m_masterConnections.append(connect(master, &ClientDataSet::stateChanged, this, [this] {
            if (m_master && (m_master->state() == State::Insert) != m_masterInserting)
                followMaster();
        }));
    }
    followMaster();
}

void ClientDataSet::resolveLink()
{
    // By name every time: a reopened master or detail may have its fields elsewhere.
    m_masterFields.clear();
    m_detailFields.clear();
    m_linkBroken = false;
    if (!m_master)
        return;
    const QStringList mf = m_masterFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList df = m_detailFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < mf.size() && i < df.size(); ++i) {
        const int m = m_master->fieldIndex(mf[i].trimmed());
        const int d = fieldIndex(df[i].trimmed());
        if (m < 0 || d < 0) {
            // Data without the link's fields shows no rows rather than the wrong ones.
            m_masterFields.clear();
            m_detailFields.clear();
            m_linkBroken = true;
            return;
        }
        m_masterFields.push_back(m);
        m_detailFields.push_back(d);
    }
}

void ClientDataSet::followMaster()
{
    m_masterInserting = m_master && m_master->state() == State::Insert;
    if (m_state == State::Inactive)
        return;
    resolveLink();
    // What was typed into the detail stays, posted under the master row it belonged to.
    if (m_state != State::Browse)
        post();
    beginReset();
    rebuildView(nullptr);
    setCursor(0);
    endReset();
}

std::shared_ptr<ClientDataSet::Store> ClientDataSet::nestedStore(Record& rec, int field)
{
    auto& lugares = rec.nested;
    if (lugares.size() <= static_cast<size_t>(field))
        lugares.resize(static_cast<size_t>(m_store->fields.size()));
    auto& store = lugares[static_cast<size_t>(field)];
    if (!store) {
        store = std::make_shared<Store>();
        const FieldDef& def = m_store->fields[field];
        if (def.nestedFields)
            store->fields = *def.nestedFields;
        store->logChanges = m_store->logChanges;
    }
    return store;
}

ClientDataSet* ClientDataSet::nestedDataSet(const QString& fieldName)
{
    const int f = fieldIndex(fieldName);
    if (f < 0 || m_store->fields[f].type != FieldType::DataSet)
        throw DatabaseError(QStringLiteral("%1: '%2' não é um campo de conjunto de dados").arg(objectName(), fieldName));
    auto it = m_nested.find(f);
    if (it == m_nested.end()) {
        auto* child = new ClientDataSet(this);
        child->setObjectName(objectName() + m_store->fields[f].name);
        child->m_parentDataSet = this;
        child->m_parentField = f;
        it = m_nested.emplace(f, child).first;
        syncNested();
    }
    return it->second;
}

QList<ClientDataSet*> ClientDataSet::nestedDataSets() const
{
    QList<ClientDataSet*> out;
    for (const auto& [field, child] : m_nested)
        out.append(child);
    return out;
}

void ClientDataSet::syncNested()
{
    for (auto& [field, child] : m_nested) {
        std::shared_ptr<Store> store;
        if (m_state == State::Insert) {
            if (m_bufferNested.size() <= static_cast<size_t>(field))
                m_bufferNested.resize(static_cast<size_t>(m_store->fields.size()));
            auto& slot = m_bufferNested[static_cast<size_t>(field)];
            if (!slot) {
                slot = std::make_shared<Store>();
                if (m_store->fields[field].nestedFields)
                    slot->fields = *m_store->fields[field].nestedFields;
                slot->logChanges = m_store->logChanges;
            }
            store = slot;
        } else if (Record* rec = currentRecord(); rec && m_state != State::Inactive) {
            store = nestedStore(*rec, field);
        }
        if (!store) {
            child->close();
            continue;
        }
        if (child->m_store == store && child->m_state != State::Inactive)
            continue;
        // The nested rows of the row being left keep what was typed into them.
        if (child->m_state != State::Browse && child->m_state != State::Inactive)
            child->post();
        child->beginReset();
        child->attachStore(store);
        child->m_state = State::Browse;
        child->m_buffer.clear();
        child->setIndexFieldNames(child->indexFieldNames(), child->descIndexFields());
        child->setCursor(0);
        child->endReset();
    }
}

void ClientDataSet::cloneCursor(ClientDataSet& source, bool keepSettings)
{
    if (m_state != State::Browse && m_state != State::Inactive)
        post();
    beginReset();
    attachStore(source.m_store);
    m_state = source.m_state == State::Inactive ? State::Inactive : State::Browse;
    m_buffer.clear();
    if (keepSettings) {
        m_filterText = source.m_filterText;
        m_filterExpr = FilterExpression::parse(m_filterText);
        m_filtered = source.m_filtered;
        m_indexNames = source.m_indexNames;
        m_indexDesc = source.m_indexDesc;
        m_indexDefs = source.m_indexDefs;
    } else {
        m_filtered = false;
    }
    if (m_state != State::Inactive) {
        if (m_filtered)
            m_filterExpr.bind(m_store->fields);
        setIndexFieldNames(indexFieldNames(), descIndexFields());
        setCursor(0);
    } else {
        m_view.clear();
        m_cursor = -1;
    }
    endReset();
    emit stateChanged();
}

} // namespace db
