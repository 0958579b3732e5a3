#include "ClientDataSet.h"

#include "DataSetProvider.h"
#include "DatabaseError.h"

#include <algorithm>

namespace db {

// --- Field ---

const FieldDef& Field::def() const
{
    return m_dataSet->m_fields[m_index];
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

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent) {}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::requireActive() const
{
    if (m_state == State::Inactive)
        throw DatabaseError(QStringLiteral("%1: o conjunto de dados não está aberto").arg(objectName()));
}

void ClientDataSet::open()
{
    if (active())
        return;
    if (!m_provider)
        throw DatabaseError(QStringLiteral("%1: provedor não atribuído").arg(objectName()));
    QList<FieldDef> fields;
    std::vector<std::vector<Value>> rows;
    m_provider->fetch(m_params, fields, rows);
    setData(fields, std::move(rows));
}

void ClientDataSet::close()
{
    m_records.clear();
    m_deleted.clear();
    m_view.clear();
    m_buffer.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    m_state = State::Inactive;
    emit dataReset();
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
    m_fields = fields;
    m_records.clear();
    m_deleted.clear();
    m_records.reserve(rows.size());
    for (auto& row : rows) {
        auto rec = std::make_unique<Record>();
        rec->values = std::move(row);
        rec->values.resize(static_cast<size_t>(m_fields.size()));
        m_records.push_back(std::move(rec));
    }
    m_buffer.clear();
    m_state = State::Browse;
    setIndexFieldNames(m_indexNames.join(QLatin1Char(';')),
                       [this] {
                           QStringList desc;
                           for (size_t i = 0; i < m_indexDesc.size() && i < static_cast<size_t>(m_indexNames.size()); ++i)
                               if (m_indexDesc[i])
                                   desc.append(m_indexNames[static_cast<qsizetype>(i)]);
                           return desc.join(QLatin1Char(';'));
                       }());
    setCursor(0);
    emit dataReset();
}

int ClientDataSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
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

const Value& ClientDataSet::currentValue(int field) const
{
    static const Value null;
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.at(static_cast<size_t>(field));
    if (m_cursor < 0 || m_view.empty())
        return null;
    return m_view[static_cast<size_t>(m_cursor)]->values.at(static_cast<size_t>(field));
}

const Value& ClientDataSet::originalValue(int field) const
{
    static const Value null;
    if (m_cursor < 0 || m_view.empty() || m_state == State::Insert)
        return null;
    const Record* rec = m_view[static_cast<size_t>(m_cursor)];
    if (rec->status == Status::Modified)
        return rec->original.at(static_cast<size_t>(field));
    return rec->status == Status::Inserted ? null : rec->values.at(static_cast<size_t>(field));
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
    m_buffer.at(static_cast<size_t>(field)) = coerce(m_fields[field], v);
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
    emit currentChanged();
}

void ClientDataSet::setRecNo(int recNo)
{
    requireActive();
    if (m_state != State::Browse)
        post();
    setCursor(recNo - 1);
}

void ClientDataSet::first()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    setCursor(0);
    m_bof = true;
    m_eof = m_view.empty();
}

void ClientDataSet::last()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    setCursor(static_cast<int>(m_view.size()) - 1);
    m_eof = true;
}

void ClientDataSet::next()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    if (m_cursor + 1 < static_cast<int>(m_view.size())) {
        setCursor(m_cursor + 1);
    } else {
        m_eof = true;
    }
}

void ClientDataSet::prior()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    if (m_cursor > 0) {
        setCursor(m_cursor - 1);
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void ClientDataSet::append()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    m_buffer.assign(static_cast<size_t>(m_fields.size()), Value());
    m_insertAt = -1;
    m_state = State::Insert;
}

void ClientDataSet::insert()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    m_buffer.assign(static_cast<size_t>(m_fields.size()), Value());
    m_insertAt = -1;
    if (m_cursor >= 0) {
        const Record* current = m_view[static_cast<size_t>(m_cursor)];
        for (size_t i = 0; i < m_records.size(); ++i)
            if (m_records[i].get() == current)
                m_insertAt = static_cast<int>(i);
    }
    m_state = State::Insert;
}

void ClientDataSet::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_view.empty())
        throw DatabaseError(QStringLiteral("%1: não há registro para editar").arg(objectName()));
    m_buffer = m_view[static_cast<size_t>(m_cursor)]->values;
    m_state = State::Edit;
}

void ClientDataSet::post()
{
    if (m_state == State::Insert) {
        auto rec = std::make_unique<Record>();
        rec->values = std::move(m_buffer);
        rec->status = Status::Inserted;
        rec->sequence = ++m_sequence;
        Record* raw = rec.get();
        if (m_insertAt >= 0 && m_insertAt <= static_cast<int>(m_records.size()))
            m_records.insert(m_records.begin() + m_insertAt, std::move(rec));
        else
            m_records.push_back(std::move(rec));
        m_state = State::Browse;
        rebuildView(raw);
    } else if (m_state == State::Edit) {
        Record* rec = m_view[static_cast<size_t>(m_cursor)];
        if (rec->status == Status::Unchanged) {
            rec->original = rec->values;
            rec->status = Status::Modified;
            rec->sequence = ++m_sequence;
        }
        rec->values = std::move(m_buffer);
        m_state = State::Browse;
        rebuildView(rec);
    } else {
        return;
    }
    m_buffer.clear();
    emit recordPosted();
}

void ClientDataSet::cancel()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        m_buffer.clear();
        m_state = State::Browse;
        emit currentChanged();
    }
}

void ClientDataSet::deleteRecord()
{
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    m_state = State::Browse;
    if (m_view.empty())
        throw DatabaseError(QStringLiteral("%1: não há registro para excluir").arg(objectName()));
    Record* rec = m_view[static_cast<size_t>(m_cursor)];
    const int position = m_cursor;
    auto it = std::find_if(m_records.begin(), m_records.end(), [rec](const auto& r) { return r.get() == rec; });
    std::unique_ptr<Record> owned = std::move(*it);
    m_records.erase(it);
    if (owned->status != Status::Inserted) {
        // What gets deleted on the server is the row as it was read.
        if (owned->status == Status::Modified)
            owned->values = owned->original;
        owned->original = owned->values;
        owned->sequence = ++m_sequence;
        m_deleted.push_back(std::move(owned));
    }
    rebuildView(nullptr);
    setCursor(position);
}

int ClientDataSet::changeCount() const
{
    int n = static_cast<int>(m_deleted.size());
    for (const auto& r : m_records)
        if (r->status != Status::Unchanged)
            ++n;
    return n;
}

std::vector<ChangeRecord> ClientDataSet::changes() const
{
    std::vector<ChangeRecord> out;
    for (const auto& r : m_records) {
        if (r->status == Status::Inserted)
            out.push_back({ChangeKind::Inserted, {}, r->values, r->sequence});
        else if (r->status == Status::Modified)
            out.push_back({ChangeKind::Modified, r->original, r->values, r->sequence});
    }
    for (const auto& r : m_deleted)
        out.push_back({ChangeKind::Deleted, r->original, {}, r->sequence});
    std::sort(out.begin(), out.end(), [](const ChangeRecord& a, const ChangeRecord& b) { return a.sequence < b.sequence; });
    return out;
}

int ClientDataSet::applyUpdates(int maxErrors)
{
    requireActive();
    if (m_state != State::Browse)
        post();
    if (!m_provider)
        throw DatabaseError(QStringLiteral("%1: provedor não atribuído").arg(objectName()));
    const std::vector<ChangeRecord> log = changes();
    std::vector<bool> applied;
    const int errors = m_provider->applyUpdates(m_fields, log, maxErrors, applied);
    // Stored changes leave the log; failed ones stay for the caller to see or retry.
    for (size_t i = 0; i < log.size(); ++i) {
        if (!applied[i])
            continue;
        const quint64 seq = log[i].sequence;
        if (log[i].kind == ChangeKind::Deleted) {
            std::erase_if(m_deleted, [seq](const auto& r) { return r->sequence == seq; });
        } else {
            for (auto& r : m_records)
                if (r->status != Status::Unchanged && r->sequence == seq) {
                    r->status = Status::Unchanged;
                    r->original.clear();
                }
        }
    }
    return errors;
}

void ClientDataSet::cancelUpdates()
{
    cancel();
    Record* current = m_cursor >= 0 && !m_view.empty() ? m_view[static_cast<size_t>(m_cursor)] : nullptr;
    std::erase_if(m_records, [&](const auto& r) {
        if (r->status == Status::Inserted && r.get() == current)
            current = nullptr;
        return r->status == Status::Inserted;
    });
    for (auto& r : m_records) {
        if (r->status == Status::Modified)
            r->values = r->original;
        r->status = Status::Unchanged;
        r->original.clear();
    }
    for (auto& r : m_deleted) {
        r->status = Status::Unchanged;
        r->original.clear();
        m_records.push_back(std::move(r));
    }
    m_deleted.clear();
    rebuildView(current);
}

void ClientDataSet::mergeChangeLog()
{
    for (auto& r : m_records) {
        r->status = Status::Unchanged;
        r->original.clear();
    }
    m_deleted.clear();
}

void ClientDataSet::setIndexFieldNames(const QString& names, const QString& descFields)
{
    const QStringList list = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList desc = descFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_indexNames.clear();
    m_indexFields.clear();
    m_indexDesc.clear();
    for (const QString& raw : list) {
        const QString name = raw.trimmed();
        m_indexNames.append(name);
        m_indexDesc.push_back(desc.contains(name, Qt::CaseInsensitive));
        if (m_state != State::Inactive) {
            const int i = fieldIndex(name);
            if (i < 0)
                throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), name));
            m_indexFields.push_back(i);
        }
    }
    if (m_state == State::Inactive)
        return;
    Record* current = m_cursor >= 0 && !m_view.empty() ? m_view[static_cast<size_t>(m_cursor)] : nullptr;
    rebuildView(current);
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

void ClientDataSet::rebuildView(const Record* keep)
{
    m_view.clear();
    m_view.reserve(m_records.size());
    for (const auto& r : m_records)
        m_view.push_back(r.get());
    if (!m_indexFields.empty())
        std::stable_sort(m_view.begin(), m_view.end(),
                         [this](const Record* a, const Record* b) { return compareRecords(*a, *b) < 0; });
    int position = 0;
    if (keep) {
        const auto it = std::find(m_view.begin(), m_view.end(), keep);
        if (it != m_view.end())
            position = static_cast<int>(it - m_view.begin());
    } else if (m_cursor >= 0) {
        position = m_cursor;
    }
    setCursor(position);
    emit dataReset();
}

bool ClientDataSet::findKey(const QList<Value>& values)
{
    requireActive();
    if (m_indexFields.empty())
        throw DatabaseError(QStringLiteral("%1: nenhum índice ativo para a busca").arg(objectName()));
    const size_t n = std::min(static_cast<size_t>(values.size()), m_indexFields.size());
    std::vector<Value> key;
    for (size_t k = 0; k < n; ++k)
        key.push_back(coerce(m_fields[m_indexFields[k]], values[static_cast<qsizetype>(k)]));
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
    if (m_state != State::Browse)
        post();
    setCursor(static_cast<int>(it - m_view.begin()));
    return true;
}

bool ClientDataSet::locate(const QString& fieldNames, const QList<Value>& values, bool caseInsensitive)
{
    requireActive();
    std::vector<int> fields;
    for (const QString& name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int i = fieldIndex(name.trimmed());
        if (i < 0)
            throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), name));
        fields.push_back(i);
    }
    for (size_t pos = 0; pos < m_view.size(); ++pos) {
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k) {
            const Value& have = m_view[pos]->values[static_cast<size_t>(fields[k])];
            const Value want = k < static_cast<size_t>(values.size()) ? values[static_cast<qsizetype>(k)] : Value();
            if (caseInsensitive && have.holds<QString>())
                match = have.asString().compare(want.asString(), Qt::CaseInsensitive) == 0;
            else
                match = Value::compare(have, coerce(m_fields[fields[k]], want)) == 0;
        }
        if (match) {
            if (m_state != State::Browse)
                post();
            setCursor(static_cast<int>(pos));
            return true;
        }
    }
    return false;
}

} // namespace db
