/*
 * Implements the access-database module for InterBase-family servers. The constructor builds every
 * statement and its provider and client-dataset chain, binds them, then configures connLogin and
 * connUser from the ini file. Each public operation first calls vincularConexoes so every query is
 * back on this module's connection. It then runs a fixed parameterised query, edits through a
 * client dataset that posts and applies with zero tolerance, or runs a throwaway query through
 * executar. Menu options refer to groups by the per-user numeric code that codigoGrupoMenu looks
 * up from the group's description.
 */
#include "TdmIbAcesso.h"

#include "core/DataModuleRegistry.h"
#include "core/TSistema.h"
#include "db/ClientDataSet.h"
#include "db/Connection.h"
#include "db/DataSetProvider.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"

#include <algorithm>

namespace {

// Creates a child owned by dono, so Qt's parent ownership frees it together with the module, and
// gives it the object name of the member it fills.
template <typename T> T* criar(QObject* dono, const char* nome)
{
    T* objeto = new T(dono);
    objeto->setObjectName(QString::fromLatin1(nome));
    return objeto;
}

// Builds the connection parameters as KEY=VALUE lines; only the database path and the password
// vary between calls, while the user and the SQL dialect are fixed.
QStringList parametrosInterBase(const QString& caminho, const QString& senha)
{
    return {QStringLiteral("BlobSize=-1"),
            QStringLiteral("CommitRetain=False"),
            QStringLiteral("Database=") + caminho,
            QStringLiteral("DriverName=Interbase"),
            QStringLiteral("LocaleCode=0000"),
            QStringLiteral("Password=") + senha,
            QStringLiteral("RoleName=RoleName"),
            QStringLiteral("SQLDialect=1"),
            QStringLiteral("Interbase TransIsolation=ReadCommited"),
            QStringLiteral("User_Name=sysdba"),
            QStringLiteral("WaitOnLocks=True")};
}

// Fills the driver fields and appends every parameter line but does not open the connection, so
// the caller decides when, and whether, it is opened.
void configurarInterBase(db::Connection* conexao, const QString& nome, const QString& caminho,
                         const QString& senha)
{
    conexao->connectionName = nome;
    conexao->driverName = QStringLiteral("Interbase");
    conexao->getDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    conexao->libraryName = QStringLiteral("dbexpint.dll");
    conexao->vendorLib = QStringLiteral("gds32.dll");
    conexao->loginPrompt = false;
    for (const QString& linha : parametrosInterBase(caminho, senha))
        conexao->addParam(linha);
}

} // namespace

TdmIbAcesso::TdmIbAcesso(QObject* owner)
    : TdmAcesso(owner), m_connUser(criar<db::Connection>(this, "connUser")),
      m_ibAcesso(criar<db::Connection>(this, "ibAcesso")),
      m_sqlTabExiste(criar<db::Query>(this, "sqlTabExiste")),
      m_sqlCampoExiste(criar<db::Query>(this, "sqlCampoExiste")),
      m_sqlGruposMenu(criar<db::Query>(this, "sqlGruposMenu")),
      m_dspGruposMenu(criar<db::DataSetProvider>(this, "dspGruposMenu")),
      m_cdsGruposMenu(criar<db::ClientDataSet>(this, "cdsGruposMenu")),
      m_sqlOpcoesMenu(criar<db::Query>(this, "sqlOpcoesMenu")),
      m_dspOpcoesMenu(criar<db::DataSetProvider>(this, "dspOpcoesMenu")),
      m_cdsOpcoesMenu(criar<db::ClientDataSet>(this, "cdsOpcoesMenu")),
      m_sqlOpcoesUsuario(criar<db::Query>(this, "sqlOpcoesUsuario")),
      m_dspOpcoesUsuario(criar<db::DataSetProvider>(this, "dspOpcoesUsuario")),
      m_sqlLogin(criar<db::Query>(this, "sqlLogin"))
{
    // The SQL and the wiring are set before vincularConexoes and the connection setup below, so
    // every statement exists when it is bound.
    setObjectName(QStringLiteral("dmIbAcesso"));
    // Matches user tables only (RDB$SYSTEM_FLAG=0), comparing the name exactly and
    // case-sensitively; DISTINCT gives at most one row, so any row means the table exists.
    m_sqlTabExiste->setSql(QStringList{
        QStringLiteral("SELECT DISTINCT RDB$RELATION_NAME"), QStringLiteral("  FROM RDB$RELATION_FIELDS"),
        QStringLiteral("WHERE RDB$SYSTEM_FLAG=0"), QStringLiteral("AND RDB$RELATION_NAME=:TAB")});
    // Unlike sqlTabExiste, this one compares table and field names case-insensitively, so
    // campoExiste("login", "ip_ln") finds IP_LN in LOGIN.
    m_sqlCampoExiste->setSql(QStringList{QStringLiteral("SELECT"),
                                         QStringLiteral("  RDB$RELATION_NAME AS TABELA,"),
                                         QStringLiteral("  RDB$FIELD_NAME AS CAMPO"), QStringLiteral("FROM"),
                                         QStringLiteral("  RDB$RELATION_FIELDS"), QStringLiteral("WHERE"),
                                         QStringLiteral("  UPPER(RDB$RELATION_NAME) = UPPER(:TABELA)"),
                                         QStringLiteral("  AND UPPER(RDB$FIELD_NAME) = UPPER(:CAMPO);")});

    m_sqlGruposMenu->setSql(QStringList{QStringLiteral("select * "),
                                        QStringLiteral("from GRUPOS_MENU_USUARIO"),
                                        QStringLiteral("where USUARIO_GM=:USU")});
    m_dspGruposMenu->setDataSet(m_sqlGruposMenu);
    m_cdsGruposMenu->setProvider(m_dspGruposMenu);
    // The client dataset needs its own USU parameter, because IncluirGrupoMenuUsuario sets it by
    // name before opening through the provider.
    m_cdsGruposMenu->params().rebuild({QStringLiteral("USU")});

    m_sqlOpcoesMenu->setSql(QStringList{
        QStringLiteral("select * from OPCOES_MENU_USUARIO"), QStringLiteral("where USUARIO_OP=:USU"),
        QStringLiteral("and GRUPO_MENU_OP=:GRUPO"), QStringLiteral("and OPCAO_OP=:OPCAO")});
    m_dspOpcoesMenu->setDataSet(m_sqlOpcoesMenu);
    m_cdsOpcoesMenu->setProvider(m_dspOpcoesMenu);
    // Selects at most the single option matching user, group code and option text; the dataset
    // appends or deletes exactly that row.
    m_cdsOpcoesMenu->params().rebuild(
        {QStringLiteral("USU"), QStringLiteral("GRUPO"), QStringLiteral("OPCAO")});

    // The join matches on user as well as code, because group codes are numbered per user, so code
    // 1 of one user is unrelated to code 1 of another.
    m_sqlOpcoesUsuario->setSql(QStringList{
        QStringLiteral("select G.DESC_GM as DESC_GRUPO, O.OPCAO_OP"),
        QStringLiteral("from OPCOES_MENU_USUARIO O"),
        QStringLiteral("left join GRUPOS_MENU_USUARIO G on G.USUARIO_GM = O.USUARIO_OP and G.CODGRUPO_GM = "
                       "O.GRUPO_MENU_OP"),
        QStringLiteral("where USUARIO_OP=:USU")});
    // No client dataset sits on this provider: OpcoesMenuUsuario fetches through it straight into
    // a PacoteDados.
    m_dspOpcoesUsuario->setDataSet(m_sqlOpcoesUsuario);

    // ID_LN is sent as 0 and replaced by the BEFORE INSERT trigger from ScriptTabelaLogin; the
    // timestamp is the server's own, through cast('now').
    m_sqlLogin->setSql(QStringList{
        QStringLiteral(
            "insert into LOGIN (ID_LN, USUARIO_LN, DATA_LN, PRIVILEGIO_LN, IP_LN, NOME_COMPUTADOR_LN)"),
        QStringLiteral("values (0, :USUARIO, cast('now' as TIMESTAMP), :PRIVILEGIO, :IP, :NOMECOMPUTADOR)")});
    TdmIbAcesso::vincularConexoes();

    // Only the ACESSO path goes through ResolverCaminhoMono; the USER path is used exactly as
    // read.
    const QString caminhoAcesso =
        TSistema::ResolverCaminhoMono(TSistema::LerIni(QStringLiteral("Paths"), QStringLiteral("ACESSO")));
    const QString caminhoUser = TSistema::LerIni(QStringLiteral("Paths"), QStringLiteral("USER"));
    const QString banco = TSistema::LerIni(QStringLiteral("Banco"), QStringLiteral("Banco"));
    // The InterBase match is exact and case-sensitive, while the other route compares only the
    // first 14 characters case-insensitively, so a value such as "DevartFirebird5" also takes it.
    if (banco == QLatin1String("InterBase")) {
        ConfigurarConexoesInterBase(caminhoAcesso, caminhoUser);
    } else if (banco.left(14).toUpper() == QLatin1String("DEVARTFIREBIRD")) {
        TSistema* sistema = Sistema();
        sistema->ConfigurarConexaoDevart(connLogin(), caminhoAcesso, sistema->SenhaBanco());
        sistema->ConfigurarConexaoDevart(m_connUser, caminhoUser, sistema->SenhaBanco());
    }
    // Any other server kind leaves both unconfigured; the first operation reports it.
}

TdmIbAcesso::~TdmIbAcesso() = default;

void TdmIbAcesso::RegistrarFabrica()
{
    // The factory is found by the class name, so this must run before the registry is asked for
    // "TdmIbAcesso".
    DataModuleRegistry::registerFactory(QStringLiteral("TdmIbAcesso"),
                                        [](QObject* owner) -> QObject* { return new TdmIbAcesso(owner); });
}

// The password is read once for both connections. connLogin is opened between the two setups, so
// if it cannot be reached the exception leaves connUser unconfigured.
void TdmIbAcesso::ConfigurarConexoesInterBase(const QString& caminhoAcesso, const QString& caminhoUser)
{
    const QString senha = Sistema()->SenhaBanco();
    configurarInterBase(connLogin(), QStringLiteral("ACESSO"), caminhoAcesso, senha);
    connLogin()->open();
    configurarInterBase(m_connUser, QStringLiteral("USER"), caminhoUser, senha);
}

// Binds the base class's statements first, then this class's six queries.
void TdmIbAcesso::vincularConexoes()
{
    TdmAcesso::vincularConexoes();
    for (db::Query* q :
         {m_sqlTabExiste, m_sqlCampoExiste, m_sqlGruposMenu, m_sqlOpcoesMenu, m_sqlOpcoesUsuario, m_sqlLogin})
        vincular(q);
}

// Runs one statement on a query local to the call, bound like the members and destroyed on return.
// Every parameter is set as a string.
void TdmIbAcesso::executar(const QStringList& sql, const QList<std::pair<QString, QString>>& parametros)
{
    db::Query q;
    vincular(&q);
    q.setSql(sql);
    for (const auto& [nome, valor] : parametros)
        q.paramByName(nome).setAsString(valor);
    q.execSql();
}

// Closes before setting the parameter so the new value takes effect even when an earlier call left
// the query open, and closes again so nothing stays open between calls.
bool TdmIbAcesso::tabelaExiste(const QString& tabela)
{
    vincularConexoes();
    db::Query& q = *m_sqlTabExiste;
    q.close();
    q.paramByName(QStringLiteral("TAB")).setAsString(tabela);
    q.open();
    const bool existe = !q.eof();
    q.close();
    return existe;
}

bool TdmIbAcesso::campoExiste(const QString& tabela, const QString& campo)
{
    vincularConexoes();
    db::Query& q = *m_sqlCampoExiste;
    q.close();
    q.paramByName(QStringLiteral("TABELA")).setAsString(tabela);
    q.paramByName(QStringLiteral("CAMPO")).setAsString(campo);
    q.open();
    const bool existe = !q.eof();
    q.close();
    return existe;
}

// The && short-circuits, so the options table is not looked up when the groups table is missing.
bool TdmIbAcesso::TabelasMenuUsuarioExistem()
{
    return tabelaExiste(QStringLiteral("GRUPOS_MENU_USUARIO")) &&
           tabelaExiste(QStringLiteral("OPCOES_MENU_USUARIO"));
}

// Adds the group unless the user already has one with that description. A new group gets the
// largest existing code plus one: with codes 1 and 4 it gets 5, and a user's first group gets 1,
// so a deleted code is reused only if it was the largest.
void TdmIbAcesso::IncluirGrupoMenuUsuario(const QString& grupo, const QString& usuario)
{
    vincularConexoes();
    db::ClientDataSet& cds = *m_cdsGruposMenu;
    cds.close();
    cds.params().byName(QStringLiteral("USU")).setAsString(usuario);
    cds.open();
    const int desc = cds.fieldByName(QStringLiteral("DESC_GM")).index();
    const int codigo = cds.fieldByName(QStringLiteral("CODGRUPO_GM")).index();
    bool existe = false;
    int maior = 0;
    // The loop stops at the first matching description; maior then goes unused, because nothing is
    // appended.
    for (int linha = 0; linha < cds.recordCount() && !existe; ++linha) {
        if (cds.value(linha, desc).asString() == grupo)
            existe = true;
        else
            maior = std::max(maior, cds.value(linha, codigo).asInteger());
    }
    // On any failure the dataset is closed before rethrowing, so the next call reopens it from the
    // database rather than from a half-edited state.
    try {
        if (!existe) {
            cds.append();
            cds.fieldByName(QStringLiteral("USUARIO_GM")).setAsString(usuario);
            cds.fieldByName(QStringLiteral("CODGRUPO_GM")).setAsInteger(maior + 1);
            cds.fieldByName(QStringLiteral("DESC_GM")).setAsString(grupo);
            cds.post();
            cds.applyUpdates(0);
        }
    } catch (...) {
        cds.close();
        throw;
    }
    cds.close();
}

void TdmIbAcesso::ExcluirGrupoMenuUsuario(const QString& grupo, const QString& usuario)
{
    vincularConexoes();
    // Deletes by the group's description, matching how IncluirGrupoMenuUsuario detects duplicates,
    // not by its code.
    executar({QStringLiteral("delete from GRUPOS_MENU_USUARIO where USUARIO_GM=:USU and DESC_GM=:GRUPO")},
             {{QStringLiteral("USU"), usuario}, {QStringLiteral("GRUPO"), grupo}});
}

// Returns 0 when the user has no group with that description, a code IncluirGrupoMenuUsuario never
// assigns, since it starts at 1.
int TdmIbAcesso::codigoGrupoMenu(const QString& grupo, const QString& usuario)
{
    db::Query q;
    vincular(&q);
    q.setSql(QStringList{QStringLiteral(
        "select CODGRUPO_GM from GRUPOS_MENU_USUARIO where USUARIO_GM=:USU and DESC_GM=:GRUPO")});
    q.paramByName(QStringLiteral("USU")).setAsString(usuario);
    q.paramByName(QStringLiteral("GRUPO")).setAsString(grupo);
    q.open();
    return q.eof() ? 0 : q.fieldByName(QStringLiteral("CODGRUPO_GM")).asInteger();
}

// True when a row exists for the exact user, group code and option text; the query is closed again
// in either case.
bool TdmIbAcesso::opcaoExiste(const QString& usuario, int grupo, const QString& opcao)
{
    db::Query& q = *m_sqlOpcoesMenu;
    q.close();
    q.paramByName(QStringLiteral("USU")).setAsString(usuario);
    q.paramByName(QStringLiteral("GRUPO")).setAsInteger(grupo);
    q.paramByName(QStringLiteral("OPCAO")).setAsString(opcao);
    q.open();
    const bool existe = !q.eof();
    q.close();
    return existe;
}

// Leaves the option dataset open on at most one row for that triple, ready for append or delete;
// the caller must close it.
void TdmIbAcesso::abrirOpcoesMenu(const QString& usuario, int grupo, const QString& opcao)
{
    db::ClientDataSet& cds = *m_cdsOpcoesMenu;
    cds.close();
    cds.params().byName(QStringLiteral("USU")).setAsString(usuario);
    cds.params().byName(QStringLiteral("GRUPO")).setAsInteger(grupo);
    cds.params().byName(QStringLiteral("OPCAO")).setAsString(opcao);
    cds.open();
}

void TdmIbAcesso::IncluirOpcaoMenuUsuario(const QString& grupo, const QString& usuario, const QString& opcao)
{
    vincularConexoes();
    const int codigo = codigoGrupoMenu(grupo, usuario);
    // Repeating the call for an option already under that group code writes nothing, so no
    // duplicate row appears.
    if (opcaoExiste(usuario, codigo, opcao)) return;
    db::ClientDataSet& cds = *m_cdsOpcoesMenu;
    abrirOpcoesMenu(usuario, codigo, opcao);
    try {
        cds.append();
        cds.fieldByName(QStringLiteral("USUARIO_OP")).setAsString(usuario);
        cds.fieldByName(QStringLiteral("GRUPO_MENU_OP")).setAsInteger(codigo);
        cds.fieldByName(QStringLiteral("OPCAO_OP")).setAsString(opcao);
        cds.post();
        cds.applyUpdates(0);
    } catch (...) {
        cds.close();
        throw;
    }
    cds.close();
}

void TdmIbAcesso::ExcluirOpcaoMenuUsuario(const QString& grupo, const QString& usuario, const QString& opcao)
{
    vincularConexoes();
    const int codigo = codigoGrupoMenu(grupo, usuario);
    // Returns quietly when the option is absent; the isEmpty check below also covers a row removed
    // between this test and the reopen.
    if (!opcaoExiste(usuario, codigo, opcao)) return;
    db::ClientDataSet& cds = *m_cdsOpcoesMenu;
    abrirOpcoesMenu(usuario, codigo, opcao);
    try {
        if (!cds.isEmpty()) {
            cds.deleteRecord();
            cds.applyUpdates(0);
        }
    } catch (...) {
        cds.close();
        throw;
    }
    cds.close();
}

// The parameter set is built per call, so no state from earlier fetches is used; the provider
// writes fields and rows straight into the returned package.
PacoteDados TdmIbAcesso::OpcoesMenuUsuario(const QString& usuario)
{
    vincularConexoes();
    db::Params parametros;
    parametros.add(QStringLiteral("USU")).setAsString(usuario);
    PacoteDados pacote;
    m_dspOpcoesUsuario->fetch(parametros, pacote.campos, pacote.linhas);
    return pacote;
}

QString TdmIbAcesso::ScriptTabelaLogin()
{
    // The lines are joined with newlines into one script. SET TERM switches the terminator to ^,
    // so the semicolon inside the trigger body does not end CREATE TRIGGER. IP_LN and
    // NOME_COMPUTADOR_LN are absent and are added by PrepararTabelaLogin.
    return QStringList{QStringLiteral("CREATE GENERATOR ID_LOGIN;"),
                       QString(),
                       QStringLiteral("CREATE TABLE LOGIN ("),
                       QStringLiteral("    ID_LN          INTEGER NOT NULL,"),
                       QStringLiteral("    USUARIO_LN     VARCHAR(10),"),
                       QStringLiteral("    DATA_LN        TIMESTAMP,"),
                       QStringLiteral("    PRIVILEGIO_LN  VARCHAR(1)"),
                       QStringLiteral(");"),
                       QStringLiteral("ALTER TABLE LOGIN ADD CONSTRAINT PK_LOGIN PRIMARY KEY (ID_LN);"),
                       QString(),
                       QStringLiteral("SET TERM ^ ;"),
                       QString(),
                       QStringLiteral("CREATE TRIGGER LOGIN_BI0 FOR LOGIN"),
                       QStringLiteral("ACTIVE BEFORE INSERT POSITION 0"),
                       QStringLiteral("AS"),
                       QStringLiteral("begin"),
                       QStringLiteral("  NEW.ID_LN = gen_id(ID_LOGIN, 1);"),
                       QStringLiteral("end"),
                       QStringLiteral("^"),
                       QString(),
                       QStringLiteral("SET TERM ; ^")}
        .join(QLatin1Char('\n'));
}

void TdmIbAcesso::CriarTabelaLogin()
{
    // Closes first because setParams replaces the parameters; the attachment targets the same
    // database as connLogin but sets its own user and SQL dialect.
    m_ibAcesso->close();
    m_ibAcesso->setParams({QStringLiteral("Database=") + connLogin()->param(QStringLiteral("Database")),
                           QStringLiteral("User_Name=SYSDBA"),
                           QStringLiteral("Password=") + Sistema()->SenhaBanco(),
                           QStringLiteral("SQLDialect=3")});
    m_ibAcesso->loginPrompt = false;
    m_ibAcesso->open();
    db::ScriptRunner(*m_ibAcesso).run(ScriptTabelaLogin(), false);
    // The table is used through connLogin; this attachment served the script only.
    m_ibAcesso->close();
}

void TdmIbAcesso::PrepararTabelaLogin()
{
    const QString login = QStringLiteral("LOGIN");
    // Each step checks before acting, so running this before every login write changes the
    // database only once. A LOGIN just created by CriarTabelaLogin lacks both later columns and
    // gets them in the same call.
    if (!tabelaExiste(login)) CriarTabelaLogin();
    if (!campoExiste(login, QStringLiteral("IP_LN")))
        executar({QStringLiteral("ALTER TABLE LOGIN ADD IP_LN VARCHAR(20)")}, {});
    if (!campoExiste(login, QStringLiteral("NOME_COMPUTADOR_LN")))
        executar({QStringLiteral("ALTER TABLE LOGIN ADD NOME_COMPUTADOR_LN VARCHAR(50)")}, {});
}

void TdmIbAcesso::GravarLogin(const QString& usuario, const QString& privilegio, const QString& ip,
                              const QString& nomeComputador)
{
    vincularConexoes();
    PrepararTabelaLogin();
    // The prepared member query is reused for each login; only its four text parameters change per
    // call.
    db::Query& q = *m_sqlLogin;
    q.paramByName(QStringLiteral("USUARIO")).setAsString(usuario);
    q.paramByName(QStringLiteral("PRIVILEGIO")).setAsString(privilegio);
    q.paramByName(QStringLiteral("IP")).setAsString(ip);
    q.paramByName(QStringLiteral("NOMECOMPUTADOR")).setAsString(nomeComputador);
    q.execSql();
}

bool TdmIbAcesso::SenhaBancoPrincipalGravada()
{
    // Returns false without querying when BD_PRINCIPAL is missing. Otherwise only the first row's
    // SENHA is read, and an empty value or no row counts as no stored password.
    if (!tabelaExiste(QStringLiteral("BD_PRINCIPAL"))) return false;
    db::Query& q = *sqlBdPrinc();
    q.close();
    q.open();
    const QString senha = q.eof() ? QString() : q.fieldByName(QStringLiteral("SENHA")).asString();
    q.close();
    return !senha.isEmpty();
}
