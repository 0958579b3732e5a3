/*
 * Checks that SqlParameterParser::parse replaces each :NAME parameter with a positional ? and
 * records one upper-cased name per occurrence, in order. Colons inside quoted literals,
 * double-quoted names, line and block comments, a time literal, a :: pair or an unterminated
 * literal are left as they are and add no position.
 */
#include "db/SqlParameterParser.h"

#include <gtest/gtest.h>

using db::SqlParameterParser;

namespace {

// One case: the input SQL, the text expected with ? marks, and the upper-cased name expected for
// each ?, in order.
struct Case
{
    const char* sql;
    const char* positional;
    QStringList positions;
};

class SqlParameterParserCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(SqlParameterParserCases, ReplacesOnlyRealParameters)
{
    const Case& c = GetParam();
    const auto r = SqlParameterParser::parse(QString::fromUtf8(c.sql));
    EXPECT_EQ(r.sql, QString::fromUtf8(c.positional));
    // positions has one entry per occurrence, so :Cod, :cod and :COD give three COD entries.
    EXPECT_EQ(r.positions, c.positions);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SqlParameterParserCases,
    ::testing::Values(
        Case{"select * from T where A=:COD", "select * from T where A=?", {"COD"}},
        Case{"where a = :Cod and b = :cod or c = :COD", "where a = ? and b = ? or c = ?", {"COD", "COD", "COD"}},
        Case{"where x = ':NAO' and y = :SIM", "where x = ':NAO' and y = ?", {"SIM"}},
        Case{"where x = 'it''s :NAO' and y = :SIM", "where x = 'it''s :NAO' and y = ?", {"SIM"}},
        Case{"select \"A:B\" from T where c = :P", "select \"A:B\" from T where c = ?", {"P"}},
        Case{"select 1 -- :NAO\nfrom T where a = :A", "select 1 -- :NAO\nfrom T where a = ?", {"A"}},
        Case{"select /* :NAO */ 1 from T where a=:A_1", "select /* :NAO */ 1 from T where a=?", {"A_1"}},
        Case{"select cast('12:30' as time) from rdb$database", "select cast('12:30' as time) from rdb$database", {}},
        Case{"select a::b from t", "select a::b from t", {}},
        Case{"where a = 'unterminated :X", "where a = 'unterminated :X", {}}));

TEST(SqlParameterParser, DistinctNamesKeepTheirFirstSpelling)
{
    // names holds each distinct name once, compared without regard to case, in the spelling of its
    // first occurrence: Filial and FILIAL collapse to Filial, and Prod follows.
    const auto r = SqlParameterParser::parse(QStringLiteral("a=:Filial and b=:FILIAL and c=:Prod"));
    EXPECT_EQ(r.names, (QStringList{QStringLiteral("Filial"), QStringLiteral("Prod")}));
}

} // namespace
