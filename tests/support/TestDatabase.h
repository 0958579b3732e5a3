#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace db {
class Connection;
}

namespace testing_support {

// A fresh database built from sql/ for one fixture, removed again afterwards.
// Embedded: a file in a temporary folder. Server: a file the loopback server opens,
// when the test command started one (GAVINET_TEST_SERVER and GAVINET_TEST_PASSWORD).
class TestDatabase
{
public:
    enum class Kind { Principal, PrincipalEmpty, Acesso };
    enum class Mode { Embedded, Server };

    explicit TestDatabase(Kind kind = Kind::Principal, Mode mode = Mode::Embedded);
    ~TestDatabase();

    static bool serverAvailable();
    static QString serverHost();
    static QString serverPassword();

    QString location() const { return m_location; } // what goes after Database=
    QString filePath() const { return m_file; }
    QStringList params() const;
    std::unique_ptr<db::Connection> connect() const;
    QString user() const { return QStringLiteral("SYSDBA"); }
    QString password() const;

private:
    static QString templateFor(Kind kind);

    Mode m_mode;
    QString m_file;
    QString m_location;
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace testing_support
