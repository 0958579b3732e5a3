/*
 * Gives tests a fixture that runs against one database mode per instance. SetUp skips the server
 * mode when no test server is available; otherwise it builds a TestDatabase of the kind returned
 * by kind() and opens a connection to it. Tests then run SQL through query and scalar on that
 * connection. The macro instantiates a suite once per mode and names each run with modeName.
 */
#pragma once

#include "db/Connection.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

// A fixture run once on an embedded database file and once through the loopback server.
class DbModeTest : public ::testing::TestWithParam<TestDatabase::Mode>
{
protected:
    void SetUp() override
    {
        if (GetParam() == TestDatabase::Mode::Server && !TestDatabase::serverAvailable())
            GTEST_SKIP() << "no test server (GAVINET_TEST_SERVER not set)";
        database = std::make_unique<TestDatabase>(kind(), GetParam());
        conn = database->connect();
    }

    // Subclasses override this to start from another database kind; SetUp calls it before
    // connecting.
    virtual TestDatabase::Kind kind() const { return TestDatabase::Kind::PrincipalEmpty; }

    std::unique_ptr<db::Query> query(const QString& sql, db::Connection* c = nullptr)
    {
        auto q = std::make_unique<db::Query>();
        q->setConnection(c ? c : conn.get());
        q->setSql(sql);
        return q;
    }

    // A single value read with a fresh query.
    db::Value scalar(const QString& sql, db::Connection* c = nullptr)
    {
        auto q = query(sql, c);
        q->open();
        // An empty result gives a default db::Value instead of reading field 0 of a row that does
        // not exist.
        return q->eof() ? db::Value() : q->field(0);
    }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<db::Connection> conn;
};

inline std::string modeName(const ::testing::TestParamInfo<TestDatabase::Mode>& info)
{
    return info.param == TestDatabase::Mode::Embedded ? "Embedded" : "Server";
}

#define GAVINET_BOTH_MODES(Suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(Modes, Suite,                                                                   \
                             ::testing::Values(testing_support::TestDatabase::Mode::Embedded,                \
                                               testing_support::TestDatabase::Mode::Server),                 \
                             testing_support::modeName)

} // namespace testing_support
