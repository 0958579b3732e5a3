/*
 * Holds the program's single TSistema, built on first use from Parametros.ini, and the services
 * windows call through it. CriarConexoes makes six connections owned by the application object;
 * ConfigurarConexoes, which throws before that, sets their drivers from the settings;
 * CriarDataModules makes the data modules, among them the access module. Queries run on the main
 * connection through novaConsulta, the representative code and account format are cached after
 * their first read, and every message box goes through MessageBoxes::current().
 */
#include "TSistema.h"


#include "AcessoUsuarios.h"
#include "FechamentoMovimento.h"
#include "SqlSaver.h"
#include "ValorPorExtenso.h"
#include "DataModuleRegistry.h"
#include "ESistemaError.h"
#include "IniFile.h"
#include "platform/PlatformInfo.h"

#include "db/ClientDataSet.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/StoredProc.h"

#include <QCoreApplication>
#include <QMetaProperty>
#include <cmath>

namespace {

// Marks the representative code as not yet read; it is a text other than empty because an empty
// SIGLAREP is itself an answer to cache.
const QString kRepresentanteNaoLido = QStringLiteral("vazio");
const char* const kPropriedadeConexao = "conexao";

// A function-local static, so the instance is destroyed at process exit or by DestruirInstancia.
std::unique_ptr<TSistema>& instancia()
{
    static std::unique_ptr<TSistema> sistema;
    return sistema;
}

QString pastaDados()
{
    return platform::PlatformInfo::dataDir();
}

// Banco/Usuario: the stations' own user on a shared server, with its password in Banco/Senha
// (else the one CHAVE chooses); without it the suite's SYSDBA. Read when the connections are
// configured.
struct UsuarioEstacao
{
    QString nome;
    QString senha;
};

// The settings file is read again on each call, that is, once per connection configured; the user
// name is trimmed but the password is not.
UsuarioEstacao usuarioEstacao()
{
    const IniFile ini(TSistema::CaminhoIni());
    return {ini.readString(QStringLiteral("Banco"), QStringLiteral("Usuario"), QString()).trimmed(),
            ini.readString(QStringLiteral("Banco"), QStringLiteral("Senha"), QString())};
}

// The parameter list of both older driver modes, in the order the suite always wrote it.
QStringList parametrosDriverAntigo(const QString& caminho, const QString& driverName, const QString& senha)
{
    // The two older modes differ only in Database, DriverName and Password; the user is sysdba
    // whatever Banco/Usuario says.
    return {QStringLiteral("BlobSize=-1"),
            QStringLiteral("CommitRetain= False"),
            QStringLiteral("Database=") + caminho,
            QStringLiteral("DriverName=") + driverName,
            QStringLiteral("LocaleCode=0000"),
            QStringLiteral("Password=") + senha,
            QStringLiteral("RoleName=RoleName"),
            QStringLiteral("SQLDialect=3"),
            QStringLiteral("Interbase TransIsolation=ReadCommited"),
            QStringLiteral("User_Name=sysdba"),
            QStringLiteral("WaitOnLocks=True")};
}

struct DriverAntigo
{
    QString connectionName;
    QString driverName;
    QString getDriverFunc;
    QString libraryName;
    QString vendorLib;
};

// A null connection is skipped.
void configurarDriverAntigo(db::Connection* conexao, const DriverAntigo& driver, const QString& driverParam,
                            const QString& caminho, const QString& senha)
{
    if (!conexao) return;
    conexao->connectionName = driver.connectionName;
    conexao->driverName = driver.driverName;
    conexao->getDriverFunc = driver.getDriverFunc;
    conexao->libraryName = driver.libraryName;
    conexao->vendorLib = driver.vendorLib;
    conexao->loginPrompt = false;
    // Configuring twice must not leave the first list's lines in front of the second's.
    conexao->setParams(parametrosDriverAntigo(caminho, driverParam, senha));
}

// Guards methods that need CriarConexoes to have run first.
void lancarSeSemConexoes(const db::Connection* principal)
{
    if (!principal)
        throw ESistemaError(QStringLiteral("As conexões com o banco de dados ainda não foram criadas"));
}

} // namespace

// ---------------------------------------------------------------- instance and settings

TSistema::TSistema(ConfiguracaoIni cfg) : m_cfg(std::move(cfg))
{
    // An empty account format means not read yet; FormatoContaContabil tests for that.
    m_formatoContaContabil.clear();
    m_siglaRepresentante = kRepresentanteNaoLido;
}

TSistema::~TSistema()
{
    // In the program the instance lives until the process ends and the application frees
    // these; when it goes earlier, what it created must not outlive it.
    for (QPointer<QObject>* m : {&m_dmIBCadastros, &m_dmIBTipos, &m_dmIBProducao, &m_dmIBFinanceiro,
                                 &m_dmIbAcesso, &m_dmIBTProd, &m_dmIBFatur})
        delete m->data();
    // QPointer turns null when the application has already deleted its object, and deleting null
    // does nothing, so nothing is freed twice.
    for (QPointer<db::Connection>* c :
         {&m_connPrincipal, &m_connConsulta, &m_connCep, &m_connFabrica, &m_connCatalogo, &m_connXml})
        delete c->data();
}

TSistema* TSistema::Instancia()
{
    std::unique_ptr<TSistema>& sistema = instancia();
    // Created on first call only; if reading throws, the exception reaches the caller.
    if (!sistema) {
        const IniFile ini(CaminhoIni());
        // Reading may throw; then no instance is kept and the next call reads again.
        sistema.reset(new TSistema(ConfiguracaoIni::ler(ini, pastaDados())));
    }
    return sistema.get();
}

void TSistema::DestruirInstancia()
{
    // The next Instancia() reads the settings again and builds a fresh instance, with no
    // connections or modules.
    instancia().reset();
}

QString TSistema::CaminhoIni()
{
    return platform::PlatformInfo::settingsDir() + QStringLiteral("/Parametros.ini");
}

QString TSistema::ResolverCaminhoMono(const QString& caminho)
{
    return ConfiguracaoIni::resolverCaminhoMono(caminho, pastaDados());
}

QString TSistema::LerIni(const QString& secao, const QString& chave)
{
    // A missing section or key gives the text ERRO, not an empty string; the file is opened on
    // each call.
    return IniFile(CaminhoIni()).readString(secao, chave, QStringLiteral("ERRO"));
}

TSistema* Sistema()
{
    return TSistema::Instancia();
}

// ---------------------------------------------------------------- connections

void TSistema::CriarConexoes()
{
    // Parented to the application object, so the connections outlive the windows that use them.
    QObject* dono = QCoreApplication::instance();
    for (QPointer<db::Connection>* c :
         {&m_connPrincipal, &m_connConsulta, &m_connCep, &m_connFabrica, &m_connCatalogo, &m_connXml}) {
        // Deleting the old one first lets a second call replace the connections instead of leaving
        // stray ones behind.
        delete c->data();
        *c = new db::Connection(dono);
    }
    m_connPrincipal->setObjectName(QStringLiteral("connPrincipal"));
    // The program's connections wait between a user's actions: a link cut meanwhile costs the
    // next action a new attachment, not an error.
    for (db::Connection* c : {m_connPrincipal.data(), m_connConsulta.data(), m_connCep.data(), m_connFabrica.data(),
                              m_connCatalogo.data(), m_connXml.data()})
        c->setReattachWhenIdleLinkLost(true);
    m_connConsulta->setObjectName(QStringLiteral("connConsulta"));
    m_connCep->setObjectName(QStringLiteral("connCep"));
    m_connFabrica->setObjectName(QStringLiteral("connFabrica"));
    m_connCatalogo->setObjectName(QStringLiteral("connCatalogo"));
    m_connXml->setObjectName(QStringLiteral("connXml"));
}

void TSistema::ConfigurarConexoes()
{
    lancarSeSemConexoes(m_connPrincipal);
    const QString& tipo = m_cfg.tipoBanco;
    const QString aviso =
        QStringLiteral("A versão da biblioteca de acesso ao banco de dados está desatualizada.") +
        QLatin1Char('\r') +
        QStringLiteral("Solicite ao suporte a atualização de seu sistema para versão DEVART.");
    // The two older types must match exactly, case included; the third branch matches any type
    // whose first 14 characters equal its name ignoring case, so a suffix still selects it.
    if (tipo == QLatin1String("InterBase")) {
        // Each call in the two older modes shows this warning once, before any connection is
        // configured.
        MensagemAlerta(aviso);
        configurarInterBase();
    } else if (tipo == QLatin1String("FireBird")) {
        MensagemAlerta(aviso);
        configurarFirebird();
    } else if (tipo.left(14).compare(QLatin1String("DevartFireBird"), Qt::CaseInsensitive) == 0) {
        ConfigurarConexaoDevart(m_connPrincipal, m_cfg.caminhoBanco, m_cfg.senhaBanco);
        ConfigurarConexaoDevart(m_connConsulta, m_cfg.caminhoConsulta, m_cfg.senhaBanco);
        ConfigurarConexaoDevart(m_connCep, m_cfg.caminhoCep, m_cfg.senhaBanco);
        ConfigurarConexaoDevart(m_connFabrica, m_cfg.caminhoFabrica, m_cfg.senhaBanco);
        ConfigurarConexaoDevart(m_connCatalogo, m_cfg.caminhoCatalogo, m_cfg.senhaBanco);
        ConfigurarConexaoDevart(m_connXml, m_cfg.caminhoXml, m_cfg.senhaBanco);
    }
    // Any other type leaves the connections as they are; the first query reports it.
}

void TSistema::configurarInterBase()
{
    const QString func = QStringLiteral("getSQLDriverINTERBASE");
    const QString lib = QStringLiteral("dbexpint.dll");
    auto configurar = [&](db::Connection* c, const QString& nome, const QString& driver,
                          const QString& cliente, const QString& caminho) {
        // The driver name serves both as the connection's driverName and as the DriverName
        // parameter.
        configurarDriverAntigo(c, {nome, driver, func, lib, cliente}, driver, caminho, m_cfg.senhaBanco);
    };
    const QString local = QStringLiteral("IBLocal");
    const QString interbase = QStringLiteral("interbase");
    const QString gds = QStringLiteral("GDS32.dll");
    configurar(m_connPrincipal, local, interbase, gds, m_cfg.caminhoBanco);
    // Only the factory connection has its own name and client library.
    configurar(m_connFabrica, QStringLiteral("IBRemoto"), interbase, QStringLiteral("firebirdclient.dll"),
               m_cfg.caminhoFabrica);
    configurar(m_connConsulta, local, QStringLiteral("Interbase"), QStringLiteral("gds32.dll"),
               m_cfg.caminhoConsulta);
    // connXml is not configured in this mode.
    configurar(m_connCep, local, interbase, gds, m_cfg.caminhoCep);
    configurar(m_connCatalogo, local, interbase, gds, m_cfg.caminhoCatalogo);
}

void TSistema::configurarFirebird()
{
    // One driver description for the four connections; connFabrica and connXml are left as they
    // were.
    const DriverAntigo driver{QStringLiteral("FBLocal"), QStringLiteral("firebird"),
                              QStringLiteral("getSQLDriverINTERBASE"), QStringLiteral("dbexpuibfire15.dll"),
                              QStringLiteral("fbclient.dll")};
    const QString interbase = QStringLiteral("interbase");
    configurarDriverAntigo(m_connPrincipal, driver, interbase, m_cfg.caminhoBanco, m_cfg.senhaBanco);
    configurarDriverAntigo(m_connConsulta, driver, QStringLiteral("Interbase"), m_cfg.caminhoConsulta,
                           m_cfg.senhaBanco);
    configurarDriverAntigo(m_connCep, driver, interbase, m_cfg.caminhoCep, m_cfg.senhaBanco);
    configurarDriverAntigo(m_connCatalogo, driver, interbase, m_cfg.caminhoCatalogo, m_cfg.senhaBanco);
}

void TSistema::ConfigurarConexaoDevart(db::Connection* conexao, const QString& caminho,
                                       const QString& senha) const
{
    if (!conexao) throw ESistemaError(QStringLiteral("Conexão não informada para configurar"));
    // Only the exact text "3" selects the version-3 libraries; any other value, empty included,
    // takes the other set.
    if (m_cfg.versaoFirebird == QLatin1String("3")) {
        conexao->connectionName = QStringLiteral("DevartFirebird");
        conexao->driverName = QStringLiteral("DevartFirebird");
        conexao->getDriverFunc = QStringLiteral("getSQLDriverFirebird");
        conexao->libraryName = QStringLiteral("dbexpida_V5.dll");
        conexao->vendorLib = QStringLiteral("fbclient_V3.dll");
    } else {
        conexao->connectionName = QStringLiteral("Devart InterBase");
        conexao->driverName = QStringLiteral("DevartInterBase");
        conexao->getDriverFunc = QStringLiteral("getSQLDriverInterBase");
        conexao->libraryName = QStringLiteral("dbexpida.dll");
        conexao->vendorLib = QStringLiteral("fbclient.dll");
    }
    conexao->loginPrompt = false;
    // Cleared first so configuring twice does not stack a second parameter list behind the first.
    conexao->clearParams();
    // The DriverName parameter is the same for both library sets.
    conexao->addParam(QStringLiteral("DriverName=DevartInterBase"));
    conexao->addParam(QStringLiteral("Database=") + caminho);
    const UsuarioEstacao estacao = usuarioEstacao();
    // Example: Usuario "est" with Senha empty gives User_Name=est and the configured password;
    // with Usuario empty the user is SYSDBA and Banco/Senha is ignored.
    conexao->addParam(QStringLiteral("User_Name=") + (estacao.nome.isEmpty() ? QStringLiteral("SYSDBA") : estacao.nome));
    conexao->addParam(QStringLiteral("Password=") + (estacao.nome.isEmpty() || estacao.senha.isEmpty() ? senha : estacao.senha));
    conexao->addParam(QStringLiteral("SQLDialect=3"));
    conexao->addParam(QStringLiteral("BlobSize=-1"));
    conexao->addParam(QStringLiteral("LocaleCode=0000"));
    conexao->addParam(QStringLiteral("DevartInterBase TransIsolation=ReadCommited"));
    conexao->addParam(QStringLiteral("WaitOnLocks=True"));
    conexao->addParam(QStringLiteral("OptimizedNumerics=False"));
    conexao->addParam(QStringLiteral("CharLength=0"));
    conexao->addParam(QStringLiteral("EnableBCD=True"));
    conexao->addParam(QStringLiteral("LongStrings=True"));
    conexao->addParam(QStringLiteral("UseQuoteChar=False"));
    conexao->addParam(QStringLiteral("FetchAll=False"));
}

// ---------------------------------------------------------------- data modules

void TSistema::CriarDataModules()
{
    QObject* dono = QCoreApplication::instance();
    // Each module is created by its class name through the registry and parented to the
    // application; the old one is deleted first.
    const std::pair<const char*, QPointer<QObject>*> modulos[] = {
        {"TdmIBCadastros", &m_dmIBCadastros}, {"TdmIBTipos", &m_dmIBTipos},
        {"TdmIBProducao", &m_dmIBProducao},   {"TdmIBFinanceiro", &m_dmIBFinanceiro},
        {"TdmIbAcesso", &m_dmIbAcesso},       {"TdmIBTProd", &m_dmIBTProd},
        {"TdmIBFatur", &m_dmIBFatur}};
    for (const auto& [classe, modulo] : modulos) {
        delete modulo->data();
        *modulo = DataModuleRegistry::create(QString::fromLatin1(classe), dono);
    }
}

AcessoUsuarios* TSistema::acesso() const
{
    // An access object set directly takes precedence; otherwise the cast gives null when the
    // module is missing or of another type.
    if (m_acesso) return m_acesso;
    return dynamic_cast<AcessoUsuarios*>(m_dmIbAcesso.data());
}

// ---------------------------------------------------------------- parameter store

std::unique_ptr<db::Query> TSistema::novaConsulta() const
{
    // The caller owns the query; the connection is null if CriarConexoes has not run.
    auto q = std::make_unique<db::Query>();
    q->setConnection(m_connPrincipal);
    return q;
}

QString TSistema::LerParametro(const QString& grupo, const QString& parametro)
{
    auto q = novaConsulta();
    q->setSql(QStringList{QStringLiteral("select VALOR_PA from PARAM"),
                          QStringLiteral("where GRUPO_PA=:GRUPO"), QStringLiteral("and PARAM_PA=:PARAM")});
    q->paramByName(QStringLiteral("GRUPO")).setAsString(grupo);
    q->paramByName(QStringLiteral("PARAM")).setAsString(parametro);
    try {
        // Only database errors are caught here; they are reported and then thrown again.
        q->open();
    } catch (const db::DatabaseError&) {
        // The embedded engine lets one program at a time open a database file: when the main
        // connection could not attach, and no connection of ours holds the file, the lock on
        // it is another program's.
        const QString banco = m_connPrincipal ? m_connPrincipal->param(QStringLiteral("Database")) : QString();
        // A connected main connection already proves the lock is ours; the loop also accepts any
        // other open connection pointing at the same database path.
        bool nosso = m_connPrincipal && m_connPrincipal->connected();
        for (const auto& c : {m_connPrincipal, m_connConsulta, m_connCep, m_connFabrica, m_connCatalogo, m_connXml})
            nosso = nosso || (c && c->connected() && c->param(QStringLiteral("Database")) == banco);
        // The locked-file message is chosen only for a local file path that another program holds
        // exclusively; remote paths, empty paths and every other failure get the generic message.
        if (!nosso && !banco.isEmpty() && !db::Connection::isRemoteLocation(banco) &&
            db::Connection::fileLockedExclusively(banco))
            MensagemErro(QStringLiteral("O banco de dados \"%1\" está aberto em outro programa deste computador.").arg(banco) +
                         QLatin1Char('\r') +
                         QStringLiteral("Aberto direto pelo arquivo, ele atende um programa por vez. Para usá-lo em "
                                        "vários programas ao mesmo tempo, sirva-o por um servidor Firebird e informe "
                                        "servidor:caminho (por exemplo 127.0.0.1:%1) em [Paths] DB do Parametros.ini.")
                             .arg(banco));
        else
            MensagemErro(QStringLiteral("Erro ao abrir a tabela PARAM") + QLatin1Char('\r') +
                         QStringLiteral("Verifique a Conexão com o Banco de Dados."));
        // Rethrown so the caller still sees the failure after the user is told.
        throw;
    }
    // No row gives an empty string; with several rows the first one's value is returned.
    return q->eof() ? QString() : q->fieldByName(QStringLiteral("VALOR_PA")).asString();
}

int TSistema::LerParametroInteiro(const QString& grupo, const QString& parametro)
{
    // Example: " 12 " reads as 12; a missing parameter, or text that is not a number, reads as 0.
    return IniFile::parseInteger(LerParametro(grupo, parametro).trimmed()).value_or(0);
}

void TSistema::GravarParametro(const QString& grupo, const QString& parametro, const QString& valor)
{
    // The lookup query lives in its own block, so it is gone before the write statement is built;
    // database errors from either go to the caller unreported.
    bool existe = false;
    {
        auto q = novaConsulta();
        q->setSql(QStringList{QStringLiteral("select VALOR_PA from PARAM"),
                              QStringLiteral("where GRUPO_PA=:GRUPO"),
                              QStringLiteral("and PARAM_PA=:PARAM")});
        q->paramByName(QStringLiteral("GRUPO")).setAsString(grupo);
        q->paramByName(QStringLiteral("PARAM")).setAsString(parametro);
        q->open();
        existe = !q->eof();
    }
    auto q = novaConsulta();
    if (existe)
        q->setSql(QStringList{QStringLiteral("update PARAM set VALOR_PA=:VALOR"),
                              QStringLiteral("where GRUPO_PA=:GRUPO"),
                              QStringLiteral("and PARAM_PA=:PARAM")});
    else
        q->setSql(QStringList{QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA)"),
                              QStringLiteral("values (:GRUPO, :PARAM, :VALOR)")});
    q->paramByName(QStringLiteral("GRUPO")).setAsString(grupo);
    q->paramByName(QStringLiteral("PARAM")).setAsString(parametro);
    q->paramByName(QStringLiteral("VALOR")).setAsString(valor);
    q->execSql();
}

int TSistema::QtdeNumerosGrade()
{
    const int qtde = LerParametroInteiro(QStringLiteral("PRODUTO"), QStringLiteral("QTDE_NUMEROS_GRADE"));
    // Zero, whether stored, missing or unreadable, gives 15.
    return qtde == 0 ? 15 : qtde;
}

// ---------------------------------------------------------------- server services

QDateTime TSistema::DataServidor()
{
    return DataServidor(m_connPrincipal.data());
}

QDateTime TSistema::DataServidor(db::Connection* conexao)
{
    db::Query q;
    q.setConnection(conexao);
    // The timestamp is the server's; the table needs at least one row, and with several rows the
    // first is used.
    q.setSql(QStringList{QStringLiteral("select cast('now' as timestamp) as DATA_SERVIDOR from CONFIG")});
    q.open();
    // Postings write this date; with no row there is no server date, and the workstation's
    // clock must not stand in for it.
    if (q.eof())
        throw ESistemaError(
            QStringLiteral("Não foi possível obter a data do servidor: a tabela CONFIG está vazia"));
    return q.fieldByName(QStringLiteral("DATA_SERVIDOR")).asDateTime();
}

QString TSistema::VersaoEngine()
{
    auto q = novaConsulta();
    q->setSql(QStringList{
        QStringLiteral("SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION') as version from rdb$database")});
    q->open();
    // An empty string when the query returns no row.
    return q->eof() ? QString() : q->fieldByName(QStringLiteral("VERSION")).asString();
}

QString TSistema::SiglaRepresentante()
{
    // Read once per instance; an empty result is cached as well, so the table is not asked again.
    if (m_siglaRepresentante == kRepresentanteNaoLido) {
        auto q = novaConsulta();
        q->setSql(QStringList{QStringLiteral("Select SIGLAREP from CONFIG")});
        q->open();
        m_siglaRepresentante = q->eof() ? QString() : q->fieldByName(QStringLiteral("SIGLAREP")).asString();
    }
    return m_siglaRepresentante;
}

bool TSistema::FornecedorSincronizado(int codigo)
{
    // Without a representative code the answer is false and no query runs.
    if (SiglaRepresentante().isEmpty()) return false;
    auto q = novaConsulta();
    q->setSql(QStringList{
        QStringLiteral("select count(*) QTDE_REG from SINC_FORNECEDORES where FORNECEDOR_SF = :FORNECEDOR")});
    q->paramByName(QStringLiteral("FORNECEDOR")).setAsInteger(codigo);
    q->open();
    return !q->eof() && q->fieldByName(QStringLiteral("QTDE_REG")).asInteger() > 0;
}

QString TSistema::FormatoContaContabil()
{
    // Only a non-empty format is cached; a stored empty value is read from the table again on each
    // call.
    if (!m_formatoContaContabil.isEmpty()) return m_formatoContaContabil;
    bool achou = false;
    {
        auto q = novaConsulta();
        q->setSql(QStringList{QStringLiteral(
            "select VALOR_PA from PARAM where GRUPO_PA='CONTA_CONTABIL' and PARAM_PA = 'FORMATO' ")});
        q->open();
        if (!q->eof()) {
            achou = true;
            m_formatoContaContabil = q->fieldByName(QStringLiteral("VALOR_PA")).asString();
        }
    }
    // With no row in PARAM, the format comes from the settings file and is written to PARAM, so
    // later reads find it there.
    if (!achou) {
        const QString formato = LerIni(QStringLiteral("CODIGO DE CLASSIFICACAO"), QStringLiteral("Formato"));
        auto q = novaConsulta();
        q->setSql(QStringList{QStringLiteral(
            "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values (:GRUPO, :PARAM, :VALOR)")});
        q->paramByName(QStringLiteral("GRUPO")).setAsString(QStringLiteral("CONTA_CONTABIL"));
        q->paramByName(QStringLiteral("PARAM")).setAsString(QStringLiteral("FORMATO"));
        q->paramByName(QStringLiteral("VALOR")).setAsString(formato);
        q->execSql();
        m_formatoContaContabil = formato;
    }
    return m_formatoContaContabil;
}

QString TSistema::FormatarConta(const QString& codigo)
{
    return FormatarContaComFormato(FormatoContaContabil(), codigo);
}

QString TSistema::FormatarContaComFormato(const QString& formato, const QString& codigo)
{
    // A code with any character other than a digit comes back unchanged; an empty code gives an
    // empty result.
    for (const QChar c : codigo)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return codigo;
    QString resultado;
    qsizetype posFormato = 0;
    qsizetype posCodigo = 0;
    // Each two characters of the format give the length of one group. Example: format "010203"
    // with code "123456" gives "1.23.456", with "1234" gives "1.23.4" (the last group takes what
    // is left), and format "0102" with "12345" gives "1.23", dropping the digits the format does
    // not cover; an odd last character of the format is ignored.
    while (formato.size() - posFormato >= 2 && posCodigo < codigo.size()) {
        const int n = IniFile::parseInteger(formato.mid(posFormato, 2)).value_or(0);
        // A pair that does not read as a positive number returns the code unformatted.
        if (n <= 0) return codigo;
        const qsizetype tamanho = std::min<qsizetype>(n, codigo.size() - posCodigo);
        if (!resultado.isEmpty()) resultado += QLatin1Char('.');
        resultado += codigo.mid(posCodigo, tamanho);
        posFormato += 2;
        posCodigo += tamanho;
    }
    return resultado;
}

// ---------------------------------------------------------------- messages

void TSistema::MensagemAlerta(const QString& texto)
{
    Alerta(texto);
}

void TSistema::MensagemErro(const QString& texto)
{
    Erro(texto);
}

void Alerta(const QString& texto)
{
    // These helpers go through the installed boxes, so under tests they are recorded instead of
    // shown.
    MessageBoxes::current().warning(QStringLiteral("Alerta"), texto);
}

void Erro(const QString& texto)
{
    MessageBoxes::current().error(QStringLiteral("Erro"), texto);
}

void Informacao(const QString& texto)
{
    MessageBoxes::current().information(QStringLiteral("Informação"), texto);
}

bool Confirmacao(const QString& texto, MessageBoxes::QuestionOptions botoes)
{
    // Returns the Yes/No answer; with the recording default and nothing queued, that is false.
    return MessageBoxes::current().question(QStringLiteral("Confirmação"), texto, botoes);
}

// ---------------------------------------------------------------- dataset helpers

void TSistema::PreencherDataSet(db::ClientDataSet& dataSet, const QString& sql)
{
    auto q = novaConsulta();
    q->setSql(sql);
    db::Query::Rows lidas = q->readAll();
    // The field list and the values read are handed to the data set in one call.
    dataSet.setData(lidas.fields, std::move(lidas.values));
}

void TSistema::vincularConexoes(QObject* dono)
{
    if (!dono) return;
    db::Connection* conexao = m_connPrincipal;
    // findChildren searches all descendants, not just direct children; a null main connection is
    // set as null.
    for (db::Query* q : dono->findChildren<db::Query*>())
        q->setConnection(conexao);
    for (db::StoredProc* sp : dono->findChildren<db::StoredProc*>())
        sp->setConnection(conexao);
    // The suite's own controls that read the database expose their connection as a
    // "conexao" property, declared or dynamic.
    const QMetaType tipoConexao = QMetaType::fromType<db::Connection*>();
    for (QObject* filho : dono->findChildren<QObject*>()) {
        const QMetaObject* meta = filho->metaObject();
        const int indice = meta->indexOfProperty(kPropriedadeConexao);
        // A declared property is written only when its type is a connection pointer and it is
        // writable; a dynamic one only when it already holds a connection pointer.
        if (indice >= 0) {
            const QMetaProperty propriedade = meta->property(indice);
            if (propriedade.metaType() == tipoConexao && propriedade.isWritable())
                propriedade.write(filho, QVariant::fromValue(conexao));
        } else if (filho->dynamicPropertyNames().contains(kPropriedadeConexao) &&
                   filho->property(kPropriedadeConexao).metaType() == tipoConexao) {
            filho->setProperty(kPropriedadeConexao, QVariant::fromValue(conexao));
        }
    }
}

void TSistema::AtribuirConexao(QObject* janela)
{
    vincularConexoes(janela);
}

void TSistema::AtribuirConexaoModulo(QObject* modulo)
{
    vincularConexoes(modulo);
}

int TSistema::ContarRegistros(const db::ClientDataSet* dataSet)
{
    // A null or inactive data set counts as zero.
    if (!dataSet || !dataSet->active()) return 0;
    return dataSet->recordCount();
}

void TSistema::DefinirCamposChave(db::ClientDataSet& dataSet, const QString& campos)
{
    const QString chaves = campos.toUpper();
    // Every field stays in updates; fields named in the list, ignoring case, also go into the
    // WHERE and the key, and all others are taken out of both.
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        db::FieldDef& campo = dataSet.fieldDef(i);
        const bool chave = chaves.contains(campo.name.toUpper());
        campo.inUpdate = true;
        campo.inWhere = chave;
        campo.inKey = chave;
    }
}

void TSistema::SomenteDigitos(QChar& tecla)
{
    const bool digito = tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9');
    // Digits and backspace (0x08) pass; any other key becomes a null character.
    if (!digito && tecla != QChar(0x08)) tecla = QChar();
}

QStringList TSistema::FiliaisUsuario()
{
    AcessoUsuarios* a = acesso();
    // An empty list when there is no access module.
    return a ? a->filiaisDoUsuario(m_usuarioLogado) : QStringList();
}

bool TSistema::UsuarioNoGrupo(const QString& descricaoGrupo)
{
    AcessoUsuarios* a = acesso();
    if (!a || m_gruposUsuario.isEmpty()) return false;
    const QString codigo = a->codigoDoGrupo(descricaoGrupo).trimmed();
    if (codigo.isEmpty()) return false;
    // Compared code by code: a plain text search would find group 1 inside 12.
    for (const QString& grupo : m_gruposUsuario.split(QLatin1Char('-')))
        if (grupo.trimmed() == codigo) return true;
    return false;
}

double TSistema::Arredondar(int casas, double valor)
{
    // Whole values come back unchanged.
    if (valor == std::trunc(valor)) return valor;
    const double p = std::pow(10.0, casas);
    // Fifteen significant digits drop the binary noise: 2.675 * 100 is 267.49999...
    const double x = QString::number(p * valor, 'g', 15).toDouble();
    double inteiro = std::trunc(x);
    const double fracao = x - inteiro;
    // Halves round away from zero. Example: casas 2 and 2.675 give x = 267.5, the fraction 0.5
    // raises it to 268, result 2.68; -2.675 gives -2.68.
    if (fracao >= 0.5)
        inteiro += 1;
    else if (fracao <= -0.5)
        inteiro -= 1;
    return inteiro / p;
}

// ------------------------------------------- posting checks, saved queries, words

bool TSistema::MovimentoFechado(int filial, const QString& setor, const QDateTime& data)
{
    // A new checker on the main connection for each call.
    FechamentoMovimento fechamento(m_connPrincipal);
    return fechamento.MovimentoFechado(filial, setor, data);
}

void TSistema::SalvarSQL(db::Query& query)
{
    // The query's own text changes too, since GravarSQL prunes its unused left joins; the file
    // name is the query's objectName.
    SqlSaver::GravarSQL(query);
}

QString TSistema::Extenso(double valor, const QString& modo)
{
    return ValorPorExtenso::Extenso(valor, modo);
}
