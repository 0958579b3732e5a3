#include "DataSetProvider.h"

#include "Connection.h"
#include "Query.h"
#include "Statement.h"

#include <QRegularExpression>

namespace db {

namespace {

const QString kSavepoint = QStringLiteral("GAVINET_APPLY");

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
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+(\"[^\"]+\"|[A-Za-z0-9_$]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(m_query->sqlText());
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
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
    // Only real columns of the table being written take part.
    const auto writable = [&](const FieldDef& f) {
        return !f.origin.isEmpty() && (f.table.isEmpty() || f.table.compare(table, Qt::CaseInsensitive) == 0);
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
        QStringList sets;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (!writable(fields[i]) || !fields[i].inUpdate || !change.fieldChanged(static_cast<size_t>(i)))
                continue;
            sets.append(fields[i].origin + QStringLiteral(" = ?"));
            values.push_back(change.newValues[static_cast<size_t>(i)]);
        }
        if (sets.isEmpty())
            return;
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
    const QString table = tableName();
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
        int errorCount = 0;
        for (size_t i = 0; i < changes.size(); ++i) {
            try {
                applyOne(fields, changes[i], table, tra);
                applied[i] = true;
            } catch (const DatabaseError& e) {
                ++errorCount;
                if (errors)
                    errors->append(e.message());
                if (maxErrors >= 0 && errorCount > maxErrors)
                    throw;
            }
        }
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
