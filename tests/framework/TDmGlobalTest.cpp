/*
 * Tests TDmGlobal's change log. The fixture points the system at a test database, creates the
 * module before the connections exist, and reads log rows back as "key ; table ; field ; user ;
 * old ; new" strings. GravarLogAlteracoes receives data sets with pending inserts, edits and
 * deletes, and the tests check each row's text, the formats used by certain tables, how long
 * values are cut, how CamposChave picks key fields, the error raised for a missing key field, and
 * that log rows belong to the caller's transaction. Other tests check a module created without
 * settings and the RegistroChaves table.
 */
#include "framework/TDmGlobal.h"
#include "AuditoriaTestSupport.h"
#include "core/SistemaTestFixture.h"
#include "framework/RegistroChaves.h"
#include "support/TestDatabase.h"

#include "core/ESistemaError.h"
#include "db/DataSetProvider.h"
#include "db/DatabaseError.h"
#include "db/TWQClientDataSet.h"

using auditoria_teste::campo;
using auditoria_teste::dataSet;
using db::FieldType;
using db::Value;
using testing_support::TestDatabase;

namespace {

class DmGlobalTest : public SistemaTestFixture
{
protected:
    void SetUp() override
    {
        SistemaTestFixture::SetUp();
        // The database path comes from the test database, so the connections opened below reach
        // it.
        writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=%1\n").arg(m_db.location()));
        // This user name appears in the fourth column of every expected row.
        Sistema()->setUsuarioLogado(QStringLiteral("MARIA"));
        // Created before the connections exist, as at start-up.
        m_dm = std::make_unique<TDmGlobal>();
        Sistema()->CriarConexoes();
        Sistema()->ConfigurarConexoes();
    }

    void TearDown() override
    {
        // The module is destroyed before the base fixture tears down the system it uses.
        m_dm.reset();
        SistemaTestFixture::TearDown();
    }

    std::vector<std::string> log() const { return auditoria_teste::linhasLog(Sistema()->connPrincipal()); }

    // Declared before m_dm, so the database outlives the module during destruction.
    TestDatabase m_db{TestDatabase::Kind::Principal};
    std::unique_ptr<TDmGlobal> m_dm;
};

TEST_F(DmGlobalTest, LogsInsertsDeletesAndChangedFieldsOfATableDataSet)
{
    ASSERT_TRUE(m_dm->ErroCriacao().isEmpty());
    db::Query sql;
    sql.setConnection(Sistema()->connPrincipal());
    sql.setSql(QStringLiteral("select * from TABELA where NUM_TA = '70' order by COD_TA"));
    db::DataSetProvider dsp;
    dsp.setDataSet(&sql);
    db::ClientDataSet cds;
    cds.setProvider(&dsp);
    cds.open();

    // Keys join the key fields with '|', so row 01 of table 70 logs as "70|01".
    ASSERT_TRUE(cds.locate(QStringLiteral("COD_TA"), {Value("01")}));
    cds.edit();
    cds.fieldByName(QStringLiteral("DESC_TA")).setAsString(QStringLiteral("PASSO FIRME NOVO"));
    cds.post();
    // Changed and changed back in a later edit: nothing to log for this row.
    ASSERT_TRUE(cds.locate(QStringLiteral("COD_TA"), {Value("03")}));
    cds.edit();
    cds.fieldByName(QStringLiteral("DESC_TA")).setAsString(QStringLiteral("OUTRA"));
    cds.post();
    cds.edit();
    cds.fieldByName(QStringLiteral("DESC_TA")).setAsString(QStringLiteral("TERRA BRASIL"));
    cds.post();
    // Inserted and deleted rows put INSERIDO or EXCLUIDO in the field, old and new columns, as the
    // expected rows show.
    cds.append();
    cds.fieldByName(QStringLiteral("NUM_TA")).setAsString(QStringLiteral("70"));
    cds.fieldByName(QStringLiteral("COD_TA")).setAsString(QStringLiteral("09"));
    cds.fieldByName(QStringLiteral("DESC_TA")).setAsString(QStringLiteral("NOVA MARCA"));
    cds.post();
    ASSERT_TRUE(cds.locate(QStringLiteral("COD_TA"), {Value("05")}));
    cds.deleteRecord();

    m_dm->GravarLogAlteracoes(QStringLiteral("TABELA"), cds);

    const std::vector<std::string> esperado{
        "70|01 ; TABELA ; DESC_TA ; MARIA ; PASSO FIRME ; PASSO FIRME NOVO",
        "70|09 ; TABELA ; INSERIDO ; MARIA ; INSERIDO ; INSERIDO",
        "70|05 ; TABELA ; EXCLUIDO ; MARIA ; EXCLUIDO ; EXCLUIDO",
    };
    EXPECT_EQ(log(), esperado);

    // The changes are still the caller's to apply.
    EXPECT_EQ(cds.changeCount(), 4);
    cds.applyUpdates(0);
    db::Query q;
    q.setConnection(Sistema()->connPrincipal());
    // After the changes are applied, no log row is left without DATA_LA.
    q.setSql(QStringLiteral("select count(*) N from LOG_ALTERACOES where DATA_LA is null"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0);
}

TEST_F(DmGlobalTest, ReportDataSetsReadTheReportStoreOnTheMainConnection)
{
    db::Query sql;
    sql.setConnection(Sistema()->connPrincipal());
    sql.setSql(QStringLiteral("insert into REPORTS (CODIGO_RP, NOMEARQUIVO_RP, FORMULARIO_RP) values (7, 'Etiqueta.fr3', 'TfrmCaixa')"));
    sql.execSql();
    sql.setSql(QStringLiteral("insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO) values (1, 7, 'Produto')"));
    sql.execSql();

    db::TWQClientDataSet* rel = m_dm->cdsRelatorio();
    EXPECT_EQ(rel->SQLConnection(), Sistema()->connPrincipal());
    // The stored values differ in case from these parameters, yet one row is found, so the lookup
    // ignores case.
    rel->params()[QStringLiteral("arquivo")].setAsString(QStringLiteral("ETIQUETA.FR3"));
    rel->params()[QStringLiteral("formulario")].setAsString(QStringLiteral("tfrmcaixa"));
    rel->open();
    ASSERT_EQ(rel->recordCount(), 1);
    db::TWQClientDataSet* ord = m_dm->cdsRelatorioOrdenacoes();
    // The ordering query is filtered by the report code read from the first data set (7).
    ord->params()[QStringLiteral("REPORT")].setAsInteger(rel->fieldByName(QStringLiteral("CODIGO_RP")).asInteger());
    ord->open();
    ASSERT_EQ(ord->recordCount(), 1);
    EXPECT_EQ(ord->fieldByName(QStringLiteral("FRX_USER_NAME_RO")).asString(), QStringLiteral("Produto"));
}

TEST_F(DmGlobalTest, SpecialTablesLogTheirOwnTexts)
{
    using L = std::vector<std::vector<Value>>;
    // Accounting entries: a summary text for whole rows, the entry code alone as the key
    // of a changed field.
    auto lancto =
        dataSet({campo("CODLANCTO_LA", FieldType::Integer), campo("DOCTO_LA", FieldType::String, 10),
                 campo("FILIAL_LA", FieldType::Integer), campo("CONTA_LA", FieldType::String, 10),
                 campo("DEBCRED_LA", FieldType::String, 1), campo("DATA_LA", FieldType::Date),
                 campo("VALOR_LA", FieldType::Decimal), campo("HIST_LA", FieldType::String, 40)},
                L{{10, "NF1", 1, "1.1", "D", QDate(2024, 3, 5), db::Decimal{123450, 2}, "x"},
                  {12, "NF2", 1, "1.2", "C", QDate(2024, 3, 5), db::Decimal{100, 2}, "a"}});
    // With scale 2, Decimal{123450, 2} is 1234.50 and logs as "1.234,50".
    lancto->fieldDef(6).scale = 2;
    lancto->first();
    lancto->deleteRecord();
    // After the delete, first() lands on row 12, so the edit and its key "12" belong to that row.
    lancto->first();
    lancto->edit();
    lancto->fieldByName(QStringLiteral("HIST_LA")).setAsString(QStringLiteral("b"));
    lancto->post();
    lancto->append();
    for (const auto& [nome, valor] :
         std::vector<std::pair<const char*, Value>>{{"CODLANCTO_LA", 11},
                                                    {"DOCTO_LA", "NF3"},
                                                    {"FILIAL_LA", 2},
                                                    {"CONTA_LA", "2.1"},
                                                    {"DEBCRED_LA", "D"},
                                                    {"DATA_LA", QDate(2024, 3, 6)},
                                                    {"VALOR_LA", 0.5}})
        lancto->fieldByName(QString::fromLatin1(nome)).setValue(valor);
    lancto->post();
    // Whole Lancto rows log the key fields and a date-and-value summary, while a changed field
    // logs only CODLANCTO_LA as its key.
    m_dm->GravarLogAlteracoes(QStringLiteral("Lancto"), *lancto);

    auto embalagem =
        dataSet({campo("PEDIDO_IT", FieldType::Integer), campo("ITEM_IT", FieldType::Integer),
                 campo("ORDEM_IT", FieldType::Integer), campo("NUMERACAO_IT", FieldType::String, 5),
                 campo("QTPARES_IT", FieldType::Integer)},
                L{{5001, 1, 1, "39", 12}});
    embalagem->deleteRecord();
    embalagem->append();
    for (const auto& [nome, valor] : std::vector<std::pair<const char*, Value>>{
             {"PEDIDO_IT", 5001}, {"ITEM_IT", 1}, {"ORDEM_IT", 2}, {"NUMERACAO_IT", "40"}, {"QTPARES_IT", 6}})
        embalagem->fieldByName(QString::fromLatin1(nome)).setValue(valor);
    embalagem->post();
    // For this table the old and new columns hold NUMERACAO_IT and QTPARES_IT, and the key is
    // order, item and sequence.
    m_dm->GravarLogAlteracoes(QStringLiteral("ITENSPV_EMBALAGEM"), *embalagem);

    // Cut-ticket sector moves: a deletion names the move; an insertion is not logged.
    auto ficha =
        dataSet({campo("ID_FICHA_CORTE_FS", FieldType::Integer), campo("SETOR_FS", FieldType::Integer),
                 campo("FUNCIONARIO_FS", FieldType::Integer), campo("DATA_SAIDA_FS", FieldType::DateTime)},
                L{{7, 3, 45, QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15))}, {8, 4, 46, Value()}},
                QStringLiteral("ID_FICHA_CORTE_FS"));
    ficha->first();
    ficha->deleteRecord();
    ficha->first();
    ficha->edit();
    ficha->fieldByName(QStringLiteral("SETOR_FS")).setAsInteger(5);
    ficha->post();
    ficha->append();
    ficha->fieldByName(QStringLiteral("ID_FICHA_CORTE_FS")).setAsInteger(9);
    ficha->post();
    // The deletion's old column lists all four fields, with the date and time cut to minutes; the
    // insertion of 9 writes no row.
    m_dm->GravarLogAlteracoes(QStringLiteral("FICHA_CORTE_ATU_SETOR"), *ficha);

    const std::vector<std::string> esperado{
        "10|NF1|1|1.1|D ; Lancto ; EXCLUIDO ; MARIA ; Data: 05/03/2024 - Valor: 1.234,50 ; ",
        "12 ; Lancto ; HIST_LA ; MARIA ; a ; b",
        "11|NF3|2|2.1|D ; Lancto ; INSERIDO ; MARIA ; Data: 06/03/2024 - Valor: 0,50 ; ",
        "5001|1|1 ; ITENSPV_EMBALAGEM ; EXCLUIDO ; MARIA ; 39 ; 12",
        "5001|1|2 ; ITENSPV_EMBALAGEM ; INSERIDO ; MARIA ; 40 ; 6",
        "7 ; FICHA_CORTE_ATU_SETOR ; EXCLUIDO ; MARIA ; 7|3|45|05/03/2024 14:30 ; ",
        "8 ; FICHA_CORTE_ATU_SETOR ; SETOR_FS ; MARIA ; 4 ; 5",
    };
    EXPECT_EQ(log(), esperado);
}

// Worked cuts: key to 30 characters, table to 25, field to 30, user to 20 (USUARIO_COM_NOME_MUI),
// and the new value to 100, which is 95 a's followed by BCDEF.
TEST_F(DmGlobalTest, LongValuesKeysAndNamesAreCutToTheProcedureLengths)
{
    Sistema()->setUsuarioLogado(QStringLiteral("USUARIO_COM_NOME_MUITO_LONGO"));
    const QString chaveLonga = QStringLiteral("K").repeated(40);
    const QString valorLongo = QStringLiteral("a").repeated(95) + QStringLiteral("BCDEFGHIJ");
    const QString campoLongo = QStringLiteral("CAMPO_COM_UM_NOME_BEM_COMPRIDO_X");
    auto cds = dataSet(
        {campo("ID", FieldType::String, 50), campo(campoLongo.toLatin1().constData(), FieldType::Memo)},
        {{chaveLonga, "curto"}}, QStringLiteral("ID"));
    cds->edit();
    cds->field(1).setAsString(valorLongo);
    cds->post();
    // Outside the registry and the catalogue: the key comes from the index.
    const QString tabela = QStringLiteral("TABELA_DE_TESTE_COM_NOME_LONGO");
    m_dm->GravarLogAlteracoes(tabela, *cds);

    const std::vector<std::string> esperado{
        (QStringLiteral("K").repeated(30) + QStringLiteral(" ; ") + tabela.left(25) + QStringLiteral(" ; ") +
         campoLongo.left(30) + QStringLiteral(" ; USUARIO_COM_NOME_MUI ; curto ; ") + valorLongo.left(100))
            .toStdString()};
    EXPECT_EQ(log(), esperado);
}

TEST_F(DmGlobalTest, KeyFieldsComeFromTheRegistryThenTheCatalogueThenTheIndex)
{
    {
        // The table is created through a separate connection, closed at the end of the block, so
        // its primary key is visible to the lookups below.
        auto conn = m_db.connect();
        db::Query ddl;
        ddl.setConnection(conn.get());
        ddl.setSql(
            QStringLiteral("create table AUDIT_CHAVE (C integer, B integer not null, A integer not null, "
                           "constraint PK_AUDIT_CHAVE primary key (B, A))"));
        ddl.execSql();
    }
    auto cds = dataSet(
        {campo("A", FieldType::Integer), campo("B", FieldType::Integer), campo("C", FieldType::Integer)}, {},
        QStringLiteral("C;A"));
    const struct
    {
        const char* tabela;
        QStringList campos;
    } casos[] = {
        {"itenspv", {"PEDIDO_IT", "ITEM_IT"}},
        // The registry wins over the database's own key.
        {"ITENSPVGRADE", {"PEDIDO_IT", "ITEM_IT", "TAM_IT", "QTPED_IT"}},
        {"AUDIT_CHAVE", {"B", "A"}},
        // Catalogue names are upper case: a lower-case name falls through to the index,
        // whose fields are taken in field order.
        {"audit_chave", {"A", "C"}},
    };
    // itenspv in lower case still finds the registry entry; for AUDIT_CHAVE the order comes from
    // the primary key (B, A), not from the table's column order.
    for (const auto& c : casos) {
        // The list starts with "lixo" to show that CamposChave replaces its contents rather than
        // appending.
        QStringList lista{QStringLiteral("lixo")};
        m_dm->CamposChave(*cds, QString::fromLatin1(c.tabela), lista);
        EXPECT_EQ(lista, c.campos) << c.tabela;
    }
    QStringList semIndice;
    // No registry entry and no index give an empty list.
    m_dm->CamposChave(*dataSet({campo("A", FieldType::Integer)}, {}), QStringLiteral("SEM_CHAVE"), semIndice);
    EXPECT_TRUE(semIndice.isEmpty());
}

TEST_F(DmGlobalTest, AMissingKeyFieldIsAnErrorAndWritesNothing)
{
    // ITENSPV's key needs PEDIDO_IT and ITEM_IT, and this data set has no ITEM_IT.
    auto cds = dataSet({campo("PEDIDO_IT", FieldType::Integer), campo("QTDE", FieldType::Integer)}, {{1, 2}});
    cds->deleteRecord();
    try {
        m_dm->GravarLogAlteracoes(QStringLiteral("ITENSPV"), *cds);
        FAIL() << "expected an error for the missing ITEM_IT";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ITEM_IT"))) << e.message().toStdString();
    }
    // The error leaves no partial rows in the log.
    EXPECT_TRUE(log().empty());
}

TEST_F(DmGlobalTest, RowsBeingEditedAreLoggedAndAClosedDataSetLogsNothing)
{
    auto cds = dataSet({campo("GRUPO_PA", FieldType::String, 40), campo("PARAM_PA", FieldType::String, 40),
                        campo("VALOR_PA", FieldType::String, 1000)},
                       {{"GAVINET", "ALERTA_SONORO", "S"}});
    // The edit is never posted, yet the row is logged with its old S and new N.
    cds->edit();
    cds->fieldByName(QStringLiteral("VALOR_PA")).setAsString(QStringLiteral("N"));
    m_dm->GravarLogAlteracoes(QStringLiteral("PARAM"), *cds);
    EXPECT_EQ(log(), std::vector<std::string>{"GAVINET|ALERTA_SONORO ; PARAM ; VALOR_PA ; MARIA ; S ; N"});

    // A closed data set has no changes to log, so the count stays at 1.
    cds->close();
    m_dm->GravarLogAlteracoes(QStringLiteral("PARAM"), *cds);
    EXPECT_EQ(log().size(), 1u);
}

TEST_F(DmGlobalTest, AuditRowsBelongToTheCallersTransaction)
{
    auto cds = dataSet({campo("COD_FI", FieldType::Integer)}, {{1}});
    cds->deleteRecord();
    db::Connection* conn = Sistema()->connPrincipal();
    conn->startTransaction();
    m_dm->GravarLogAlteracoes(QStringLiteral("FILIAL"), *cds);
    // log() reads through the same connection, so it sees the uncommitted row that the rollback
    // then removes.
    EXPECT_EQ(log().size(), 1u);
    conn->rollback();
    EXPECT_TRUE(log().empty());
}

using DmGlobalSemConfiguracaoTest = SistemaTestFixture;

TEST_F(DmGlobalSemConfiguracaoTest, UnusableSettingsLeaveTheModuleInPlaceAndEveryUseFailsWithTheirMessage)
{
    // No INI is written in this fixture, so creation records the settings message instead of
    // failing.
    TDmGlobal dm;
    const QString mensagem = QStringLiteral("Banco de dados não configurado no arquivo INI");
    EXPECT_EQ(dm.ErroCriacao(), mensagem);
    // DmGlobal() returns this instance even though creation failed.
    EXPECT_EQ(DmGlobal(), &dm);
    try {
        dm.GravarLog(QStringLiteral("1"), QStringLiteral("FILIAL"), QStringLiteral("NOME_FI"), QString(),
                     QString());
        FAIL() << "expected the settings error";
    } catch (const ESistemaError& e) {
        EXPECT_EQ(e.message(), mensagem);
    }
}

TEST(RegistroChaves, HoldsEveryTableOnceWithItsFieldsInOrder)
{
    EXPECT_EQ(RegistroChaves::Quantidade(), 93);
    // removeDuplicates returns the number of entries it removed, so 0 means no table is listed
    // twice.
    EXPECT_EQ(RegistroChaves::Tabelas().removeDuplicates(), 0);
    EXPECT_EQ(RegistroChaves::Tabelas().first(), QStringLiteral("MPRIMA_COTACAO"));
    EXPECT_EQ(RegistroChaves::Tabelas().last(), QStringLiteral("PADRONIZ_PRODUTO_CUSTOS"));
    // The lookup ignores case, and the fields come back in registered order.
    EXPECT_EQ(RegistroChaves::Campos(QStringLiteral("entradamp_itemgradecompra")),
              (QStringList{"ID_EI", "FILIAL_EMP_EI", "FORNEC_EMP_EI", "DOCTO_EMP_EI", "SERIE_EMP_EI",
                           "ITEM_EMP_EI", "ORDEM_EMP_EI", "NUM_PC_EI", "ITEM_IPC_EI", "ORDEM_IPCG_EI"}));
    EXPECT_EQ(RegistroChaves::Campos(QStringLiteral("FORNECEDOR")), QStringList{"CODIGO"});
    // A table that has no entry gives an empty list.
    EXPECT_TRUE(RegistroChaves::Campos(QStringLiteral("PROD_ESTOQUE_MOV")).isEmpty());
}

} // namespace
