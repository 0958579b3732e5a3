/*
 * Keeps the rows a ClientDataSet shows, in m_view, in step with its index order, its filter and
 * its master link. Whole changes (a new order, filter or link, or the master moving) go through
 * rebuildView, which builds the new row list aside and swaps it in inside a ResetScope, so views
 * get one aboutToReset/dataReset pair. Single-row changes (insertIntoView, placeEditedRow,
 * removeFromView) edit m_view.rows in place and emit row-level signals unless controls are
 * disabled. findKey and locate search only the shown rows and move the cursor with setCursor.
 */
#include "ClientDataSet.h"

#include "DatabaseError.h"

#include <algorithm>

namespace db {

// --- ClientDataSet: the rows it shows (filter, index, master link) ---

void ClientDataSet::setIndexFieldNames(const QString& names, const QString& descFields)
{
    // Names are split on ';' with empty parts dropped, then trimmed; a field is descending when
    // descFields names it in any case. For example, "A; B" with descFields "b" stores indexNames
    // [A, B] and indexDesc [false, true].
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
        // Field positions are looked up only on an open dataset, and an unknown name throws before
        // anything is stored; while inactive, indexFields is left empty and only the names and
        // directions are kept.
        if (m_state != State::Inactive) {
            const int i = fieldIndex(name);
            if (i < 0)
                throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), name));
            fields.push_back(i);
        }
    }
    // A record being edited or inserted is posted before the order changes.
    if (m_state != State::Inactive && m_state != State::Browse)
        post();
    m_view.indexNames = trimmed;
    m_view.indexFields = std::move(fields);
    m_view.indexDesc = std::move(descending);
    // Setting field names directly drops the named index; setIndexName sets the name again after
    // calling this.
    m_indexName.clear();
    if (m_state == State::Inactive)
        return;
    // The current record stays current if it is still among the reordered rows.
    rebuildView(currentRecord());
}

QString ClientDataSet::descIndexFields() const
{
    QStringList desc;
    // Bounded by both lists, so a length mismatch cannot index past either one.
    for (size_t i = 0; i < m_view.indexDesc.size() && i < static_cast<size_t>(m_view.indexNames.size()); ++i)
        if (m_view.indexDesc[i])
            desc.append(m_view.indexNames[static_cast<qsizetype>(i)]);
    return desc.join(QLatin1Char(';'));
}

void ClientDataSet::addIndex(const QString& name, const QString& fields, const QString& descFields)
{
    // Replaces any definition of the same name, compared in any case; deleteIndex also clears
    // m_indexName on a match, so re-adding the active index keeps its order but leaves no index
    // name.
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
            // Set after setIndexFieldNames, which clears it.
            m_indexName = d.name;
            return;
        }
    throw DatabaseError(QStringLiteral("%1: índice '%2' não encontrado").arg(objectName(), name));
}

void ClientDataSet::refreshLink()
{
    // The master's current row, read when it is needed: the detail follows it.
    m_view.linked = !m_master.isNull();
    if (!m_master)
        return;
    // A master row being inserted has no detail rows yet.
    m_view.linkNone = m_linkBroken || !m_master->active() || m_master->isEmpty() || m_master->state() == State::Insert;
    m_view.linkValues.clear();
    if (!m_view.linkNone)
        for (int f : m_masterFields)
            m_view.linkValues.push_back(m_master->currentValue(f));
}

bool ClientDataSet::passesLink(const std::vector<Value>& values)
{
    // Link values are refreshed first, so the row is judged against the master's current row at
    // the moment of the call.
    refreshLink();
    return m_view.passes(values);
}

void ClientDataSet::rebuildView(const Record* keep)
{
    // The new rows are put together aside: a filter that fails leaves the view as it was.
    refreshLink();
    std::vector<Record*> next = m_view.build(*m_store);
    int position = -1;
    if (keep) {
        const auto it = std::find(next.begin(), next.end(), keep);
        if (it != next.end())
            position = static_cast<int>(it - next.begin());
    }
    // When keep is not among the new rows, the old cursor is clamped to the new range: cursor 7
    // with 5 rows gives 4, and cursor -1 gives 0.
    if (position < 0)
        position = std::min(std::max(m_cursor, 0), std::max(0, static_cast<int>(next.size()) - 1));
    // The reset starts only after build has succeeded, so a build that throws emits nothing and
    // leaves m_view.rows untouched.
    ResetScope reset(this);
    m_view.rows = std::move(next);
    if (m_view.rows.empty()) {
        m_cursor = -1;
        m_eof = m_bof = true;
    } else {
        m_cursor = position;
        m_bof = m_cursor == 0;
        m_eof = false;
    }
    syncNested();
}

void ClientDataSet::insertIntoView(Record* rec, const Record* before)
{
    int position = m_view.size();
    if (!m_view.indexFields.empty()) {
        // With an index the row goes to its sorted place; otherwise it goes before `before` when
        // that row is shown, else at the end.
        position = m_view.place(*rec, -1);
    } else if (before) {
        const int at = m_view.position(before, m_cursor);
        if (at >= 0)
            position = at;
    }
    const bool quiet = m_controlsDisabled > 0;
    if (!quiet)
        emit rowsAboutToBeInserted(position, position);
    m_view.rows.insert(m_view.rows.begin() + position, rec);
    if (!quiet)
        emit rowsInserted(position, position);
    // The cursor moves after the insertion signals, so views already know the row it lands on.
    setCursor(position);
}

void ClientDataSet::placeEditedRow(Record* rec, bool shown)
{
    const int from = m_view.position(rec, m_cursor);
    // A row that was not shown before either enters the view now or stays out.
    if (from < 0) {
        if (shown)
            insertIntoView(rec, nullptr);
        return;
    }
    if (!shown) {
        // The row no longer passes the filter or link; the cursor keeps its position, which now
        // holds the following row (setCursor handles a position past the end).
        removeFromView(from);
        setCursor(from);
        return;
    }
    if (!m_view.indexFields.empty()) {
        const auto& rows = m_view.rows;
        const int last = m_view.size() - 1;
        // The row stays where it is when it is not below its predecessor and not above its
        // successor, so equal keys never move.
        const bool inOrder = (from == 0 || m_view.compare(*rows[static_cast<size_t>(from - 1)], *rec) <= 0) &&
                             (from == last || m_view.compare(*rec, *rows[static_cast<size_t>(from + 1)]) <= 0);
        if (!inOrder) {
            // to is the row's final position after it is taken out and put back, as the rowMoved
            // signal promises.
            const int to = m_view.place(*rec, from);
            const bool quiet = m_controlsDisabled > 0;
            if (!quiet)
                emit rowAboutToMove(from, to);
            m_view.rows.erase(m_view.rows.begin() + from);
            m_view.rows.insert(m_view.rows.begin() + to, rec);
            if (!quiet)
                emit rowMoved(from, to);
            setCursor(to);
            return;
        }
    }
    // The order is unchanged, so the cursor is set directly, one rowChanged is emitted, and the
    // nested datasets are brought in line with this row.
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
    m_view.rows.erase(m_view.rows.begin() + position);
    if (!quiet)
        emit rowsRemoved(position, position);
}

bool ClientDataSet::findKey(const QList<Value>& values)
{
    requireBrowseOrPost();
    if (m_view.indexFields.empty())
        throw DatabaseError(QStringLiteral("%1: nenhum índice ativo para a busca").arg(objectName()));
    // Fewer values than index fields searches on that leading part of the index; extra values are
    // ignored. Each value is coerced to its index field's type.
    const size_t n = std::min(static_cast<size_t>(values.size()), m_view.indexFields.size());
    std::vector<Value> key;
    for (size_t k = 0; k < n; ++k)
        key.push_back(coerce(m_store->fields[m_view.indexFields[k]], values[static_cast<qsizetype>(k)]));
    const int position = m_view.findKey(key);
    if (position < 0)
        return false;
    setCursor(position);
    return true;
}

bool ClientDataSet::locate(const QString& fieldNames, const QList<Value>& values, bool caseInsensitive,
                           bool partialKey)
{
    requireBrowseOrPost();
    std::vector<int> fields;
    for (const QString& name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int i = fieldIndex(name.trimmed());
        if (i < 0)
            throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), name));
        fields.push_back(i);
    }
    std::vector<Value> wanted;
    for (size_t k = 0; k < fields.size(); ++k) {
        // A missing value is sought as null.
        const Value want = k < static_cast<size_t>(values.size()) ? values[static_cast<qsizetype>(k)] : Value();
        const FieldDef& def = m_store->fields[fields[k]];
        const bool text = def.type == FieldType::String || def.type == FieldType::Memo;
        // Text fields, and any search that is case-insensitive or partial, keep the raw value so
        // it can be compared as text; other values are coerced to the field's type.
        wanted.push_back(text || caseInsensitive || partialKey ? want : coerce(def, want));
    }
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A linear scan in the shown order; the first row where every field matches wins.
    for (size_t pos = 0; pos < m_view.rows.size(); ++pos) {
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k) {
            const Value& have = m_view.rows[pos]->values[static_cast<size_t>(fields[k])];
            const Value& want = wanted[k];
            // A stored string is compared as text when something is sought; any other pairing uses
            // the typed comparison of Value.
            if (have.holds<QString>() && !want.isNull()) {
                const QString h = have.get<QString>();
                const QString w = want.asString();
                match = partialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else {
                match = Value::compare(have, coerce(m_store->fields[fields[k]], want)) == 0;
            }
        }
        if (match) {
            setCursor(static_cast<int>(pos));
            return true;
        }
    }
    return false;
}

void ClientDataSet::setFilter(const QString& text)
{
    FilterExpression expr = FilterExpression::parse(text);
    // Parsing happens before any check, so a syntax error throws with nothing changed. Without an
    // active filter the text is only stored, bound to the fields when they are known, and no rows
    // change.
    if (m_state == State::Inactive || !m_view.filtered) {
        if (m_state != State::Inactive)
            expr.bind(m_store->fields);
        m_view.filter = std::move(expr);
        m_view.filterText = text;
        return;
    }
    expr.bind(m_store->fields);
    requireBrowseOrPost();
    // Tried on every row before anything changes: a filter that fails to evaluate leaves
    // the previous one with its rows, cursor and views.
    std::swap(m_view.filter, expr);
    try {
        rebuildView(currentRecord());
    } catch (...) {
        // Swapping back restores the previous filter; rebuildView builds aside, so the rows were
        // never replaced.
        std::swap(m_view.filter, expr);
        throw;
    }
    m_view.filterText = text;
}

void ClientDataSet::setFiltered(bool on)
{
    if (on == m_view.filtered)
        return;
    if (m_state == State::Inactive) {
        m_view.filtered = on;
        return;
    }
    if (on)
        m_view.filter.bind(m_store->fields);
    requireBrowseOrPost();
    m_view.filtered = on;
    try {
        rebuildView(currentRecord());
    } catch (...) {
        // On failure the flag goes back, and the rows shown are still the old ones.
        m_view.filtered = !on;
        throw;
    }
}

void ClientDataSet::setMasterSource(ClientDataSet* master, const QString& masterFields, const QString& detailFields)
{
    // Checked before anything changes: a wrong link leaves the current one in place.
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
        }
    }
    // Old connections go before the new master is stored, so the previous master no longer drives
    // this dataset.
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
        // Only entering or leaving Insert matters here, because refreshLink shows no detail rows
        // while the master is inserting.
        m_masterConnections.append(connect(master, &ClientDataSet::stateChanged, this, [this] {
            if (m_master && (m_master->state() == State::Insert) != m_masterInserting)
                followMaster();
        }));
    }
    // Applied at once, so the detail reflects the new master's current row right away.
    followMaster();
}

void ClientDataSet::resolveLink()
{
    // By name every time: a reopened master or detail may have its fields elsewhere.
    m_masterFields.clear();
    m_view.linkFields.clear();
    m_linkBroken = false;
    if (!m_master)
        return;
    const QStringList mf = m_masterFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList df = m_detailFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Pairs are taken up to the shorter list.
    for (qsizetype i = 0; i < mf.size() && i < df.size(); ++i) {
        const int m = m_master->fieldIndex(mf[i].trimmed());
        const int d = fieldIndex(df[i].trimmed());
        if (m < 0 || d < 0) {
            // Data without the link's fields shows no rows rather than the wrong ones.
            m_masterFields.clear();
            m_view.linkFields.clear();
            m_linkBroken = true;
            return;
        }
        m_masterFields.push_back(m);
        m_view.linkFields.push_back(d);
    }
}

void ClientDataSet::followMaster()
{
    // Recorded even while inactive, so the stateChanged handler compares against the master's
    // latest state.
    m_masterInserting = m_master && m_master->state() == State::Insert;
    if (m_state == State::Inactive)
        return;
    resolveLink();
    // What was typed into the detail stays, posted under the master row it belonged to.
    if (m_state != State::Browse)
        post();
    // The outer scope covers both the rebuild and the move to the first row, so the detail always
    // starts on its first row whenever the master moves.
    ResetScope reset(this);
    rebuildView(nullptr);
    setCursor(0);
}

} // namespace db
