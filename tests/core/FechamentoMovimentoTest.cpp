/*
 * Checks how FechamentoMovimento::MovimentoFechado decides whether a posting for a branch and
 * sector falls in a closed period, and that TRotProc::FilialValida accepts only branches present
 * in FILIAL. Each test starts from an empty principal database. The fixture's helper fechar
 * inserts FECHA_MOVIMENTO rows directly, so a test builds the closing history one row at a time
 * and queries after each insert. The expectations show two things: the posting's calendar day, not
 * its time, is compared with the closing date, and for a branch and sector the row with the latest
 * entry time decides.
 */
#include "core/FechamentoMovimento.h"
#include "core/TRotProc.h"
#include "support/TestDatabase.h"

#include "db/Connection.h"

#include <gtest/gtest.h>

using testing_support::TestDatabase;

namespace {

class FechamentoMovimentoTest : public ::testing::Test
{
protected:
    // Members initialise in declaration order, so banco exists before conn is opened on it.
    TestDatabase banco{TestDatabase::Kind::PrincipalEmpty};
    std::unique_ptr<db::Connection> conn = banco.connect();

    // Adds one closing row: ate goes to DT_FECHAMENTO_FM and digitado, the entry time, to
    // DT_DIGITACAO_FM. Both are passed as text for the database to convert.
    void fechar(int filial, const QString& setor, const QString& ate, const QString& digitado)
    {
        db::Query q;
        q.setConnection(conn.get());
        q.setSql(QStringLiteral("insert into FECHA_MOVIMENTO (FILIAL_FM, SETOR_FM, DT_FECHAMENTO_FM, DT_DIGITACAO_FM)"
                                " values (:F, :S, :ATE, :DIG)"));
        q.paramByName(QStringLiteral("F")).setAsInteger(filial);
        q.paramByName(QStringLiteral("S")).setAsString(setor);
        q.paramByName(QStringLiteral("ATE")).setAsString(ate);
        q.paramByName(QStringLiteral("DIG")).setAsString(digitado);
        q.execSql();
    }
};

TEST_F(FechamentoMovimentoTest, TheDayOfThePostingDecides)
{
    FechamentoMovimento f(conn.get());
    const QDateTime posting(QDate(2026, 3, 10), QTime(15, 30));
    EXPECT_FALSE(f.MovimentoFechado(1, QStringLiteral("EP"), posting)) << "never closed";

    fechar(1, QStringLiteral("EP"), QStringLiteral("2026-03-09 23:59:59"), QStringLiteral("2026-03-10 08:00"));
    EXPECT_FALSE(f.MovimentoFechado(1, QStringLiteral("EP"), posting)) << "closed up to the day before";

    fechar(1, QStringLiteral("EP"), QStringLiteral("2026-03-10 00:00"), QStringLiteral("2026-03-10 09:00"));
    // A closing at midnight of the 10th still covers postings at 15:30 and 23:59 that day, so the
    // comparison is by day rather than by instant.
    EXPECT_TRUE(f.MovimentoFechado(1, QStringLiteral("EP"), posting)) << "closed on the day itself";
    EXPECT_TRUE(f.MovimentoFechado(1, QStringLiteral("EP"), QDateTime(QDate(2026, 3, 10), QTime(23, 59))));

    // Another branch, or another sector, changes nothing here.
    EXPECT_FALSE(f.MovimentoFechado(2, QStringLiteral("EP"), posting));
    EXPECT_FALSE(f.MovimentoFechado(1, QStringLiteral("MP"), posting));
}

TEST_F(FechamentoMovimentoTest, TheNewestEnteredClosingWinsEvenWithAnEarlierDate)
{
    FechamentoMovimento f(conn.get());
    const QDateTime posting(QDate(2026, 3, 10), QTime(10, 0));
    // Closes through the end of the year, entered on 1 March.
    fechar(1, QStringLiteral("EP"), QStringLiteral("2026-12-31"), QStringLiteral("2026-03-01 08:00"));
    EXPECT_TRUE(f.MovimentoFechado(1, QStringLiteral("EP"), posting));
    // Entered later, closing less: the days after it are open again.
    fechar(1, QStringLiteral("EP"), QStringLiteral("2026-03-05"), QStringLiteral("2026-03-02 08:00"));
    // The row entered on 2 March now decides, so the 10th is open again. The 5th, its closing
    // date, stays closed.
    EXPECT_FALSE(f.MovimentoFechado(1, QStringLiteral("EP"), posting));
    EXPECT_TRUE(f.MovimentoFechado(1, QStringLiteral("EP"), QDateTime(QDate(2026, 3, 5), QTime(18, 0))));
}

TEST_F(FechamentoMovimentoTest, ABranchIsValidWhenItExists)
{
    db::Query q;
    q.setConnection(conn.get());
    q.setSql(QStringLiteral("insert into FILIAL (COD_FI, NOME_FI) values (5, 'Cinco')"));
    q.execSql();
    TRotProc rot(nullptr, conn.get());
    // Branch 5 was just inserted. Neither 6 nor 0 is in FILIAL, so both are rejected.
    EXPECT_TRUE(rot.FilialValida(5));
    EXPECT_FALSE(rot.FilialValida(6));
    EXPECT_FALSE(rot.FilialValida(0));
}

} // namespace
