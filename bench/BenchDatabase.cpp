/*
 * Builds a demo database for one benchmark run from two SQL scripts. It is either a file in its
 * own temporary folder, opened by the embedded engine, or a file under /tmp/gavinet-fbtest reached
 * through the server named in GAVINET_TEST_SERVER. The destructor deletes the file.
 */
#include "BenchDatabase.h"

#include "db/DatabaseCreator.h"

#include <QDir>
#include <QFile>
#include <QUuid>

bool BenchDatabase::serverAvailable()
{
    return !qEnvironmentVariableIsEmpty("GAVINET_TEST_SERVER");
}

BenchDatabase::BenchDatabase(Mode mode) : m_server(mode == Mode::Server)
{
    const QDir sql(QStringLiteral(GAVINET_SQL_DIR));
    const QStringList scripts{sql.filePath(QStringLiteral("principal.sql")), sql.filePath(QStringLiteral("principal_demo.sql"))};
    // Each instance gets a fresh random name, so parallel runs writing into the shared /tmp folder
    // use separate files.
    const QString name = QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb");
    if (m_server) {
        QDir().mkpath(QStringLiteral("/tmp/gavinet-fbtest"));
        m_file = QStringLiteral("/tmp/gavinet-fbtest/") + name;
        // The server location is the server value, a colon, then the file path; the server opens
        // that path on its own machine.
        m_location = qEnvironmentVariable("GAVINET_TEST_SERVER") + QLatin1Char(':') + m_file;
        m_password = qEnvironmentVariable("GAVINET_TEST_PASSWORD", QStringLiteral("plumbtree"));
    } else {
        m_dir = std::make_unique<QTemporaryDir>();
        m_file = m_dir->filePath(name);
        m_location = m_file;
    }
    db::DatabaseCreator::build(m_location, QStringLiteral("SYSDBA"), m_password, scripts);
}

BenchDatabase::~BenchDatabase()
{
    // Only the server's file needs this explicit removal; in embedded mode the temporary folder
    // goes away with m_dir as well.
    QFile::remove(m_file);
}
