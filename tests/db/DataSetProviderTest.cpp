#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "db/DatabaseError.h"
#include "db/Savepoint.h"
#include "support/DbModeTest.h"

#include <QSignalSpy>
#include <functional>

using db::ClientDataSet;
using db::DatabaseError;
using db::DataSetProvider;
using db::Value;
using testing_support::DbModeTest;

namespace {

struct Wired
{
    db::Query query;
    DataSetProvider provider;
    ClientDataSet cds;

    Wired(db::Connection* conn, const QString& sql)
    {
        query.setConnection(conn);
        query.setSql(sql);
        provider.setDataSet(&query);
        cds.setProvider(&provider);
        cds.setObjectName(QStringLiteral("cdsTeste"));
    }

    void set(const char* field, const Value& v) { cds.fieldByName(QString::fromUtf8(field)).setValue(v); }
    void editRow(int recNo, const char* field, const Value& v)
    {
        cds.setRecNo(recNo);
        cds.edit();
        set(field, v);
        cds.post();
    }
};

// Branches 1 to 3 in SP, a lookup table naming the state, and tables of the tests' own: a
// family tree (self-joins) and a table without a key whose rows repeat.
// The report table read with its orderings nested, open.
struct RelatorioComOrdenacoes
{
    explicit RelatorioComOrdenacoes(db::Connection* c) : mestre(c, QStringLiteral("select CODIGO_RP, DESCRICAO_RP from REPORTS"))
    {
        qOrd.setConnection(c);
        qOrd.setSql(QStringLiteral("select * from REPORTS_ORDENACAO where COD_REPORTS_RO = :CODIGO_RP order by ID_RO"));
        dspOrd.setDataSet(&qOrd);
        mestre.cds.addNestedProvider(QStringLiteral("ORDENACOES"), &dspOrd);
        mestre.cds.open();
    }
    Wired mestre;
    db::Query qOrd;
    DataSetProvider dspOrd;
};

class DataSetProviderTest : public DbModeTest
{
protected:
    void SetUp() override
    {
        DbModeTest::SetUp();
        if (IsSkipped())
            return;
        for (int i = 1; i <= 3; ++i)
            exec(QStringLiteral("insert into FILIAL (COD_FI, NOME_FI, UF_FI) values (%1, 'Filial %1', 'SP')").arg(i));
        exec(QStringLiteral("insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('50', 'SP', 'Sao Paulo')"));
        exec(QStringLiteral("create table PESSOA (ID integer not null primary key, NOME varchar(30), PAI integer)"));
        exec(QStringLiteral("create table SEM_CHAVE (COD integer, NOME varchar(20))"));
        exec(QStringLiteral("insert into PESSOA values (1, 'Ana', null)"));
        exec(QStringLiteral("insert into PESSOA values (2, 'Bia', 1)"));
        exec(QStringLiteral("insert into PESSOA values (3, 'Caio', 1)"));
    }

    void exec(const QString& sql) { query(sql)->execSql(); }
    // Report 1 with the orderings 10 (ANA) and 11 (BIA).
    void relatorioComDuasOrdenacoes()
    {
        exec(QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP) values (1, 'Etiqueta')"));
        exec(QStringLiteral("insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO) values (10, 1, 'ANA')"));
        exec(QStringLiteral("insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO) values (11, 1, 'BIA')"));
    }
    int count(const QString& sql) { return scalar(QStringLiteral("select count(*) from ") + sql).asInteger(); }
    QString text(const QString& sql) { return scalar(sql).asString(); }
};

struct CasoVariasLinhas
{
    int maxErrors;
    bool callerTransaction;
};

// An update whose where clause matches several rows is undone, whatever maxErrors allows;
// the rest of the batch follows maxErrors, and the failed change stays in the log.
TEST_P(DataSetProviderTest, AnUpdateReachingSeveralRowsIsUndoneAndStaysInTheLog)
{
    const CasoVariasLinhas casos[] = {{0, false}, {0, true}, {-1, false}, {-1, true}, {1, false}, {1, true}};
    for (const CasoVariasLinhas& c : casos) {
        SCOPED_TRACE(testing::Message() << "maxErrors " << c.maxErrors << (c.callerTransaction ? ", caller's transaction" : ""));
        exec(QStringLiteral("delete from SEM_CHAVE"));
        for (int i = 0; i < 3; ++i)
            exec(QStringLiteral("insert into SEM_CHAVE values (1, 'x')"));
        exec(QStringLiteral("insert into SEM_CHAVE values (2, 'y')"));
        Wired w(conn.get(), QStringLiteral("select * from SEM_CHAVE order by COD"));
        w.cds.open();
        w.editRow(1, "NOME", QStringLiteral("z"));
        w.editRow(4, "NOME", QStringLiteral("w"));
        if (c.callerTransaction)
            conn->startTransaction();
        bool threw = false;
        QStringList erros;
        try {
            EXPECT_EQ(w.cds.applyUpdates(c.maxErrors, &erros), 1);
        } catch (const DatabaseError& e) {
            threw = true;
            EXPECT_TRUE(e.message().contains(QStringLiteral("3 registros"))) << e.message().toStdString();
        }
        if (c.callerTransaction)
            conn->commit();
        EXPECT_EQ(threw, c.maxErrors == 0);
        ASSERT_EQ(erros.size(), 1);
        EXPECT_EQ(count(QStringLiteral("SEM_CHAVE where NOME = 'z'")), 0);
        EXPECT_EQ(count(QStringLiteral("SEM_CHAVE where COD = 1 and NOME = 'x'")), 3);
        EXPECT_EQ(count(QStringLiteral("SEM_CHAVE where COD = 2 and NOME = 'w'")), c.maxErrors == 0 ? 0 : 1);
        EXPECT_EQ(w.cds.changeCount(), c.maxErrors == 0 ? 2 : 1);

        // Tried again, it changes nothing again.
        EXPECT_EQ(w.cds.applyUpdates(-1), 1);
        EXPECT_EQ(count(QStringLiteral("SEM_CHAVE where NOME = 'z'")), 0);
    }
}

// The table written is the one the statement lists, decided from the server's description
// of each column, not from how many columns a joined lookup brings or from what the text
// holds (literals, comments, EXTRACT and subqueries with FROM).
TEST_P(DataSetProviderTest, EditsAndInsertsGoToTheListedTableWhateverTheLookupsBring)
{
    const QStringList statements = {
        QStringLiteral("select F.COD_FI, F.NOME_FI, T.NUM_TA, T.DESC_TA, T.DESC_TA as DESCRICAO2\n"
                       "from FILIAL F left join TABELA T on T.NUM_TA = '50' and T.COD_TA = F.UF_FI\n"
                       "order by F.COD_FI"),
        QStringLiteral("select 'from TABELA' as TXT, /* from TABELA T */ F.*,\n"
                       "       extract(year from current_date) as ANO,\n"
                       "       (select first 1 T.DESC_TA from TABELA T where T.COD_TA = F.UF_FI) as DESCR,\n"
                       "       (select first 1 T.NUM_TA from TABELA T) as NUM\n"
                       "from FILIAL F -- from TABELA\n"
                       "order by F.COD_FI"),
        QStringLiteral("select T.DESC_TA, T.NUM_TA, T.DESC_TA as D2, F.NOME_FI, F.COD_FI\n"
                       "from TABELA T right join FILIAL F on F.UF_FI = T.COD_TA\n"
                       "order by F.COD_FI"),
    };
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        exec(QStringLiteral("delete from FILIAL where COD_FI = 9"));
        exec(QStringLiteral("update FILIAL set NOME_FI = 'Filial 1' where COD_FI = 1"));
        Wired w(conn.get(), sql);
        w.cds.open();
        EXPECT_EQ(w.provider.tableName(), QStringLiteral("FILIAL"));
        w.editRow(1, "NOME_FI", QStringLiteral("Matriz"));
        w.cds.append();
        w.set("COD_FI", 9);
        w.set("NOME_FI", QStringLiteral("Nova"));
        w.cds.post();
        EXPECT_EQ(w.cds.applyUpdates(0), 0);
        EXPECT_EQ(count(QStringLiteral("FILIAL where COD_FI = 1 and NOME_FI = 'Matriz'")), 1);
        EXPECT_EQ(count(QStringLiteral("FILIAL where COD_FI = 9 and NOME_FI = 'Nova'")), 1);
        EXPECT_EQ(count(QStringLiteral("TABELA")), 1);
        EXPECT_EQ(text(QStringLiteral("select DESC_TA from TABELA")), QStringLiteral("Sao Paulo"));
    }
}

// In a self-join each side is a table of its own: A's columns are written to A's row,
// never matched or filled with B's.
TEST_P(DataSetProviderTest, ASelfJoinWritesOnlyTheListedSide)
{
    Wired w(conn.get(), QStringLiteral("select A.ID, A.NOME, A.PAI, B.NOME as NOME_PAI\n"
                                       "from PESSOA A left join PESSOA B on B.ID = A.PAI order by A.ID"));
    w.cds.open();
    EXPECT_EQ(w.provider.tableName(), QStringLiteral("PESSOA"));
    w.editRow(2, "NOME", QStringLiteral("Beatriz"));
    EXPECT_EQ(w.cds.applyUpdates(0), 0);
    EXPECT_EQ(text(QStringLiteral("select NOME from PESSOA where ID = 2")), QStringLiteral("Beatriz"));
    EXPECT_EQ(text(QStringLiteral("select NOME from PESSOA where ID = 1")), QStringLiteral("Ana"));

    // The parent's name is B's column: an edit of it alone cannot be written, and A's row
    // does not take it.
    w.editRow(3, "NOME_PAI", QStringLiteral("Outra"));
    try {
        w.cds.applyUpdates(0);
        FAIL() << "B's column was written";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOME_PAI"))) << e.message().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("PESSOA where NOME = 'Outra'")), 0);
}

// Both sides whole: nothing tells which to write, so the error names the fields of each;
// key fields decide it.
TEST_P(DataSetProviderTest, ASelfJoinReadingBothSidesWholeNeedsKeyFields)
{
    Wired w(conn.get(), QStringLiteral("select A.*, B.* from PESSOA A join PESSOA B on B.ID = A.PAI order by A.ID"));
    w.cds.open();
    w.editRow(2, "NOME", QStringLiteral("Carla"));
    try {
        w.cds.applyUpdates(0);
        FAIL() << "applied to a table picked by chance";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PESSOA A (ID, NOME, PAI)")) &&
                    e.message().contains(QStringLiteral("PESSOA B (ID, NOME, PAI)")))
            << e.message().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("PESSOA where NOME = 'Carla'")), 0);

    w.cds.fieldDef(0).inKey = true;
    EXPECT_EQ(w.cds.applyUpdates(0), 0);
    EXPECT_EQ(text(QStringLiteral("select NOME from PESSOA where ID = 3")), QStringLiteral("Carla"));
    EXPECT_EQ(text(QStringLiteral("select NOME from PESSOA where ID = 1")), QStringLiteral("Ana"));
}

struct CasoOrdem
{
    const char* nome;
    std::function<void(Wired&)> editar;
    QStringList esperado; // FILIAL as "COD NOME", by code
};

// The log is applied in the order the user made the changes, edits of the same row
// included, so a row can take the key of one deleted or renumbered before it.
TEST_P(DataSetProviderTest, TheLogIsAppliedInTheUsersOrder)
{
    const QList<CasoOrdem> casos = {
        {"edited, another deleted, then given the deleted one's key",
         [](Wired& w) {
             w.editRow(1, "NOME_FI", QStringLiteral("Um"));
             w.cds.setRecNo(2);
             w.cds.deleteRecord();
             w.editRow(1, "COD_FI", 2);
         },
         {"2 Um", "3 Filial 3"}},
        {"renumbered out of the way, its key taken, then renamed",
         [](Wired& w) {
             w.editRow(1, "COD_FI", 10);
             w.editRow(1, "COD_FI", 1); // Filial 2 (now first) takes key 1
             w.cds.last();
             w.cds.edit();
             w.set("NOME_FI", QStringLiteral("Dez"));
             w.cds.post();
         },
         {"1 Filial 2", "3 Filial 3", "10 Dez"}},
        {"edited and then deleted",
         [](Wired& w) {
             w.editRow(3, "COD_FI", 30);
             w.editRow(1, "COD_FI", 3);
             w.cds.last();
             w.cds.deleteRecord();
         },
         {"2 Filial 2", "3 Filial 1"}},
    };
    for (const CasoOrdem& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("delete from FILIAL"));
        for (int i = 1; i <= 3; ++i)
            exec(QStringLiteral("insert into FILIAL (COD_FI, NOME_FI) values (%1, 'Filial %1')").arg(i));
        Wired w(conn.get(), QStringLiteral("select COD_FI, NOME_FI from FILIAL order by COD_FI"));
        w.cds.open();
        w.cds.setIndexFieldNames(QStringLiteral("COD_FI"));
        c.editar(w);
        EXPECT_EQ(w.cds.applyUpdates(0), 0);
        EXPECT_EQ(w.cds.changeCount(), 0);
        auto q = query(QStringLiteral("select COD_FI, NOME_FI from FILIAL order by COD_FI"));
        QStringList rows;
        for (q->open(); !q->eof(); q->next())
            rows << q->field(0).asString() + QLatin1Char(' ') + q->field(1).asString();
        EXPECT_EQ(rows, c.esperado);
    }
}

// Names that need quotes (mixed case, reserved words) are quoted; a new row with nothing
// set is refused, naming the table.
TEST_P(DataSetProviderTest, QuotedNamesAndAnEmptyInsert)
{
    exec(QStringLiteral("create table \"Mistura\" (ID integer not null primary key, \"Nome\" varchar(20), \"VALUE\" integer)"));
    exec(QStringLiteral("insert into \"Mistura\" values (1, 'um', 10)"));
    Wired w(conn.get(), QStringLiteral("select * from \"Mistura\""));
    w.cds.open();
    w.cds.edit();
    w.set("Nome", QStringLiteral("UM"));
    w.set("VALUE", 11);
    w.cds.post();
    w.cds.append();
    w.set("ID", 2);
    w.set("Nome", QStringLiteral("dois"));
    w.cds.post();
    EXPECT_EQ(w.cds.applyUpdates(0), 0);
    EXPECT_EQ(count(QStringLiteral("\"Mistura\" where \"Nome\" = 'UM' and \"VALUE\" = 11")), 1);
    EXPECT_EQ(count(QStringLiteral("\"Mistura\" where ID = 2")), 1);
    w.cds.first();
    w.cds.deleteRecord();
    EXPECT_EQ(w.cds.applyUpdates(0), 0);
    EXPECT_EQ(count(QStringLiteral("\"Mistura\"")), 1);

    Wired f(conn.get(), QStringLiteral("select * from FILIAL"));
    f.cds.open();
    f.cds.append();
    f.cds.post();
    try {
        f.cds.applyUpdates(0);
        FAIL() << "an empty row was inserted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("FILIAL")) &&
                    e.message().contains(QStringLiteral("nenhum campo preenchido")))
            << e.message().toStdString();
    }
    EXPECT_EQ(f.cds.changeCount(), 1);
}

// A provider failing after the nested rows' deletions went through takes them back with
// it: in the caller's transaction nothing of the apply stays, and the whole log does.
TEST_P(DataSetProviderTest, AFailingRowTakesItsNestedDeletionsBackAndTheyStayInTheLog)
{
    relatorioComDuasOrdenacoes();
    RelatorioComOrdenacoes relatorio(conn.get());
    Wired& mestre = relatorio.mestre;
    mestre.cds.deleteRecord();
    ASSERT_EQ(mestre.cds.changeCount(), 3);
    // Another station changes the report meanwhile: its deletion finds no row.
    auto other = database->connect();
    query(QStringLiteral("update REPORTS set DESCRICAO_RP = 'Outra' where CODIGO_RP = 1"), other.get())->execSql();

    conn->startTransaction();
    EXPECT_THROW(mestre.cds.applyUpdates(0), DatabaseError);
    EXPECT_EQ(count(QStringLiteral("REPORTS_ORDENACAO where COD_REPORTS_RO = 1")), 2) << "inside the transaction";
    conn->rollback();
    EXPECT_EQ(count(QStringLiteral("REPORTS_ORDENACAO where COD_REPORTS_RO = 1")), 2);
    EXPECT_EQ(mestre.cds.changeCount(), 3);

    // Once the report is as read again, the same log goes through whole.
    query(QStringLiteral("update REPORTS set DESCRICAO_RP = 'Etiqueta' where CODIGO_RP = 1"), other.get())->execSql();
    conn->startTransaction();
    EXPECT_EQ(mestre.cds.applyUpdates(0), 0);
    conn->commit();
    EXPECT_EQ(count(QStringLiteral("REPORTS_ORDENACAO")), 0);
    EXPECT_EQ(count(QStringLiteral("REPORTS")), 0);
}

// A connection lost during an apply releases its transaction: the savepoint taken in it must
// neither reconnect nor run on the released handle (the sanitizer build catches the latter).
TEST_P(DataSetProviderTest, ASavepointOutlivingItsConnectionTouchesNothing)
{
    conn->startTransaction();
    {
        db::Savepoint sp(*conn, conn->explicitTransaction());
        conn->close(); // the transaction goes with the attachment, as when the link is lost
        EXPECT_NO_THROW(sp.rollback());
        EXPECT_THROW(sp.mark(), DatabaseError);
    }
    EXPECT_FALSE(conn->connected());
}

// A nested row edited and then deleted: its edit goes to the server before its deletion,
// which looks for the values the edit left, even though nested deletions go in a pass of
// their own before the other nested changes.
TEST_P(DataSetProviderTest, ANestedRowEditedThenDeletedGoesAway)
{
    relatorioComDuasOrdenacoes();
    RelatorioComOrdenacoes relatorio(conn.get());
    Wired& mestre = relatorio.mestre;
    ClientDataSet* ordenacoes = mestre.cds.nestedDataSet(QStringLiteral("ORDENACOES"));
    ordenacoes->first();
    ordenacoes->edit();
    ordenacoes->fieldByName(QStringLiteral("FRX_USER_NAME_RO")).setValue(Value(QStringLiteral("CAIO")));
    ordenacoes->post();
    ordenacoes->deleteRecord();

    EXPECT_EQ(mestre.cds.applyUpdates(0), 0);
    EXPECT_EQ(mestre.cds.changeCount(), 0);
    EXPECT_EQ(count(QStringLiteral("REPORTS_ORDENACAO where ID_RO = 10")), 0);
    EXPECT_EQ(count(QStringLiteral("REPORTS_ORDENACAO where ID_RO = 11")), 1);
}

// refresh() never drops what is being typed: it posts it, as navigation does, and then
// refuses while the log holds it.
TEST_P(DataSetProviderTest, RefreshPostsAPendingEditOrInsertAndNeverDropsIt)
{
    Wired w(conn.get(), QStringLiteral("select COD_FI, NOME_FI from FILIAL order by COD_FI"));
    w.cds.open();
    QSignalSpy estados(&w.cds, &ClientDataSet::stateChanged);
    w.cds.edit();
    w.set("NOME_FI", QStringLiteral("Xavier"));
    EXPECT_THROW(w.cds.refresh(), DatabaseError);
    EXPECT_EQ(w.cds.state(), ClientDataSet::State::Browse);
    EXPECT_EQ(estados.count(), 2); // edit, then the post
    EXPECT_EQ(w.cds.changeCount(), 1);
    EXPECT_EQ(w.cds.fieldByName(QStringLiteral("NOME_FI")).asString(), QStringLiteral("Xavier"));

    w.cds.applyUpdates(0);
    w.cds.append();
    w.set("COD_FI", 9);
    EXPECT_THROW(w.cds.refresh(), DatabaseError);
    EXPECT_EQ(w.cds.changeCount(), 1);
    w.cds.applyUpdates(0);
    EXPECT_EQ(count(QStringLiteral("FILIAL where COD_FI = 9")), 1);
    EXPECT_EQ(count(QStringLiteral("FILIAL where NOME_FI = 'Xavier'")), 1);

    // With nothing pending it reads the rows again.
    estados.clear();
    exec(QStringLiteral("update FILIAL set NOME_FI = 'Lido' where COD_FI = 2"));
    w.cds.refresh();
    EXPECT_EQ(w.cds.state(), ClientDataSet::State::Browse);
    EXPECT_TRUE(w.cds.locate(QStringLiteral("NOME_FI"), {Value(QStringLiteral("Lido"))}));
}

// Text keeps its accents in VARCHAR and BLOB columns, written and read on a Windows-1252
// connection (the suite's) and on one that asks for UTF-8.
TEST_P(DataSetProviderTest, TextKeepsItsAccentsOnEveryConnection)
{
    exec(QStringLiteral("create table TEXTO (ID integer not null primary key, NOME varchar(20), OBS blob sub_type text)"));
    db::Connection utf8;
    utf8.setParams(database->params() << QStringLiteral("ServerCharSet=UTF8"));
    const QString texto = QStringLiteral("ação Ênfase ü");
    int id = 0;
    for (db::Connection* escrita : {conn.get(), &utf8}) {
        ++id;
        SCOPED_TRACE(id);
        {
            Wired w(escrita, QStringLiteral("select * from TEXTO"));
            w.cds.open();
            w.cds.append();
            w.set("ID", id);
            w.set("NOME", texto);
            w.set("OBS", texto);
            w.cds.post();
            w.cds.applyUpdates(0);
        }
        for (db::Connection* leitura : {conn.get(), &utf8}) {
            auto q = query(QStringLiteral("select NOME, OBS from TEXTO where ID = %1").arg(id), leitura);
            q->open();
            ASSERT_FALSE(q->eof());
            EXPECT_EQ(q->field(0).asString(), texto);
            EXPECT_EQ(q->field(1).asString(), texto);
        }
    }
}

GAVINET_BOTH_MODES(DataSetProviderTest);

} // namespace
