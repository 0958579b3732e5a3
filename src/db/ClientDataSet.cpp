#include "ClientDataSet.h"

#include "DataSetProvider.h"
#include "DatabaseError.h"

#include <algorithm>
#include <exception>

namespace db {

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

// --- ClientDataSet: the cursor and its state machine ---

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
            f.inKey = before.inKey;
            f.inWhere = before.inWhere;
            f.inUpdate = before.inUpdate;
        }
    }
    fieldsFetched(fields);
    const bool quiet = m_controlsDisabled > 0;
    if (!quiet)
        disableControls();
    try {
        setData(fields, std::move(rows));
        m_store->fetchNested(m_nestedProviders);
        syncNested();
    } catch (...) {
        if (!quiet)
            enableControls();
        close();
        throw;
    }
    if (!quiet)
        enableControls();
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
        m_view.rows.clear();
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
    m_view.rows.clear();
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
    // A pending edit or insert is posted, as navigation posts it, never dropped with the
    // old rows; once posted it waits in the log, which must be applied first.
    requireBrowseOrPost();
    if (changeCount() > 0)
        throw DatabaseError(QStringLiteral("%1: aplique as alterações antes de atualizar os dados").arg(objectName()));
    const int position = recNo();
    const std::shared_ptr<Store> before = m_store;
    m_state = State::Inactive;
    try {
        open();
    } catch (...) {
        // Rows never fetched: the dataset stays as it was. Otherwise open() has closed it
        // and said so.
        if (m_store == before)
            m_state = State::Browse;
        throw;
    }
    setRecNo(position);
}

void ClientDataSet::setData(const QList<FieldDef>& fields, std::vector<std::vector<Value>> rows)
{
    beginReset();
    auto store = std::make_shared<Store>();
    store->fields = fields;
    store->logChanges = m_store->logChanges;
    store->load(std::move(rows));
    attachStore(store);
    m_buffer.clear();
    m_bufferNested.clear();
    m_editRecord = nullptr;
    m_insertBefore = nullptr;
    m_state = State::Browse;
    resolveLink();
    try {
        // A filter naming a field the new data lacks is switched off, the rows stay.
        if (m_view.filtered && !m_view.filter.isEmpty())
            m_view.filter.bind(fields);
        setIndexFieldNames(indexFieldNames(), descIndexFields());
    } catch (...) {
        // An index or filter the new data cannot take goes; the view must not keep old rows.
        m_view.indexNames.clear();
        m_view.indexFields.clear();
        m_view.indexDesc.clear();
        m_view.filtered = false;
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
    return m_view.rows.at(static_cast<size_t>(row))->values.at(static_cast<size_t>(field));
}

int ClientDataSet::rowOf(const void* id) const
{
    const auto it = std::find(m_view.rows.begin(), m_view.rows.end(), id);
    return it == m_view.rows.end() ? -1 : static_cast<int>(it - m_view.rows.begin());
}

ClientDataSet::Record* ClientDataSet::currentRecord() const
{
    return m_cursor >= 0 && m_cursor < m_view.size() ? m_view.rows[static_cast<size_t>(m_cursor)] : nullptr;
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
    if (rec->status == Store::Status::Modified)
        return rec->original.at(static_cast<size_t>(field));
    return rec->status == Store::Status::Inserted ? null : rec->values.at(static_cast<size_t>(field));
}

bool ClientDataSet::currentRowChanged() const
{
    const Record* rec = currentRecord();
    return rec && rec->status != Store::Status::Unchanged;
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
    Value converted;
    try {
        converted = coerce(m_store->fields[field], v);
    } catch (const DatabaseError& e) {
        // Which field refused it is what the user needs to know.
        throw DatabaseError(QStringLiteral("Valor inválido para o campo %1: %2").arg(m_store->fields[field].label(), e.message()));
    }
    m_buffer.at(static_cast<size_t>(field)) = std::move(converted);
    if (static_cast<size_t>(field) < m_touched.size())
        m_touched[static_cast<size_t>(field)] = true;
}

void ClientDataSet::setCursor(int position)
{
    if (m_view.rows.empty()) {
        m_cursor = -1;
        m_eof = m_bof = true;
    } else {
        m_cursor = std::clamp(position, 0, m_view.size() - 1);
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
    m_eof = m_view.rows.empty();
}

void ClientDataSet::last()
{
    requireBrowseOrPost();
    setCursor(m_view.size() - 1);
    m_eof = true;
}

void ClientDataSet::next()
{
    requireBrowseOrPost();
    if (m_cursor + 1 < m_view.size()) {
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
    if (m_master && m_master->active() && !m_linkBroken)
        for (size_t k = 0; k < m_masterFields.size(); ++k) {
            const int f = m_view.linkFields[k];
            m_buffer[static_cast<size_t>(f)] = coerce(m_store->fields[f], m_master->currentValue(m_masterFields[k]));
        }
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
    if (m_view.rows.empty())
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
    return m_store->contains(m_editRecord) ? m_editRecord : nullptr;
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
        Record* raw = m_store->add(std::move(m_buffer), std::move(m_bufferNested), m_insertBefore);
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
        m_store->modify(*rec, std::move(values));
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

void ClientDataSet::deleteRecord()
{
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_view.rows.empty())
        throw DatabaseError(QStringLiteral("%1: não há registro para excluir").arg(objectName()));
    postOtherUsers();
    // The nested rows go with the row: what is being typed into them is dropped first,
    // while the rows it points at still exist, instead of being posted under a deleted row.
    cancelNestedEdits();
    m_editRecord = nullptr;
    setState(State::Browse);
    const int position = m_cursor;
    Record* rec = currentRecord();
    m_buffer.clear();
    removeFromView(position);
    m_store->remove(rec);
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
int ClientDataSet::applyUpdates(int maxErrors, QStringList* errors)
{
    requireBrowseOrPost();
    if (!m_provider)
        throw DatabaseError(QStringLiteral("%1: provedor não atribuído").arg(objectName()));
    return m_store->apply(*m_provider, m_nestedProviders, maxErrors, errors, objectName());
}

void ClientDataSet::cancelUpdates()
{
    cancel();
    Record* current = currentRecord();
    if (current && current->status == Store::Status::Inserted)
        current = nullptr;
    m_store->cancelAll();
    rebuildView(current);
    storeChanged();
}

void ClientDataSet::mergeChangeLog()
{
    m_store->merge();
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

void ClientDataSet::cancelNestedEdits()
{
    for (auto& [field, child] : m_nested) {
        child->cancelNestedEdits();
        child->cancel();
    }
}

void ClientDataSet::syncNested()
{
    for (auto& [field, child] : m_nested) {
        std::shared_ptr<Store> store;
        if (m_state == State::Insert) {
            if (m_bufferNested.size() <= static_cast<size_t>(field))
                m_bufferNested.resize(static_cast<size_t>(m_store->fields.size()));
            auto& slot = m_bufferNested[static_cast<size_t>(field)];
            if (!slot)
                slot = m_store->newNestedStore(field);
            store = slot;
        } else if (Record* rec = currentRecord(); rec && m_state != State::Inactive) {
            store = m_store->nestedStore(*rec, field);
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
        ResetScope reset(child);
        child->attachStore(store);
        child->m_state = State::Browse;
        child->m_buffer.clear();
        child->m_view.rows.clear(); // rows of another store, never to be read again
        child->m_cursor = -1;
        child->setIndexFieldNames(child->indexFieldNames(), child->descIndexFields());
        child->setCursor(0);
    }
}

void ClientDataSet::cloneCursor(ClientDataSet& source, bool keepSettings)
{
    if (m_state != State::Browse && m_state != State::Inactive)
        post();
    std::exception_ptr falha;
    {
        // The reset ends however this goes, so the views over this dataset keep working.
        ResetScope reset(this);
        attachStore(source.m_store);
        m_state = source.m_state == State::Inactive ? State::Inactive : State::Browse;
        m_buffer.clear();
        if (keepSettings) {
            m_view.filterText = source.m_view.filterText;
            m_view.filter = FilterExpression::parse(m_view.filterText);
            m_view.filtered = source.m_view.filtered;
            m_view.indexNames = source.m_view.indexNames;
            m_view.indexDesc = source.m_view.indexDesc;
            m_indexDefs = source.m_indexDefs;
        } else {
            m_view.filtered = false;
        }
        // The rows shown so far belong to the store left behind.
        m_view.rows.clear();
        m_cursor = -1;
        if (m_state != State::Inactive) {
            try {
                if (m_view.filtered)
                    m_view.filter.bind(m_store->fields);
                setIndexFieldNames(indexFieldNames(), descIndexFields());
            } catch (...) {
                // An index or filter these rows cannot take goes; the rows are shown as they are.
                falha = std::current_exception();
                m_view.indexNames.clear();
                m_view.indexFields.clear();
                m_view.indexDesc.clear();
                m_view.filtered = false;
                rebuildView(nullptr);
            }
            setCursor(0);
        }
    }
    emit stateChanged();
    if (falha)
        std::rethrow_exception(falha);
}

} // namespace db
