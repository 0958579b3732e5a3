// Costs of the data-access layer that every scan pays: a prepared indexed select by key and
// a one-row insert committed in its own transaction, embedded and over the loopback server.

#include "BenchDatabase.h"
#include "BenchTimer.h"

#include "db/Connection.h"
#include "db/DatabaseCreator.h"
#include "db/Query.h"

#include <QCoreApplication>

namespace {

// Builds a fresh database of the given mode and times 2000 open/close pairs of one prepared select
// and 500 one-row insert commits. It prints both medians under names carrying the suffix, e.g.
// select_by_key_embedded_us.
void measure(BenchDatabase::Mode mode, const char* suffix)
{
    BenchDatabase database(mode);
    db::Connection conn;
    conn.setParams(db::DatabaseCreator::connectionParams(database.location(), QStringLiteral("SYSDBA"), database.password()));

    db::Query select;
    select.setConnection(&conn);
    select.setSql(QStringList{QStringLiteral("select C.PROD_CX, C.TAM_CX from CODCXUNIT C"),
                              QStringLiteral("where CODIGO_CX=:COD")});
    // The key never changes, so every open repeats the same indexed lookup, whether or not box 123
    // exists.
    select.paramByName(QStringLiteral("COD")).setAsLargeInt(123);
    const double sel = medianMicros(2000, [&] {
        select.open();
        select.close();
    });

    db::Query insert;
    insert.setConnection(&conn);
    insert.setSql(QStringList{
        QStringLiteral("insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV, MARCA_MV,"),
        QStringLiteral(" FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV, USUARIO_MV, CODIGO_CXUNIT_MV)"),
        QStringLiteral("values (0, 'BENCH', current_timestamp, 'E', '1001', '01', '01', 1, '38', '**', 1, 1, 'BENCH', :CX)")});
    // The number is pre-incremented, so the first posted box is 900000001; the 20 warm-up runs
    // consume numbers too, for 520 rows in all.
    qint64 box = 900000000;
    const double ins = medianMicros(500, [&] {
        insert.paramByName(QStringLiteral("CX")).setAsLargeInt(++box);
        conn.startTransaction();
        insert.execSql();
        conn.commit();
    });
    report((std::string("select_by_key_") + suffix + "_us").c_str(), sel);
    report((std::string("insert_commit_") + suffix + "_us").c_str(), ins);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    measure(BenchDatabase::Mode::Embedded, "embedded");
    // The embedded figures are always printed first; the server pass runs only when
    // GAVINET_TEST_SERVER is set.
    if (BenchDatabase::serverAvailable())
        measure(BenchDatabase::Mode::Server, "server");
    else
        std::fprintf(stderr, "GAVINET_TEST_SERVER not set: server figures skipped\n");
    return 0;
}
