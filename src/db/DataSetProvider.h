#pragma once

#include "ChangeRecord.h"
#include "FieldDef.h"
#include "Param.h"
#include "Connection.h"
#include "Query.h"
#include "UpdateTarget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <firebird/Interface.h>
#include <map>
#include <memory>
#include <vector>

namespace db {



class Statement;

// Feeds a client dataset from a query and writes its change log back to the query's table.
class DataSetProvider : public QObject
{
    Q_OBJECT
public:
    // Which columns identify a row when it is updated or deleted.
    enum class UpdateMode { WhereAll, WhereChanged, WhereKeyOnly };

    explicit DataSetProvider(QObject* parent = nullptr);
    ~DataSetProvider() override;

    Query* dataSet() const { return m_query; }
    void setDataSet(Query* query);
    UpdateMode updateMode() const { return m_updateMode; }
    void setUpdateMode(UpdateMode mode) { m_updateMode = mode; }
    // The table written to; by default decided from what the server says of each column
    // (known once the query is prepared): the key fields' table and alias, else the only
    // table read, else the one whose whole primary key the statement reads (UpdateTarget).
    // An undecidable statement is an error naming its fields.
    QString tableName() const;
    void setTableName(const QString& name) { m_tableName = name; }

    // Runs the query with these parameter values and returns every row.
    void fetch(const Params& params, QList<FieldDef>& fields, std::vector<std::vector<Value>>& rows);

    // Writes the changes in one go, inside the connection's transaction when one is active.
    // A change is stored only when it reaches exactly one row (an update or deletion whose
    // where clause matches several is undone and fails).
    // With maxErrors 0 the first failing row aborts all of them and its error is thrown; with
    // a negative maxErrors every row is tried. applied[i] tells which changes were stored;
    // errors gets the message of every failed row, also when the batch is stopped.
    int applyUpdates(const QList<FieldDef>& fields, const std::vector<ChangeRecord>& changes, int maxErrors,
                     std::vector<bool>& applied, QStringList* errors = nullptr);

private slots:
    void forgetStatements();

private:
    Statement& cached(const QString& sql);
    UpdateTarget target(const QList<FieldDef>& fields, Firebird::ITransaction* tra);
    QStringList primaryKey(const QString& table, Firebird::ITransaction* tra);
    void applyOne(const QList<FieldDef>& fields, const ChangeRecord& change, const UpdateTarget& target,
                  Firebird::ITransaction* tra);
    Connection* connection() const;

    QPointer<Query> m_query;
    QString m_tableName;
    UpdateMode m_updateMode = UpdateMode::WhereAll;
    std::map<QString, std::unique_ptr<Statement>> m_statements;
    std::map<QString, QStringList> m_primaryKeys;
    QPointer<Connection> m_statementsConnection;
};

} // namespace db
