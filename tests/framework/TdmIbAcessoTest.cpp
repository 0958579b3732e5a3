/*
 * Tests the access data module against a test access database. Each case first writes an ini
 * naming the server kind and the ACESSO and USER paths, and only then builds the module. The
 * fixture's executar and consultar use an attachment of their own, so they see only what the
 * module wrote to the database. The cases cover how the server kind configures the login and user
 * connections, menu group and option bookkeeping, and login recording on both routes. They also
 * cover detection of the stored password and the menu tables, and the system services answered
 * through the module.
 */
#include "framework/TdmIbAcesso.h"
#include "core/DataModuleRegistry.h"
#include "core/SistemaTestFixture.h"
#include "support/TestDatabase.h"

#include "db/ClientDataSet.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/Query.h"

using testing_support::TestDatabase;

namespace {

// Server kinds used as configuration values, as the parameters of AcessoRotaTest and to name its
// instances.
const QString kInterBase = QStringLiteral("InterBase");
const QString kDevart = QStringLiteral("DevartFirebird3");

class AcessoTest : public SistemaTestFixture
{
protected:
    // Writes the ini for one case; USER defaults to a bare file name, so the user connection never
    // points at the test database unless a case asks for it.
    void configurar(const QString& banco, const QString& acesso,
                    const QString& user = QStringLiteral("user.fdb"))
    {
        writeIni(QStringLiteral("[Banco]\nBanco=%1\n[Paths]\nACESSO=%2\nUSER=%3\n").arg(banco, acesso, user));
    }

    // Points ACESSO at this fixture's database and leaves USER at its default, so only the login
    // connection reaches real data.
    std::unique_ptr<TdmIbAcesso> criar(const QString& banco)
    {
        configurar(banco, m_db.location());
        return std::make_unique<TdmIbAcesso>();
    }

    // Statements of the test run on an attachment of their own.
    void executar(const QString& sql) const
    {
        auto conn = m_db.connect();
        db::Query q;
        q.setConnection(conn.get());
        q.setSql(sql);
        q.execSql();
    }

    // Flattens each row into one string, fields joined by " ; " and NULL written as "<null>", so a
    // row with 2, NULL and "x" reads "2 ; <null> ; x" and whole results compare as string lists.
    QStringList consultar(const QString& sql) const
    {
        auto conn = m_db.connect();
        db::Query q;
        q.setConnection(conn.get());
        q.setSql(sql);
        q.open();
        QStringList linhas;
        for (; !q.eof(); q.next()) {
            QStringList partes;
            for (int i = 0; i < q.fieldCount(); ++i)
                partes.append(q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
            linhas.append(partes.join(QStringLiteral(" ; ")));
        }
        return linhas;
    }

    // A fresh access database per test; criar and the direct connections all use its location.
    TestDatabase m_db{TestDatabase::Kind::Acesso};
};

// Devart kinds match in any letter case, and an ACESSO path starting with "mono:" (any case) has
// that prefix replaced by the exe's bdados folder, so "mono:acesso.fdb" becomes
// ".../bdados/acesso.fdb" while USER is passed unchanged. "interbase" and "FireBird" match no
// route here, so both connections stay unconfigured and no connection is attempted.
TEST_F(AcessoTest, ServerKindChoosesHowBothConnectionsAreConfigured)
{
    const QString bdados = exeDir() + QStringLiteral("/bdados/");
    const struct
    {
        QString banco;
        QString acesso;
        QString user;
        // An empty path also means that the login connection's parameter list is expected to be
        // empty.
        QString databaseLogin; // empty: left unconfigured
        QString databaseUser;
    } casos[] = {
        {kDevart, QStringLiteral("mono:acesso.fdb"), QStringLiteral("MONO:user.fdb"), bdados + "acesso.fdb",
         QStringLiteral("MONO:user.fdb")},
        {QStringLiteral("DEVARTFIREBIRD"), QStringLiteral("MONO:"), QStringLiteral("u.fdb"), bdados,
         QStringLiteral("u.fdb")},
        {QStringLiteral("interbase"), QStringLiteral("a.fdb"), QStringLiteral("u.fdb"), {}, {}},
        {QStringLiteral("FireBird"), QStringLiteral("a.fdb"), QStringLiteral("u.fdb"), {}, {}},
    };
    // Each case builds its own module and then destroys the system instance, so the next case
    // starts from a new instance.
    for (const auto& c : casos) {
        configurar(c.banco, c.acesso, c.user);
        TdmIbAcesso dm;
        const std::string caso = c.banco.toStdString();
        EXPECT_EQ(dm.connLogin()->param(QStringLiteral("Database")), c.databaseLogin) << caso;
        EXPECT_EQ(dm.connUser()->param(QStringLiteral("Database")), c.databaseUser) << caso;
        EXPECT_EQ(dm.connLogin()->params().isEmpty(), c.databaseLogin.isEmpty()) << caso;
        if (!c.databaseLogin.isEmpty()) {
            // A configured Devart login connection uses dialect 3 and the password the system
            // gives for the database.
            EXPECT_EQ(dm.connLogin()->param(QStringLiteral("SQLDialect")), QStringLiteral("3")) << caso;
            EXPECT_EQ(dm.connLogin()->param(QStringLiteral("Password")), Sistema()->SenhaBanco()) << caso;
        }
        // The Devart route opens on first use.
        EXPECT_FALSE(dm.connLogin()->connected()) << caso;
        EXPECT_FALSE(dm.connUser()->connected()) << caso;
        TSistema::DestruirInstancia();
    }
}

// On the InterBase route both connections get the same full parameter list, differing only in
// Database, and only the login connection is opened at creation, in dialect 1.
TEST_F(AcessoTest, InterBaseRouteOpensTheLoginConnectionInDialectOne)
{
    configurar(kInterBase, m_db.location(), QStringLiteral("/dados/user.fdb"));
    TdmIbAcesso dm;
    const QString senha = Sistema()->SenhaBanco();
    // The lists are compared element by element, so the expected entries are given in the order
    // the module produces them.
    auto parametros = [&](const QString& caminho) {
        return QStringList{
            "BlobSize=-1",          "CommitRetain=False", "Database=" + caminho,
            "DriverName=Interbase", "LocaleCode=0000",    "Password=" + senha,
            "RoleName=RoleName",    "SQLDialect=1",       "Interbase TransIsolation=ReadCommited",
            "User_Name=sysdba",     "WaitOnLocks=True"};
    };
    EXPECT_EQ(dm.connLogin()->params(), parametros(m_db.location()));
    EXPECT_EQ(dm.connUser()->params(), parametros(QStringLiteral("/dados/user.fdb")));
    EXPECT_EQ(dm.connLogin()->connectionName, QStringLiteral("ACESSO"));
    EXPECT_EQ(dm.connUser()->connectionName, QStringLiteral("USER"));
    EXPECT_EQ(dm.connLogin()->vendorLib, QStringLiteral("gds32.dll"));
    EXPECT_TRUE(dm.connLogin()->connected());
    EXPECT_EQ(dm.connLogin()->dialect(), 1u);
    EXPECT_FALSE(dm.connUser()->connected());
}

// Because the InterBase route opens the login connection in the constructor, an unreachable path
// makes construction itself throw.
TEST_F(AcessoTest, InterBaseRouteFailsAtCreationWhenTheDatabaseIsUnreachable)
{
    configurar(kInterBase, exeDir() + QStringLiteral("/nao_existe.fdb"));
    EXPECT_THROW(TdmIbAcesso(), db::DatabaseError);
}

TEST_F(AcessoTest, MenuGroupsAreNumberedPerUserAndCaptionsKeptOnce)
{
    auto dm = criar(kDevart);
    // A user whose groups are numbered 1, 2 and 7 gets 8 for a new group, the next after the
    // highest rather than the first gap.
    dm->IncluirGrupoMenuUsuario(QStringLiteral("Vendas"), QStringLiteral("MARIA"));  // after 1, 2 and 7
    // A caption the user already has is not inserted again, so the row keeps its old number 1.
    dm->IncluirGrupoMenuUsuario(QStringLiteral("Estoque"), QStringLiteral("MARIA")); // already there
    dm->IncluirGrupoMenuUsuario(QStringLiteral("Estoque"), QStringLiteral("NOVO"));  // no groups yet
    // The apostrophe in the user name must survive the insert; this user already owns group 1, so
    // the new group gets 2.
    dm->IncluirGrupoMenuUsuario(QStringLiteral("Consultas"), QStringLiteral("D'AVILA"));
    EXPECT_EQ(consultar(QStringLiteral("select USUARIO_GM, CODGRUPO_GM, DESC_GM from GRUPOS_MENU_USUARIO "
                                       "where DESC_GM in ('Vendas', 'Estoque', 'Consultas') "
                                       "order by USUARIO_GM, CODGRUPO_GM")),
              (QStringList{"D'AVILA ; 2 ; Consultas", "MARIA ; 1 ; Estoque", "MARIA ; 8 ; Vendas",
                           "NOVO ; 1 ; Estoque"}));
    EXPECT_TRUE(dm->TabelasMenuUsuarioExistem());
}

// Adding the same option twice stores it once. An option whose group caption does not exist is
// stored under group 0. Removal needs the exact option name, so removing "mmLancEstProdCxUnitEnt"
// leaves "mmLancEstProdCxUnit". Removing a group leaves its options in place.
TEST_F(AcessoTest, MenuOptionsAreAddedOnceAndOutliveTheirGroup)
{
    auto dm = criar(kDevart);
    dm->IncluirOpcaoMenuUsuario(QStringLiteral("Pedidos"), QStringLiteral("MARIA"), QStringLiteral("mmNovo"));
    dm->IncluirOpcaoMenuUsuario(QStringLiteral("Pedidos"), QStringLiteral("MARIA"), QStringLiteral("mmNovo"));
    dm->IncluirOpcaoMenuUsuario(QStringLiteral("Sem Grupo"), QStringLiteral("MARIA"),
                                QStringLiteral("mmSolta"));
    dm->ExcluirOpcaoMenuUsuario(QStringLiteral("Estoque"), QStringLiteral("MARIA"),
                                QStringLiteral("mmNaoExiste"));
    dm->ExcluirOpcaoMenuUsuario(QStringLiteral("Estoque"), QStringLiteral("MARIA"),
                                QStringLiteral("mmLancEstProdCxUnitEnt"));
    dm->ExcluirGrupoMenuUsuario(QStringLiteral("Pedidos"), QStringLiteral("MARIA"));

    EXPECT_EQ(consultar(QStringLiteral("select GRUPO_MENU_OP, OPCAO_OP from OPCOES_MENU_USUARIO "
                                       "where USUARIO_OP = 'MARIA' order by GRUPO_MENU_OP, OPCAO_OP")),
              (QStringList{"0 ; mmSolta", "1 ; mmLancEstProdCxUnit", "2 ; mmConsPedVenda", "2 ; mmNovo",
                           "7 ; mmRelEstoque"}));

    // Options whose group is gone or is 0 come back with a NULL DESC_GRUPO; rows are sorted before
    // comparing because their order is not asserted.
    const PacoteDados pacote = dm->OpcoesMenuUsuario(QStringLiteral("MARIA"));
    ASSERT_EQ(pacote.campos.size(), 2);
    EXPECT_EQ(pacote.campos[0].name, QStringLiteral("DESC_GRUPO"));
    EXPECT_EQ(pacote.campos[1].name, QStringLiteral("OPCAO_OP"));
    QStringList linhas;
    for (const auto& l : pacote.linhas)
        linhas.append((l[0].isNull() ? QStringLiteral("<null>") : l[0].asString()) + " ; " + l[1].asString());
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{"<null> ; mmConsPedVenda", "<null> ; mmNovo", "<null> ; mmSolta",
                                   "Estoque ; mmLancEstProdCxUnit", "Relatórios ; mmRelEstoque"}));
}

// Runs the same cases once per route, InterBase and Devart.
class AcessoRotaTest : public AcessoTest, public ::testing::WithParamInterface<QString>
{
};

// The first login on a database without a LOGIN table creates the table and its LOGIN_BI0 trigger,
// numbers that first row 1 and the next 2, and fills DATA_LN.
TEST_P(AcessoRotaTest, FirstLoginCreatesTheLoginTableAndGetsIdOne)
{
    auto dm = criar(GetParam());
    dm->GravarLogin(QStringLiteral("MARIA"), QStringLiteral("U"), QStringLiteral("192.168.0.10"),
                    QStringLiteral("EXPEDICAO-01"));
    dm->GravarLogin(QStringLiteral("D'AVILA"), QStringLiteral("A"), QStringLiteral("10.0.0.2"),
                    QStringLiteral("ESCRITORIO"));
    EXPECT_EQ(
        consultar(QStringLiteral("select ID_LN, USUARIO_LN, PRIVILEGIO_LN, IP_LN, NOME_COMPUTADOR_LN, "
                                 "iif(DATA_LN is null, 'sem data', 'com data') from LOGIN order by ID_LN")),
        (QStringList{"1 ; MARIA ; U ; 192.168.0.10 ; EXPEDICAO-01 ; com data",
                     "2 ; D'AVILA ; A ; 10.0.0.2 ; ESCRITORIO ; com data"}));
    // Exactly one trigger must exist on LOGIN after two logins, so the second call does not create
    // it again.
    EXPECT_EQ(consultar(QStringLiteral("select trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS "
                                       "where RDB$RELATION_NAME = 'LOGIN'")),
              QStringList{"LOGIN_BI0"});
}

// The lookup must find a user name containing an apostrophe, and edits to the loaded record must
// reach the database through applyUpdates, which reports 0 errors.
TEST_P(AcessoRotaTest, UserWithAnApostropheIsFoundAndCanBeUpdated)
{
    auto dm = criar(GetParam());
    dm->LocalizarUsuario(QStringLiteral("D'AVILA"));
    db::ClientDataSet& cds = *dm->cdsUsu();
    ASSERT_EQ(cds.recordCount(), 1);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("NOME_COMPLETO_US")).asString(),
              QStringLiteral("João D'Ávila Conceição"));
    cds.edit();
    cds.fieldByName(QStringLiteral("EMAIL_US")).setAsString(QStringLiteral("joao@novo.com.br"));
    cds.post();
    EXPECT_EQ(cds.applyUpdates(0), 0);
    EXPECT_EQ(consultar(QStringLiteral("select EMAIL_US from USUARIOS where NOME_US = 'D''AVILA'")),
              QStringList{"joao@novo.com.br"});

    // A name with no match leaves cdsUsu empty rather than keeping the previous record.
    dm->LocalizarUsuario(QStringLiteral("NINGUEM"));
    EXPECT_TRUE(dm->cdsUsu()->isEmpty());
}

// Names each instance after its route so that failures show which one broke.
INSTANTIATE_TEST_SUITE_P(Rotas, AcessoRotaTest, ::testing::Values(kInterBase, kDevart),
                         [](const auto& info) { return info.param == kInterBase ? "InterBase" : "Devart"; });

// GravarLogin completes whatever part of the login objects already exists, rather than requiring a
// clean database.
TEST_F(AcessoTest, LoginTableIsCompletedWhateverPartOfItExists)
{
    const struct
    {
        const char* caso;
        const char* preparo;
        QStringList esperado;
    } casos[] = {
        // The script's first statement fails; the rest still runs.
        {"generator exists", "create generator ID_LOGIN", {"1 ; MARIA ; 10.0.0.1 ; PC1"}},
        // An older table without the workstation columns and without the trigger.
        {"old table",
         "create table LOGIN (ID_LN integer not null primary key, USUARIO_LN varchar(10), DATA_LN timestamp, "
         "PRIVILEGIO_LN varchar(1))",
         {"0 ; MARIA ; 10.0.0.1 ; PC1"}},
    };
    for (const auto& c : casos) {
        // Each case gets its own database so that the two preparations cannot meet.
        TestDatabase db(TestDatabase::Kind::Acesso);
        {
            auto conn = db.connect();
            db::Query q;
            q.setConnection(conn.get());
            q.setSql(QString::fromLatin1(c.preparo));
            q.execSql();
        }
        configurar(kDevart, db.location());
        {
            // The module is scoped so that it is destroyed before the table is read back on a
            // separate attachment.
            TdmIbAcesso dm;
            dm.GravarLogin(QStringLiteral("MARIA"), QStringLiteral("U"), QStringLiteral("10.0.0.1"),
                           QStringLiteral("PC1"));
        }
        auto conn = db.connect();
        db::Query q;
        q.setConnection(conn.get());
        q.setSql(QStringLiteral("select ID_LN, USUARIO_LN, IP_LN, NOME_COMPUTADOR_LN from LOGIN"));
        q.open();
        QStringList linhas;
        for (; !q.eof(); q.next())
            linhas.append(QStringList{q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
                                      q.field(3).asString()}
                              .join(QStringLiteral(" ; ")));
        EXPECT_EQ(linhas, c.esperado) << c.caso;
    }
}

// The password counts as stored only while BD_PRINCIPAL has a non-empty SENHA; an empty value or a
// dropped table both read as false. Dropping OPCOES_MENU_USUARIO alone is enough for the menu
// tables to count as missing.
TEST_F(AcessoTest, StoredPasswordAndMenuTablesAreDetected)
{
    {
        auto dm = criar(kDevart);
        EXPECT_TRUE(dm->SenhaBancoPrincipalGravada());
        EXPECT_TRUE(dm->TabelasMenuUsuarioExistem());
    }
    executar(QStringLiteral("update BD_PRINCIPAL set SENHA = ''"));
    executar(QStringLiteral("drop table OPCOES_MENU_USUARIO"));
    {
        auto dm = criar(kDevart);
        EXPECT_FALSE(dm->SenhaBancoPrincipalGravada());
        EXPECT_FALSE(dm->TabelasMenuUsuarioExistem());
    }
    executar(QStringLiteral("drop table BD_PRINCIPAL"));
    EXPECT_FALSE(criar(kDevart)->SenhaBancoPrincipalGravada());
}

TEST_F(AcessoTest, SystemServicesAnswerBranchesAndGroupsThroughTheModule)
{
    configurar(kDevart, m_db.location());
    // The factory is registered only long enough for CriarDataModules to build the module, then
    // removed so the registration does not outlive this test.
    TdmIbAcesso::RegistrarFabrica();
    Sistema()->CriarDataModules();
    DataModuleRegistry::unregisterFactory(QStringLiteral("TdmIbAcesso"));
    ASSERT_NE(qobject_cast<TdmIbAcesso*>(Sistema()->dmIbAcesso()), nullptr);
    EXPECT_EQ(Sistema()->dmIbAcesso()->objectName(), QStringLiteral("dmIbAcesso"));

    Sistema()->setUsuarioLogado(QStringLiteral("MARIA"));
    // Branches come per logged user from the access database; with no user logged the list is
    // empty.
    EXPECT_EQ(Sistema()->FiliaisUsuario(), (QStringList{"1", "100"}));
    Sistema()->setUsuarioLogado(QStringLiteral("D'AVILA"));
    EXPECT_EQ(Sistema()->FiliaisUsuario(), QStringList{"1"});
    Sistema()->setUsuarioLogado(QString());
    EXPECT_TRUE(Sistema()->FiliaisUsuario().isEmpty());

    // Group membership is tested against the group string set here, through the module's lookup of
    // each group name's code; a name with no code is never a member.
    Sistema()->setGruposUsuario(QStringLiteral("02-04"));
    EXPECT_TRUE(Sistema()->UsuarioNoGrupo(QStringLiteral("VENDAS")));
    EXPECT_TRUE(Sistema()->UsuarioNoGrupo(QStringLiteral("EXPEDIÇÃO")));
    EXPECT_FALSE(Sistema()->UsuarioNoGrupo(QStringLiteral("ADMINISTRADORES")));
    EXPECT_FALSE(Sistema()->UsuarioNoGrupo(QStringLiteral("NAO EXISTE")));
}

// The module is owned by the window, yet binding the window to the main connection leaves the
// module's group query on its own login connection; VENDAS still resolves to 04.
TEST_F(AcessoTest, BindingAWindowToTheMainConnectionLeavesTheModuleOnItsOwn)
{
    configurar(kDevart, m_db.location());
    QObject janela;
    auto* dm = new TdmIbAcesso(&janela);
    Sistema()->CriarConexoes();
    Sistema()->AtribuirConexao(&janela);
    EXPECT_EQ(dm->codigoDoGrupo(QStringLiteral("VENDAS")), QStringLiteral("04"));
    EXPECT_EQ(dm->sqlCodGrupoUsuario()->connection(), dm->connLogin());
}

} // namespace
