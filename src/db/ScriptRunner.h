#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

class Connection;

// Runs an SQL script written for isql: statements end with the current terminator,
// which SET TERM changes, so procedure and trigger bodies can hold semicolons.
class ScriptRunner
{
public:
    struct Failure
    {
        QString statement;
        QString message;
    };

    explicit ScriptRunner(Connection& connection) : m_connection(connection) {}

    static QStringList split(const QString& script);

    // Each statement is committed on its own (rows of consecutive data statements together).
    // With stopOnError a failing statement throws; otherwise it is skipped and reported.
    QList<Failure> run(const QString& script, bool stopOnError = true);
    QList<Failure> runFile(const QString& path, bool stopOnError = true);

private:
    Connection& m_connection;
};

} // namespace db
