#pragma once

#include <QString>
#include <QStringList>

namespace db {

// Creates and drops database files, embedded (plain path) or through a server (host:path),
// in the suite's character set, and fills them from SQL scripts.
class DatabaseCreator
{
public:
    static void create(const QString& database, const QString& user, const QString& password, int pageSize = 8192);
    static void drop(const QString& database, const QString& user, const QString& password);
    // Creates the database and runs the scripts in order; a failure removes it again.
    static void build(const QString& database, const QString& user, const QString& password,
                      const QStringList& scripts);
    // Connection parameters for a database, as the settings of the suite write them.
    static QStringList connectionParams(const QString& database, const QString& user, const QString& password);
};

} // namespace db
