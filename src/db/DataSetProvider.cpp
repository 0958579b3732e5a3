#include "DataSetProvider.h"

#include "Connection.h"
#include "Query.h"
#include "Statement.h"


namespace db {

namespace {

const QString kSavepoint = QStringLiteral("GAVINET_APPLY");

// The table the statement's columns really come from, as the server describes each column:
// that of the key fields when there are any, else the one most columns are read from (a
// subquery's column names its own table, an expression none), the first one on a tie.
QString sourceTable(const QList<FieldDef>& fields)
{
    QStringList tables;
    QList<int> votes;
    QString keyTable;
    for (const FieldDef& f : fields) {
        const QString table = f.table.trimmed();
        if (f.origin.isEmpty() || table.isEmpty())
            continue;
        if (f.inKey && keyTable.isEmpty())
            keyTable = table;
        const qsizetype i = tables.indexOf(table);
        if (i < 0) {
            tables.append(table);
            votes.append(1);
        } else {
            ++votes[i];
        }
    }
    if (!keyTable.isEmpty())
        return keyTable;
    qsizetype best = -1;
    for (qsizetype i = 0; i < tables.size(); ++i)
        if (best < 0 || votes[i] > votes[best])
            best = i;
    return best < 0 ? QString() : tables[best];
}

} // namespace

DataSetProvider::DataSetProvider(QObject* parent) : QObject(parent) {}

DataSetProvider::~DataSetProvider() = default;

void DataSetProvider::setDataSet(Query* query)
{
    m_query = query;
    m_statements.clear();
}

Connection* DataSetProvider::connection() const
{
    if (!m_query || !m_query->connection())
        throw DatabaseError(QStringLiteral("%1: provedor sem consulta ou sem conexão").arg(objectName()));
    return m_query->connection();
}

QString DataSetProvider::tableName() const
{
    if (!m_tableName.isEmpty() || !m_query)
        return m_tableName;
    return sourceTable(m_query->fieldDefs());
}

void DataSetProvider::fetch(const Params& params, QList<FieldDef>& fields, std::vector<std::vector<Value>>& rows)
{
    if (!m_query)
        throw DatabaseError(QStringLiteral("%1: provedor sem consulta").arg(objectName()));
    Params& qp = m_query->params();
    for (int i = 0; i < params.count(); ++i)
        if (Param* p = qp.find(params.at(i).name()))
            p->setValue(params.at(i).value());
    rows.clear();
    m_query->open();
    fields = m_query->fieldDefs();
    while (!m_query->eof()) {
        rows.push_back(m_query->currentRow());
        m_query->next();
    }
    m_query->close();
}

void DataSetProvider::forgetStatements()
{
    m_statements.clear();
}

Statement& DataSetProvider::cached(const QString& sql)
{
    Connection* conn = connection();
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

void DataSetProvider::run(const QString& sql, Firebird::ITransaction* tra)
{
    cached(sql).execute(tra, {});
}

void DataSetProvider::applyOne(const QList<FieldDef>& fields, const ChangeRecord& change, const QString& table,
                               Firebird::ITransaction* tra)
{
    // Only real columns of the table being written take part: the server names the table
    // of each one; derived columns and those of joined tables have another or none.
    const auto writable = [&](const FieldDef& f) {
        return !f.origin.isEmpty() && f.table.trimmed().compare(table, Qt::CaseInsensitive) == 0;
    };
    QString sql;
    std::vector<Value> values;
    const auto where = [&](bool onlyChanged) {
        QStringList terms;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const FieldDef& f = fields[i];
            if (!writable(f) || f.isBlob())
                continue;
            bool use = false;
            switch (m_updateMode) {
            case UpdateMode::WhereAll:
                use = f.inWhere;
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
            if (old.isNull()) {
                terms.append(f.origin + QStringLiteral(" is null"));
            } else {
                terms.append(f.origin + QStringLiteral(" = ?"));
                values.push_back(old);
            }
        }
        if (terms.isEmpty())
            throw DatabaseError(QStringLiteral("Não há campos para localizar o registro na tabela %1").arg(table));
        return terms.join(QStringLiteral(" and "));
    };

    switch (change.kind) {
    case ChangeKind::Inserted: {
        QStringList cols, marks;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const Value& v = change.newValues[static_cast<size_t>(i)];
            // Unset columns are left out so the table's defaults apply.
            if (!writable(fields[i]) || !fields[i].inUpdate || v.isNull())
                continue;
            cols.append(fields[i].origin);
            marks.append(QStringLiteral("?"));
            values.push_back(v);
        }
        sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(QStringLiteral(", ")),
                                                                   marks.join(QStringLiteral(", ")));
        break;
    }
    case ChangeKind::Modified: {
        QStringList sets, changed;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields[i].type == FieldType::DataSet || !change.fieldChanged(static_cast<size_t>(i)))
                continue;
            changed.append(fields[i].name);
            if (!writable(fields[i]) || !fields[i].inUpdate)
                continue;
            sets.append(fields[i].origin + QStringLiteral(" = ?"));
            values.push_back(change.newValues[static_cast<size_t>(i)]);
        }
        // A row edited back to what it was has nothing to write; an edit of columns that
        // cannot be written would be lost, so it is refused.
        if (changed.isEmpty())
            return;
        if (sets.isEmpty())
            throw DatabaseError(QStringLiteral("Os campos alterados (%1) não podem ser gravados na tabela %2")
                                    .arg(changed.join(QStringLiteral(", ")), table));
        sql = QStringLiteral("update %1 set %2 where ").arg(table, sets.join(QStringLiteral(", "))) + where(true);
        break;
    }
    case ChangeKind::Deleted:
        sql = QStringLiteral("delete from %1 where ").arg(table) + where(false);
        break;
    }

    Statement& st = cached(sql);
    st.execute(tra, values);
    if (change.kind != ChangeKind::Inserted && st.affectedRows() != 1)
        throw DatabaseError(
            QStringLiteral("Registro não localizado ou alterado por outro usuário (tabela %1)").arg(table));
}

int DataSetProvider::applyUpdates(const QList<FieldDef>& fields, const std::vector<ChangeRecord>& changes,
                                  int maxErrors, std::vector<bool>& applied, QStringList* errors)
{
    applied.assign(changes.size(), false);
    if (changes.empty())
        return 0;
    Connection* conn = connection();
    const QString table = m_tableName.isEmpty() ? sourceTable(fields) : m_tableName;
    if (table.isEmpty())
        throw DatabaseError(QStringLiteral("%1: não foi possível determinar a tabela de atualização").arg(objectName()));

    Firebird::ITransaction* tra = conn->explicitTransaction();
    Firebird::ITransaction* own = nullptr;
    // Inside the caller's transaction a savepoint makes a batch all or nothing; a single
    // statement is atomic by itself, so it needs none.
    const bool savepoint = tra && changes.size() > 1;
    try {
        if (!tra)
            tra = own = conn->startAutoTransaction(false);
        if (savepoint)
            run(QStringLiteral("savepoint ") + kSavepoint, tra);
        QStringList messages;
        for (size_t i = 0; i < changes.size(); ++i) {
            try {
                applyOne(fields, changes[i], table, tra);
                applied[i] = true;
            } catch (const DatabaseError& e) {
                messages.append(e.message());
                if (errors)
                    errors->append(e.message());
                if (maxErrors >= 0 && messages.size() > maxErrors) {
                    if (messages.size() == 1)
                        throw;
                    // Every error of the batch, not just the one that stopped it.
                    throw DatabaseError(messages.join(QLatin1Char('\n')), e.errorCode(), e.sqlCode());
                }
            }
        }
        const int errorCount = static_cast<int>(messages.size());
        conn->commitAuto(own);
        return errorCount;
    } catch (...) {
        applied.assign(changes.size(), false);
        if (own) {
            conn->rollbackAuto(own);
        } else if (savepoint && conn->explicitTransaction() == tra) {
            try {
                run(QStringLiteral("rollback to savepoint ") + kSavepoint, tra);
            } catch (const DatabaseError&) {
                // The caller rolls the whole transaction back anyway.
            }
        }
        throw;
    }
}

} // namespace db
