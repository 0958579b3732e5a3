/*
 * Calls a stored procedure through an inner Query. The query's text and parameter list are built
 * once from the catalogue and built again after the connection or the name changes. params and
 * execProc both load first; execProc then copies each parameter's value into the query by name and
 * executes it.
 */
#include "StoredProc.h"

#include "Connection.h"

namespace db {

StoredProc::StoredProc(QObject* parent) : QObject(parent) {}

void StoredProc::setConnection(Connection* connection)
{
    m_query.setConnection(connection);
    // Another database may declare other parameters, so the next use reads the catalogue again.
    m_loaded = false;
}

void StoredProc::setProcedureName(const QString& name)
{
    m_name = name;
    m_loaded = false;
}

void StoredProc::loadParams()
{
    if (m_loaded)
        return;
    Query meta;
    meta.setConnection(connection());
    meta.setSql(QStringList{QStringLiteral("select trim(RDB$PARAMETER_NAME) as NAME from RDB$PROCEDURE_PARAMETERS"),
                            QStringLiteral("where RDB$PROCEDURE_NAME = :PROC and RDB$PARAMETER_TYPE = 0"),
                            QStringLiteral("order by RDB$PARAMETER_NUMBER")});
    // The catalogue is searched with the trimmed, upper-cased name, while the statement text below
    // uses the trimmed name as given.
    meta.paramByName(QStringLiteral("PROC")).setAsString(m_name.trimmed().toUpper());
    QStringList names;
    for (meta.open(); !meta.eof(); meta.next())
        names.append(meta.fieldByName(QStringLiteral("NAME")).asString());
    meta.close();

    // Parameter names are identifiers, so they can stand in the text as named markers.
    QStringList markers;
    for (const QString& n : names)
        markers.append(QLatin1Char(':') + n);
    // Example: procedure P with parameters A and B gives "execute procedure P(:A, :B)"; a
    // procedure with none gives "execute procedure P".
    QString sql = QStringLiteral("execute procedure ") + m_name.trimmed();
    if (!markers.isEmpty())
        sql += QLatin1Char('(') + markers.join(QStringLiteral(", ")) + QLatin1Char(')');
    m_query.setSql(sql);
    m_params.rebuild(names);
    m_loaded = true;
}

Params& StoredProc::params()
{
    loadParams();
    return m_params;
}

void StoredProc::execProc()
{
    loadParams();
    for (int i = 0; i < m_params.count(); ++i)
        m_query.paramByName(m_params.at(i).name()).setValue(m_params.at(i).value());
    m_query.execSql();
}

} // namespace db
