/*
 * Gives each fixture its own database file, copied from a template that is built once per set of
 * SQL scripts. The copy lives either in a private temporary folder (embedded) or in a shared
 * folder that a loopback server opens; the server's host and password come from the environment.
 * params() and connect() hand the resulting location and credentials to the db layer, and the
 * destructor deletes the copy.
 */
#include "TestDatabase.h"

#include "db/Connection.h"
#include "db/DatabaseCreator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>

namespace testing_support {

namespace {

QStringList scriptsFor(TestDatabase::Kind kind)
{
    const QDir dir(QStringLiteral(GAVINET_SQL_DIR));
    switch (kind) {
    case TestDatabase::Kind::Principal:
        return {dir.filePath(QStringLiteral("principal.sql")), dir.filePath(QStringLiteral("principal_demo.sql"))};
    case TestDatabase::Kind::PrincipalEmpty:
        return {dir.filePath(QStringLiteral("principal.sql"))};
    case TestDatabase::Kind::Acesso:
        return {dir.filePath(QStringLiteral("acesso.sql")), dir.filePath(QStringLiteral("acesso_demo.sql"))};
    }
    return {};
}

QString serverDirectory()
{
    // The folder is opened to all users so that the server, running as another user, can reach the
    // files placed in it.
    const QString dir = qEnvironmentVariable("GAVINET_TEST_SERVER_DIR", QStringLiteral("/tmp/gavinet-fbtest"));
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                   QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    return dir;
}

} // namespace

bool TestDatabase::serverAvailable()
{
    return !serverHost().isEmpty();
}

QString TestDatabase::serverHost()
{
    return qEnvironmentVariable("GAVINET_TEST_SERVER");
}

QString TestDatabase::serverPassword()
{
    return qEnvironmentVariable("GAVINET_TEST_PASSWORD", QStringLiteral("plumbtree"));
}

QString TestDatabase::password() const
{
    // Embedded use passes an empty password.
    return m_mode == Mode::Server ? serverPassword() : QString();
}

// The scripts are run once per content and kept as a template file that fixtures copy:
// copying is much faster than running them for every test.
QString TestDatabase::templateFor(Kind kind)
{
    // The name hashes each script's contents and path, so editing a script or moving the folder
    // yields a new template. The first 16 hex digits of the hash name the file.
    const QStringList scripts = scriptsFor(kind);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& s : scripts) {
        QFile f(s);
        if (f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
        hash.addData(s.toUtf8());
    }
    const QString dir = QDir::tempPath() + QStringLiteral("/gavinet-test-templates");
    QDir().mkpath(dir);
    const QString file = dir + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex().left(16)) + QStringLiteral(".fdb");
    QLockFile lock(file + QStringLiteral(".lock"));
    // Stale detection by age is turned off, so another test process does not take over a build
    // that holds the lock for a long time.
    lock.setStaleLockTime(0);
    lock.lock();
    if (!QFile::exists(file)) {
        // Building under .part and renaming afterwards means the final name only ever appears
        // complete. A .part left by an interrupted run is removed first.
        const QString partial = file + QStringLiteral(".part");
        QFile::remove(partial);
        db::DatabaseCreator::build(partial, QStringLiteral("SYSDBA"), QString(), scripts);
        QFile::rename(partial, file);
    }
    return file;
}

TestDatabase::TestDatabase(Kind kind, Mode mode) : m_mode(mode)
{
    const QString source = templateFor(kind);
    // A fresh UUID per fixture keeps parallel tests from sharing a file.
    const QString name = QStringLiteral("t-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb");
    if (mode == Mode::Embedded) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_file = m_dir->filePath(name);
        m_location = m_file;
    } else {
        m_file = serverDirectory() + QLatin1Char('/') + name;
        // Server mode prefixes the host, giving host:/tmp/gavinet-fbtest/t-<uuid>.fdb with the
        // default folder.
        m_location = serverHost() + QLatin1Char(':') + m_file;
    }
    QFile::copy(source, m_file);
    // The server runs as its own user and must be able to write the copy.
    QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

TestDatabase::~TestDatabase()
{
    QFile::remove(m_file);
}

QStringList TestDatabase::params() const
{
    return db::DatabaseCreator::connectionParams(m_location, user(), password());
}

std::unique_ptr<db::Connection> TestDatabase::connect() const
{
    auto conn = std::make_unique<db::Connection>();
    conn->setParams(params());
    return conn;
}

} // namespace testing_support
