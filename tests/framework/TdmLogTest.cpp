/*
 * Checks TdmLog on a principal test database: the server time it reports, and one GravarLog entry
 * whose texts are cut to the widths the log procedure takes.
 */
#include "framework/TdmLog.h"
#include "AuditoriaTestSupport.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using testing_support::TestDatabase;

TEST(TdmLog, WritesOneEntryWithTheServerTimeAndTextsCutToTheProcedure)
{
    TestDatabase tdb(TestDatabase::Kind::Principal);
    auto conn = tdb.connect();
    // The 23-character operator name is longer than the log keeps.
    TdmLog dm(nullptr, QStringLiteral("OPERADOR_DA_EXPEDICAO_2"), conn.get());

    // Allows a minute either side of the local clock, since the value comes from the server.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-60);
    const QDateTime servidor = dm.DataHoraServidor();
    EXPECT_TRUE(servidor > antes && servidor < antes.addSecs(120)) << servidor.toString().toStdString();

    const QString grupo = QStringLiteral("G").repeated(40);
    // PARAM names run to 40 characters; the log keeps what fits.
    const QString nome = QStringLiteral("PARAMETRO_COM_NOME_DE_QUARENTA_CARACTERE");
    dm.GravarLog(grupo, QStringLiteral("PARAM"), nome, QStringLiteral("x").repeated(120),
                 QStringLiteral("novo"));

    // The texts are cut from the right: the group and parameter name from 40 to 30 characters, the
    // operator to 20 ("OPERADOR_DA_EXPEDICA") and the 120-character text to 100.
    const std::vector<std::string> esperado{(QStringLiteral("G").repeated(30) +
                                             QStringLiteral(" ; PARAM ; ") + nome.left(30) +
                                             QStringLiteral(" ; OPERADOR_DA_EXPEDICA ; ") +
                                             QStringLiteral("x").repeated(100) + QStringLiteral(" ; novo"))
                                                .toStdString()};
    EXPECT_EQ(auditoria_teste::linhasLog(conn.get()), esperado);
    // Truncar returns a string shorter than the limit unchanged.
    EXPECT_EQ(TdmLog::Truncar(QStringLiteral("abc"), 5), QStringLiteral("abc"));
}
