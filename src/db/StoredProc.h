#pragma once

#include "Param.h"
#include "Query.h"

#include <QObject>

namespace db {

class Connection;

// A stored procedure called with named inputs; the parameter list comes from the
// database catalogue the first time it is needed.
class StoredProc : public QObject
{
    Q_OBJECT
public:
    explicit StoredProc(QObject* parent = nullptr);

    Connection* connection() const { return m_query.connection(); }
    void setConnection(Connection* connection);
    QString procedureName() const { return m_name; }
    void setProcedureName(const QString& name);

    Params& params();
    Param& paramByName(const QString& name) { return params().byName(name); }
    void execProc();
    // Output values of the last call, by name (procedures that return values).
    const Value& outputByName(const QString& name) const { return m_query.fieldByName(name); }

private:
    void loadParams();

    QString m_name;
    Query m_query;
    Params m_params;
    bool m_loaded = false;
};

} // namespace db
