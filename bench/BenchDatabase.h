#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A demo database for a benchmark run: embedded in a temporary folder, or a file the
// loopback server opens (GAVINET_TEST_SERVER / GAVINET_TEST_PASSWORD, as for the tests).
class BenchDatabase
{
public:
    enum class Mode { Embedded, Server };
    explicit BenchDatabase(Mode mode);
    ~BenchDatabase();

    static bool serverAvailable();
    QString location() const { return m_location; }
    QString password() const { return m_password; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    QString m_location;
    QString m_password;
    bool m_server;
};
