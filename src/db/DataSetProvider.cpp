/*
 * Feeds rows out of a Query and writes a client dataset's change log back to one table as insert,
 * update and delete statements. fetch copies the given parameter values into the query and reads
 * every row. applyUpdates joins the connection's explicit transaction or starts its own. It then
 * decides the target table through UpdateTarget::decide, which may ask the server for primary
 * keys, and hands each change to applyOne under savepoints. Prepared statements and primary keys
 * are cached per connection, and the caches are dropped when the query changes or the connection
 * is about to be destroyed. Every call that reaches the server needs a query with a connection;
 * connection() throws otherwise.
 */
#include "DataSetProvider.h"

#include "Connection.h"
#include "Query.h"
#include "Savepoint.h"
#include "Statement.h"
#include "UpdateTarget.h"

#include <optional>


namespace db {

DataSetProvider::DataSetProvider(QObject* parent) : QObject(parent) {}

DataSetProvider::~DataSetProvider() = default;

// Changing the query empties both caches, so no statement or key list gathered for the previous
// query's connection or tables is reused.
void DataSetProvider::setDataSet(Query* query)
{
    m_query = query;
    m_statements.clear();
    m_primaryKeys.clear();
}

Connection* DataSetProvider::connection() const
{
    if (!m_query || !m_query->connection())
        throw DatabaseError(QStringLiteral("%1: provedor sem consulta ou sem conexão").arg(objectName()));
    return m_query->connection();
}

QString DataSetProvider::tableName() const
{
    // A table named by the caller is the answer as given; otherwise the one the fields
    // decide (which may ask the server for a primary key).
    if (!m_tableName.isEmpty() || !m_query || m_query->fieldDefs().isEmpty())
        return m_tableName;
    // The const_cast is there because deciding the target fills the statement and key caches. A
    // null transaction lets primaryKey use the connection's explicit one or start its own.
    return const_cast<DataSetProvider*>(this)->target(m_query->fieldDefs(), nullptr).table();
}

QStringList DataSetProvider::primaryKey(const QString& table, Firebird::ITransaction* tra)
{
    // A table without a primary key is cached as an empty list, so it is not asked for again.
    const auto known = m_primaryKeys.find(table);
    if (known != m_primaryKeys.end())
        return known->second;
    Connection* conn = connection();
    Statement& st = cached(QStringLiteral(
        "select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c"
        " join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME"
        " where c.RDB$RELATION_NAME = ? and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"));
    // own is set only when the transaction is started here. That value, null otherwise, is what
    // commitAuto and rollbackAuto receive.
    Firebird::ITransaction* own = nullptr;
    QStringList key;
    try {
        if (!tra)
            tra = conn->explicitTransaction();
        if (!tra)
            tra = own = conn->startAutoTransaction(true);
        st.openCursor(tra, {Value(table)});
        std::vector<Value> row;
        while (st.fetch(tra, row))
            key.append(row[0].asString());
        st.closeCursor();
        conn->commitAuto(own);
    } catch (...) {
        // The cursor is closed before rethrowing so the cached statement can be opened again on
        // the next lookup.
        st.closeCursor();
        conn->rollbackAuto(own);
        throw;
    }
    // The key is stored only after a successful read, so a failed lookup is retried on the next
    // call.
    m_primaryKeys[table] = key;
    return key;
}

UpdateTarget DataSetProvider::target(const QList<FieldDef>& fields, Firebird::ITransaction* tra)
{
    try {
        // When there is no query or connection, the dialect falls back to 3.
        return UpdateTarget::decide(
            fields, m_tableName, [&](const QString& table) { return primaryKey(table, tra); },
            m_query && m_query->connection() ? m_query->connection()->dialect() : 3);
    } catch (const DatabaseError& e) {
        // When the provider has an object name it is put before the message. The error and SQL
        // codes are kept, so the classification helpers still work on the new error.
        if (objectName().isEmpty())
            throw;
        throw DatabaseError(QStringLiteral("%1: %2").arg(objectName(), e.message()), e.errorCode(), e.sqlCode());
    }
}

void DataSetProvider::fetch(const Params& params, QList<FieldDef>& fields, std::vector<std::vector<Value>>& rows)
{
    if (!m_query)
        throw DatabaseError(QStringLiteral("%1: provedor sem consulta").arg(objectName()));
    Params& qp = m_query->params();
    // Only parameters the query declares are set: names it lacks are ignored, and query parameters
    // not passed keep their current values.
    for (int i = 0; i < params.count(); ++i)
        if (Param* p = qp.find(params.at(i).name()))
            p->setValue(params.at(i).value());
    Query::Rows lidas = m_query->readAll();
    fields = std::move(lidas.fields);
    rows = std::move(lidas.values);
}

void DataSetProvider::forgetStatements()
{
    m_statements.clear();
    m_primaryKeys.clear();
}

// Prepared statements are keyed by their SQL text, so applying many changes of the same shape
// prepares one statement and executes it repeatedly.
Statement& DataSetProvider::cached(const QString& sql)
{
    Connection* conn = connection();
    // m_statementsConnection is a QPointer and becomes null once its connection is destroyed, so
    // any live connection then compares unequal and the cache is rebuilt.
    if (m_statementsConnection != conn) {
        m_statements.clear();
        if (m_statementsConnection)
            disconnect(m_statementsConnection, nullptr, this, nullptr);
        m_statementsConnection = conn;
        // Prepared statements must go while their connection still exists.
        connect(conn, &Connection::aboutToBeDestroyed, this, &DataSetProvider::forgetStatements, Qt::UniqueConnection);
    }
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, std::make_unique<Statement>(*conn, sql)).first;
    return *it->second;
}

void DataSetProvider::applyOne(const QList<FieldDef>& fields, const ChangeRecord& change, const UpdateTarget& target,
                               Firebird::ITransaction* tra)
{
    // values collects the parameters in the order the ? marks appear in sql.
    QString sql;
    std::vector<Value> values;
    const QString table = target.quotedTable();
    // Picks the columns that identify the row for the update mode. Blobs and columns the target
    // does not write are never compared. In WhereChanged mode, onlyChanged adds the changed fields
    // to the key; deletes pass false and use only the key. For example, WhereKeyOnly with key ID
    // whose old value is 7 gives "ID = ?" and appends 7.
    const auto where = [&](bool onlyChanged) {
        QStringList terms;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const FieldDef& f = fields[i];
            if (!target.writes(i) || f.isBlob())
                continue;
            bool use = false;
            switch (m_updateMode) {
            case UpdateMode::WhereAll:
                use = f.inWhere || f.inKey;
                break;
            case UpdateMode::WhereKeyOnly:
                use = f.inKey;
                break;
            case UpdateMode::WhereChanged:
                use = f.inKey || (onlyChanged && change.fieldChanged(static_cast<size_t>(i)));
                break;
            }
            if (!use)
                continue;
            const Value& old = change.oldValues[static_cast<size_t>(i)];
            // A null old value is compared with "is null" and takes no parameter, since "= ?" with
            // a null never matches in SQL.
            if (old.isNull()) {
                terms.append(target.column(f) + QStringLiteral(" is null"));
            } else {
                terms.append(target.column(f) + QStringLiteral(" = ?"));
                values.push_back(old);
            }
        }
        // With no identifying column, the code refuses rather than run an update or delete with an
        // empty where clause.
        if (terms.isEmpty())
            throw DatabaseError(QStringLiteral("Não há campos para localizar o registro na tabela %1").arg(target.table()));
        return terms.join(QStringLiteral(" and "));
    };

    switch (change.kind) {
    case ChangeKind::Inserted: {
        QStringList cols, marks;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // newValues is indexed by field position, alongside fields.
            const Value& v = change.newValues[static_cast<size_t>(i)];
            // Unset columns are left out so the table's defaults apply.
            if (!target.writes(i) || !fields[i].inUpdate || v.isNull())
                continue;
            cols.append(target.column(fields[i]));
            marks.append(QStringLiteral("?"));
            values.push_back(v);
        }
        // A row with nothing set is a mistake, not a row of defaults.
        if (cols.isEmpty())
            throw DatabaseError(
                QStringLiteral("O registro incluído na tabela %1 não tem nenhum campo preenchido").arg(target.table()));
        sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(QStringLiteral(", ")),
                                                                   marks.join(QStringLiteral(", ")));
        break;
    }
    case ChangeKind::Modified: {
        QStringList sets, changed;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // Nested dataset fields are never written and are never counted as changed.
            if (fields[i].type == FieldType::DataSet || !change.fieldChanged(static_cast<size_t>(i)))
                continue;
            changed.append(fields[i].name);
            // A changed field that cannot be written is still listed in changed, so the error
            // below names it.
            if (!target.writes(i) || !fields[i].inUpdate)
                continue;
            sets.append(target.column(fields[i]) + QStringLiteral(" = ?"));
            values.push_back(change.newValues[static_cast<size_t>(i)]);
        }
        // A row edited back to what it was has nothing to write; an edit of columns that
        // cannot be written would be lost, so it is refused.
        if (changed.isEmpty())
            return;
        if (sets.isEmpty())
            throw DatabaseError(QStringLiteral("Os campos alterados (%1) não podem ser gravados na tabela %2")
                                    .arg(changed.join(QStringLiteral(", ")), target.table()));
        // where(true) runs after the set loop, so its old values follow the set values in values,
        // matching the order of the marks: set first, where after.
        sql = QStringLiteral("update %1 set %2 where ").arg(table, sets.join(QStringLiteral(", "))) + where(true);
        break;
    }
    case ChangeKind::Deleted:
        sql = QStringLiteral("delete from %1 where ").arg(table) + where(false);
        break;
    }

    Statement& st = cached(sql);
    st.execute(tra, values);
    // Only updates and deletes are checked for the number of rows they touched.
    if (change.kind == ChangeKind::Inserted)
        return;
    const qint64 rows = st.affectedRows();
    if (rows == 0)
        throw DatabaseError(
            QStringLiteral("Registro não localizado ou alterado por outro usuário (tabela %1)").arg(target.table()));
    // The statement has already run at this point. Undoing it relies on the row savepoint, the
    // batch savepoint or the rollback of the own transaction in applyUpdates.
    if (rows > 1)
        throw DatabaseError(QStringLiteral("A alteração atingiria %1 registros da tabela %2 em vez de um; nada dela "
                                           "foi gravado")
                                .arg(rows)
                                .arg(target.table()));
}

// Returns the number of changes that failed without stopping the batch. applied starts all false
// and is set true per stored change.
int DataSetProvider::applyUpdates(const QList<FieldDef>& fields, const std::vector<ChangeRecord>& changes,
                                  int maxErrors, std::vector<bool>& applied, QStringList* errors)
{
    applied.assign(changes.size(), false);
    if (changes.empty())
        return 0;
    Connection* conn = connection();
    Firebird::ITransaction* tra = conn->explicitTransaction();
    Firebird::ITransaction* own = nullptr;
    try {
        if (!tra)
            tra = own = conn->startAutoTransaction(false);
        const UpdateTarget table = target(fields, tra);
        // Inside the caller's transaction a savepoint of our own makes the batch all or
        // nothing (a lone insert is atomic by itself and needs none). A row that may fail
        // while the rest is kept gets one of its own, so that an update found to reach
        // several rows is undone alone.
        std::optional<Savepoint> batch;
        // The batch savepoint is taken only when joining an outside transaction; a transaction
        // started here is rolled back whole instead.
        if (!own && !(changes.size() == 1 && changes.front().kind == ChangeKind::Inserted))
            batch.emplace(*conn, tra);
        std::optional<Savepoint> row;
        QStringList messages;
        for (size_t i = 0; i < changes.size(); ++i) {
            // A change gets a row savepoint only when failures are tolerated (maxErrors not 0) and
            // it is not an insert. One Savepoint object is reused: it is created for the first
            // guarded change and re-marked with mark() for each later one.
            const bool guarded = maxErrors != 0 && changes[i].kind != ChangeKind::Inserted;
            try {
                if (guarded) {
                    if (row)
                        row->mark();
                    else
                        row.emplace(*conn, tra);
                }
                applyOne(fields, changes[i], table, tra);
                applied[i] = true;
            } catch (const DatabaseError& e) {
                if (guarded && row)
                    row->rollback();
                messages.append(e.message());
                if (errors)
                    errors->append(e.message());
                // Example with maxErrors 2: the third failure makes messages hold 3, which is more
                // than 2, so all three messages are thrown joined. With maxErrors 0 the first
                // failure stops the batch and is rethrown unchanged. A negative maxErrors never
                // stops.
                if (maxErrors >= 0 && messages.size() > maxErrors) {
                    if (messages.size() == 1)
                        throw;
                    // Every error of the batch, not just the one that stopped it.
                    throw DatabaseError(messages.join(QLatin1Char('\n')), e.errorCode(), e.sqlCode());
                }
            }
        }
        if (row)
            row->release();
        if (batch)
            batch->release();
        // The count is taken before commitAuto, which may itself throw into the handler below.
        const int errorCount = static_cast<int>(messages.size());
        conn->commitAuto(own);
        return errorCount;
    } catch (...) {
        // The savepoints have undone the batch by now (their destructors); our own
        // transaction goes as a whole.
        applied.assign(changes.size(), false);
        if (own)
            conn->rollbackAuto(own);
        throw;
    }
}

} // namespace db
