/*
 * Tests how the system services singleton loads its settings, sets up its six database connections
 * and creates its data modules. The ConfiguracaoIni tests parse INI text in memory through
 * IniFile::fromText. The fixture tests instead write Parametros.ini into a temporary executable
 * folder and call Sistema(), which reads that file when it builds the instance. Connections must
 * be created with CriarConexoes before ConfigurarConexoes fills them; the reverse order throws.
 * Message boxes are recorded by the fixture, so tests can count warnings, and data module
 * factories are registered globally and removed again in TearDown.
 */
#include "SistemaTestFixture.h"

#include "core/ConfiguracaoIni.h"
#include "core/DataModuleRegistry.h"
#include "core/ESistemaError.h"
#include "core/IniFile.h"
#include "db/Connection.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Expected text of the ESistemaError raised when [Banco] Banco is absent; both the fixture tests
// and the message table compare against it.
const QString kFaltaBanco = QStringLiteral("Banco de dados não configurado no arquivo INI");

// The executable folder only matters for MONO: paths, so tests that check path resolution pass
// their own folder.
ConfiguracaoIni lerTexto(const QString& text, const QString& exeDir = QStringLiteral("/opt/gavinet"))
{
    return ConfiguracaoIni::ler(IniFile::fromText(text), exeDir);
}

// Returns the caught message, or a marker text when reading succeeds, so an unexpected success
// shows up as a mismatching string instead of aborting the loop.
QString mensagemDe(const QString& text)
{
    try {
        // Only ESistemaError is caught; any other exception escapes and fails the whole test.
        lerTexto(text);
    } catch (const ESistemaError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

using SistemaSettingsTest = SistemaTestFixture;

// A failed creation must leave no half-built instance behind, so a second call fails with the same
// message instead of returning a broken object.
TEST_F(SistemaSettingsTest, MissingDatabaseTypeFailsEveryTimeAndKeepsNoInstance)
{
    // No file at all: every key takes its default, so the type is missing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            // The returned pointer is ignored; only whether the call throws matters.
            Sistema();
            FAIL() << "Sistema() should fail without a database type";
        } catch (const ESistemaError& e) {
            EXPECT_EQ(e.message(), kFaltaBanco);
        }
    }
    // The next call reads the file again, so fixing it is enough.
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n"));
    ASSERT_NE(Sistema(), nullptr);
    EXPECT_EQ(Sistema()->TipoBanco(), QStringLiteral("DevartFireBird"));
    // Once creation has succeeded, every later call returns the same pointer.
    EXPECT_EQ(Sistema(), Sistema());
}

// A conversion error also leaves no instance, so rewriting the file with a valid integer is enough
// for the next call to succeed and read 4.
TEST_F(SistemaSettingsTest, ConversionErrorKeepsNoInstance)
{
    // Banco is given, so the only failure left is the conversion of Linhas.
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n[OBS]\nLinhas=abc\n"));
    EXPECT_THROW(Sistema(), ESistemaError);
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n[OBS]\nLinhas=4\n"));
    EXPECT_EQ(Sistema()->Configuracao().obsLinhas, 4);
}

// Each row pairs INI text with the exact message it must raise. The last two rows fix the order of
// the checks: with both Dias and DiasDeAte invalid, the DiasDeAte value is the one reported, and a
// bad integer is reported even when Banco is missing.
TEST(ConfiguracaoIniTest, FailuresCarryTheirOwnMessage)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"[OBS]\nLinhas=5\n", "Banco de dados não configurado no arquivo INI"},
        {"[Banco]\nBanco=X\n[OBS]\nLinhas=abc\n", "'abc' não é um valor inteiro válido"},
        {"[Banco]\nBanco=X\n[OBS]\nCaracteresLinha=1x\n", "'1x' não é um valor inteiro válido"},
        // An empty value is not the missing key's "0".
        {"[Banco]\nBanco=X\n[OBS]\nLinhas=\n", "'' não é um valor inteiro válido"},
        {"[Banco]\nBanco=X\n[Intervalo Dias Dup]\nDias=trinta\n", "'trinta' não é um valor inteiro válido"},
        {"[Banco]\nBanco=X\n[Intervalo Dias Dup]\nDiasDeAte=7d\n", "'7d' não é um valor inteiro válido"},
        // DiasDeAte is converted before Dias, and the conversions come before the type check.
        {"[Intervalo Dias Dup]\nDias=a\nDiasDeAte=b\n", "'b' não é um valor inteiro válido"},
        {"[OBS]\nLinhas=x\n", "'x' não é um valor inteiro válido"},
    };
    // Streaming c.text into the expectation names the failing row in the output.
    for (const auto& c : cases)
        EXPECT_EQ(mensagemDe(QString::fromUtf8(c.text)), QString::fromUtf8(c.message)) << c.text;
}

// With only the type given, every other field takes the default asserted below. CHAVE falls back
// to "1", so the password is the one the key table gives for 1.
TEST(ConfiguracaoIniTest, DefaultsWhenOnlyTheDatabaseTypeIsGiven)
{
    const ConfiguracaoIni c = lerTexto(QStringLiteral("[Banco]\nBanco=DevartFireBird\n"));
    EXPECT_EQ(c.versaoFirebird, QStringLiteral("2.5"));
    EXPECT_EQ(c.obsLinhas, 0);
    EXPECT_EQ(c.obsCaracteresLinha, 0);
    EXPECT_EQ(c.movtoLanctoForCli, QStringLiteral("ERRO"));
    EXPECT_EQ(c.lancamentoAdd, QStringLiteral("ADDERRO"));
    EXPECT_EQ(c.intervaloDiasTexto, QStringLiteral("INTERRO"));
    // The absent interval keys read as no value, the same result an explicit DiasDeAte=INTERRO
    // gives in the next test.
    EXPECT_FALSE(c.intervaloDias.has_value());
    EXPECT_FALSE(c.intervaloDiasDeAte.has_value());
    EXPECT_EQ(c.caminhoBanco, QStringLiteral("PATHERROR"));
    EXPECT_EQ(c.caminhoXml, QStringLiteral("PATHERROR"));
    EXPECT_EQ(c.caminhoConsulta, QStringLiteral("PATHCONSERROR"));
    EXPECT_EQ(c.tamanhoGrade, 25);
    EXPECT_EQ(c.tituloRelatorio, QStringLiteral(" "));
    EXPECT_EQ(c.codigoEmpresa, QStringLiteral(" "));
    EXPECT_EQ(c.pastaRelatorios, QStringLiteral("C:\\Temp"));
    EXPECT_EQ(c.grupoSolado, QStringLiteral("08"));
    EXPECT_EQ(c.avisoDebSitQ, QStringLiteral("10"));
    EXPECT_EQ(c.filialEstoque, 100);
    EXPECT_EQ(c.qtdeMpFichaProdLinhas, 30);
    EXPECT_EQ(c.notaTamLinhaExt, 100);
    EXPECT_EQ(c.tipoAtualizacaoProducao, 2);
    EXPECT_TRUE(c.padronizacaoCodigoAutomatico);
    EXPECT_TRUE(c.pedidoVendaNumeroAutomatico);
    EXPECT_TRUE(c.exibeFoto);
    EXPECT_TRUE(c.quitarDuplicatas);
    EXPECT_EQ(c.corRelBarras, 1);
    EXPECT_EQ(c.chaveBanco, QStringLiteral("1"));
    EXPECT_EQ(c.senhaBanco, QStringLiteral("plumbtree"));
    EXPECT_TRUE(c.filialPadrao.isEmpty());
    EXPECT_TRUE(c.tiposNSai.isEmpty());
    EXPECT_TRUE(c.bloqueioCliente.isEmpty());
    EXPECT_TRUE(c.situacaoItemPedidoVenda.isEmpty());
}

// Shows how each kind of value is converted. Section names may contain blanks, "s", "N" and "NAO"
// all read as false, a decimal comma is accepted, and a whole section can be read as a list.
TEST(ConfiguracaoIniTest, ReadsGivenValuesWithTheirConversions)
{
    const ConfiguracaoIni c = lerTexto(QStringLiteral("[Banco]\nBanco=FireBird\nVersaoFirebird=3\nCHAVE=3\n"
                                                      "[OBS]\nLinhas=4\nCaracteresLinha=80\n"
                                                      "[Intervalo Dias Dup]\nDias=30\nDiasDeAte=INTERRO\n"
                                                      "[CodigoDaEmpresa]\nCodEmpresa=07\n"
                                                      "[PADRONIZACAO]\nCODAUTOINC=s\n"
                                                      "[GERAL]\nEXIBE_FOTO=N\n"
                                                      "[AvisoDeb]\nQuitarDups=NAO\n"
                                                      "[MPCorOuCor]\nRelBarras=258\n"
                                                      "[Diferenca]\nMaxima=0,05\n"
                                                      "[RelatorioWQL]\nPastaFotos=C:\\Fotos\n"
                                                      "[BloqueioCliente]\nA=1\nB=2\n"));
    EXPECT_EQ(c.tipoBanco, QStringLiteral("FireBird"));
    EXPECT_EQ(c.versaoFirebird, QStringLiteral("3"));
    EXPECT_EQ(c.senhaBanco, QStringLiteral("TobRun47"));
    EXPECT_EQ(c.obsLinhas, 4);
    EXPECT_EQ(c.obsCaracteresLinha, 80);
    // intervaloDias is optional, so comparing it with 30 checks both that a value is present and
    // what it is.
    EXPECT_EQ(c.intervaloDias, 30);
    // The text INTERRO is taken as "no value", not as a conversion error.
    EXPECT_FALSE(c.intervaloDiasDeAte.has_value());
    EXPECT_EQ(c.codigoEmpresa, QStringLiteral("07"));
    // Flags are true for exactly "S".
    EXPECT_FALSE(c.padronizacaoCodigoAutomatico);
    EXPECT_FALSE(c.exibeFoto);
    EXPECT_FALSE(c.quitarDuplicatas);
    // RelBarras=258 comes back as 2, so the field does not hold the raw integer from the file.
    EXPECT_EQ(c.corRelBarras, 2);
    // The comma in "0,05" is read as the decimal separator.
    EXPECT_DOUBLE_EQ(c.diferencaMaxima, 0.05);
    EXPECT_EQ(c.pastaFotos, QStringLiteral("C:\\Fotos"));
    // A whole section is returned as its "key=value" lines, in file order.
    EXPECT_EQ(c.bloqueioCliente, (QStringList{QStringLiteral("A=1"), QStringLiteral("B=2")}));
}

// CHAVE values "1" to "8" each select a password. Any other text, including "0", "9", an empty
// value and "01", gives an empty password, so the key is matched as exact text rather than as a
// number.
TEST(ConfiguracaoIniTest, PasswordFollowsTheKeyTable)
{
    const struct
    {
        const char* chave;
        const char* senha;
    } cases[] = {{"1", "plumbtree"}, {"2", "pawdrt51"}, {"3", "TobRun47"}, {"4", "taWreK63"},
                 {"5", "suB27Hop"},  {"6", "Ked39fuN"}, {"7", "jol52wub"}, {"8", "ruv44tep"},
                 {"9", ""},          {"0", ""},         {"01", ""},        {"", ""}};
    for (const auto& c : cases) {
        const ConfiguracaoIni cfg =
            lerTexto(QStringLiteral("[Banco]\nBanco=X\nCHAVE=%1\n").arg(QString::fromLatin1(c.chave)));
        EXPECT_EQ(cfg.senhaBanco, QString::fromLatin1(c.senha)) << "CHAVE=" << c.chave;
    }
}

// Only DB, DB_CATALOGO, DBCEP and DB_XML may resolve a MONO: prefix, which is matched in any case.
// DB_FABRICA and DBCons keep it as written. The rest of the text is appended to the folder plus
// "bdados/". Here the folder already ends in "/", so no second slash is added: "/opt/gavinet/"
// gives "/opt/gavinet/bdados/dados.fdb". An empty rest ("Mono:") yields the bdados folder itself.
TEST(ConfiguracaoIniTest, MonoPathsResolveOnlyForTheFourDatabasesThatAllowIt)
{
    const ConfiguracaoIni c = lerTexto(QStringLiteral("[Banco]\nBanco=X\n[Paths]\n"
                                                      "DB=MONO:dados.fdb\n"
                                                      "DB_CATALOGO=mono:cat.fdb\n"
                                                      "DBCEP=Mono:\n"
                                                      "DB_XML=servidor:C:\\xml.fdb\n"
                                                      "DB_FABRICA=MONO:fab.fdb\n"
                                                      "DBCons=MONO:cons.fdb\n"),
                                       QStringLiteral("/opt/gavinet/"));
    EXPECT_EQ(c.caminhoBanco, QStringLiteral("/opt/gavinet/bdados/dados.fdb"));
    EXPECT_EQ(c.caminhoCatalogo, QStringLiteral("/opt/gavinet/bdados/cat.fdb"));
    EXPECT_EQ(c.caminhoCep, QStringLiteral("/opt/gavinet/bdados/"));
    EXPECT_EQ(c.caminhoXml, QStringLiteral("servidor:C:\\xml.fdb"));
    EXPECT_EQ(c.caminhoFabrica, QStringLiteral("MONO:fab.fdb"));
    EXPECT_EQ(c.caminhoConsulta, QStringLiteral("MONO:cons.fdb"));
}

// The prefix counts only as "MONO:" at the very start of the text. "x:MONO:a", " MONO:a" and
// "MONO" without a colon come back unchanged. A folder without a trailing slash gets one inserted
// before "bdados".
TEST_F(SistemaSettingsTest, ResolverCaminhoMonoUsesTheExecutableFolder)
{
    const QString dir = exeDir();
    EXPECT_EQ(TSistema::ResolverCaminhoMono(QStringLiteral("MONO:dados.fdb")),
              dir + QStringLiteral("/bdados/dados.fdb"));
    EXPECT_EQ(TSistema::ResolverCaminhoMono(QStringLiteral("x:MONO:a")), QStringLiteral("x:MONO:a"));
    EXPECT_EQ(TSistema::ResolverCaminhoMono(QStringLiteral("MONO")), QStringLiteral("MONO"));
    EXPECT_EQ(TSistema::ResolverCaminhoMono(QStringLiteral(" MONO:a")), QStringLiteral(" MONO:a"));
}

// LerIni rereads the file on every call and matches section and key names in any case. A missing
// key returns "ERRO", while the instance keeps the settings it read at creation.
TEST_F(SistemaSettingsTest, LerIniReadsTheFileAgainOnEveryCall)
{
    // A valid Banco line is needed so that Sistema() can be created before LerIni is exercised.
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n[CODIGO DE CLASSIFICACAO]\nFormato=0101\n"));
    ASSERT_NE(Sistema(), nullptr);
    EXPECT_EQ(TSistema::LerIni(QStringLiteral("codigo de classificacao"), QStringLiteral("FORMATO")),
              QStringLiteral("0101"));
    writeIni(QStringLiteral("[Banco]\nBanco=Outro\n[CODIGO DE CLASSIFICACAO]\nFormato=0202\n"));
    EXPECT_EQ(TSistema::LerIni(QStringLiteral("CODIGO DE CLASSIFICACAO"), QStringLiteral("Formato")),
              QStringLiteral("0202"));
    EXPECT_EQ(TSistema::LerIni(QStringLiteral("CODIGO DE CLASSIFICACAO"), QStringLiteral("Outra")),
              QStringLiteral("ERRO"));
    // The settings read at creation stay as they were.
    EXPECT_EQ(Sistema()->TipoBanco(), QStringLiteral("DevartFireBird"));
}

// The accessors return what was read at creation. Only DB has a MONO: prefix here, so it alone
// becomes a path under the executable folder; the other paths pass through as written. Because
// [BloqueioCliente] is absent, its list is empty.
TEST_F(SistemaSettingsTest, NamedPropertiesAndSectionsComeFromTheFile)
{
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=2\n"
                            "[Paths]\nDB=MONO:principal.fdb\nDBCons=cons.fdb\nDBCEP=cep.fdb\n"
                            "DB_FABRICA=fab.fdb\nDB_CATALOGO=cat.fdb\nDB_XML=xml.fdb\n"
                            "[CodigoDaEmpresa]\nCodEmpresa=01\n[CabecPad]\nTituloRel=Calçados Exemplo\n"
                            "[TiposNSai]\n1=Venda\n[SituacaoItemPedidoVenda]\nA=Aberto\n"));
    TSistema* s = Sistema();
    EXPECT_EQ(s->VersaoFirebird(), QStringLiteral("3"));
    EXPECT_EQ(s->ChaveBanco(), QStringLiteral("2"));
    EXPECT_EQ(s->SenhaBanco(), QStringLiteral("pawdrt51"));
    EXPECT_EQ(s->CaminhoBanco(), exeDir() + QStringLiteral("/bdados/principal.fdb"));
    EXPECT_EQ(s->CaminhoConsulta(), QStringLiteral("cons.fdb"));
    EXPECT_EQ(s->CaminhoCep(), QStringLiteral("cep.fdb"));
    EXPECT_EQ(s->CaminhoFabrica(), QStringLiteral("fab.fdb"));
    EXPECT_EQ(s->CaminhoCatalogo(), QStringLiteral("cat.fdb"));
    EXPECT_EQ(s->CaminhoXml(), QStringLiteral("xml.fdb"));
    EXPECT_EQ(s->CodigoEmpresa(), QStringLiteral("01"));
    EXPECT_EQ(s->TituloRelatorio(), QStringLiteral("Calçados Exemplo"));
    EXPECT_EQ(s->TiposNSai(), QStringList{QStringLiteral("1=Venda")});
    EXPECT_TRUE(s->BloqueioCliente().isEmpty());
    EXPECT_EQ(s->SituacaoItemPedidoVenda(), QStringList{QStringLiteral("A=Aberto")});
}

// ------------------------------------------------------------------- connections

const QString kAviso =
    QStringLiteral("A versão da biblioteca de acesso ao banco de dados está desatualizada.\r"
                   "Solicite ao suporte a atualização de seu sistema para versão DEVART.");

// Expected Devart parameter list. It is compared with QStringList equality, so both the order and
// the exact spelling of every entry matter.
QStringList devartParams(const QString& path, const QString& password)
{
    return {QStringLiteral("DriverName=DevartInterBase"),
            QStringLiteral("Database=") + path,
            QStringLiteral("User_Name=SYSDBA"),
            QStringLiteral("Password=") + password,
            QStringLiteral("SQLDialect=3"),
            QStringLiteral("BlobSize=-1"),
            QStringLiteral("LocaleCode=0000"),
            QStringLiteral("DevartInterBase TransIsolation=ReadCommited"),
            QStringLiteral("WaitOnLocks=True"),
            QStringLiteral("OptimizedNumerics=False"),
            QStringLiteral("CharLength=0"),
            QStringLiteral("EnableBCD=True"),
            QStringLiteral("LongStrings=True"),
            QStringLiteral("UseQuoteChar=False"),
            QStringLiteral("FetchAll=False")};
}

// Expected parameter list for the older drivers. The driver name is passed in because it differs
// in case between connections (interbase versus Interbase).
QStringList olderParams(const QString& path, const QString& driverName, const QString& password)
{
    return {QStringLiteral("BlobSize=-1"),
            QStringLiteral("CommitRetain= False"),
            QStringLiteral("Database=") + path,
            QStringLiteral("DriverName=") + driverName,
            QStringLiteral("LocaleCode=0000"),
            QStringLiteral("Password=") + password,
            QStringLiteral("RoleName=RoleName"),
            QStringLiteral("SQLDialect=3"),
            QStringLiteral("Interbase TransIsolation=ReadCommited"),
            QStringLiteral("User_Name=sysdba"),
            QStringLiteral("WaitOnLocks=True")};
}

// Adds a helper that writes a complete settings file with CHAVE=4 and six distinct paths, so each
// connection can be checked against its own path and the key-4 password.
class SistemaConexoesTest : public SistemaTestFixture
{
protected:
    // Calls CriarConexoes before ConfigurarConexoes, the order the code requires; the other order
    // throws, as the last connection test shows.
    TSistema* configure(const QString& tipo, const QString& versao = QStringLiteral("2.5"))
    {
        writeIni(QStringLiteral("[Banco]\nBanco=%1\nVersaoFirebird=%2\nCHAVE=4\n"
                                "[Paths]\nDB=p.fdb\nDBCons=c.fdb\nDBCEP=cep.fdb\nDB_FABRICA=f.fdb\n"
                                "DB_CATALOGO=cat.fdb\nDB_XML=x.fdb\n")
                     .arg(tipo, versao));
        TSistema* s = Sistema();
        s->CriarConexoes();
        s->ConfigurarConexoes();
        return s;
    }
};

// CriarConexoes alone yields six connections, each named after its accessor, owned by the
// application object, without parameters and not connected.
TEST_F(SistemaConexoesTest, SixUnconfiguredConnectionsOwnedByTheApplication)
{
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n"));
    TSistema* s = Sistema();
    s->CriarConexoes();
    const QList<db::Connection*> all{s->connPrincipal(), s->connConsulta(), s->connCep(),
                                     s->connFabrica(),   s->connCatalogo(), s->connXml()};
    const QStringList names{QStringLiteral("connPrincipal"), QStringLiteral("connConsulta"),
                            QStringLiteral("connCep"),       QStringLiteral("connFabrica"),
                            QStringLiteral("connCatalogo"),  QStringLiteral("connXml")};
    for (int i = 0; i < all.size(); ++i) {
        ASSERT_NE(all[i], nullptr);
        EXPECT_EQ(all[i]->objectName(), names[i]);
        EXPECT_EQ(all[i]->parent(), QCoreApplication::instance());
        EXPECT_TRUE(all[i]->params().isEmpty());
        EXPECT_FALSE(all[i]->connected());
    }
    // Destroying the instance takes its connections along.
    QPointer<db::Connection> principal = s->connPrincipal();
    // The instance deletes its connections even though the application object is their parent, so
    // the QPointer becomes null.
    TSistema::DestruirInstancia();
    EXPECT_TRUE(principal.isNull());
}

// Per the cases, the older modes need the exact spelling "InterBase" or "FireBird". Devart mode
// accepts DevartFireBird in any case, and "DEVARTFIREBIRD25" counts as well, while "DevartFire"
// and the spaced form do not. Unmatched types leave every connection unconfigured. Only the older
// modes show exactly one warning box, carrying kAviso.
TEST_F(SistemaConexoesTest, DriverModeFollowsTheDatabaseType)
{
    enum class Mode
    {
        None,
        InterBase,
        Firebird,
        Devart
    };
    const struct
    {
        const char* tipo;
        Mode mode;
    } cases[] = {{"InterBase", Mode::InterBase},   {"FireBird", Mode::Firebird},
                 {"firebird", Mode::None},         {"interbase", Mode::None},
                 {"DevartFireBird", Mode::Devart}, {"DEVARTFIREBIRD25", Mode::Devart},
                 {"devartfirebird", Mode::Devart}, {"DevartFire", Mode::None},
                 {"Devart FireBird", Mode::None},  {"ERRADO", Mode::None}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tipo);
        // Each row starts from a fresh instance and an empty box record, so the count below covers
        // only this row's configuration.
        TSistema::DestruirInstancia();
        m_boxes.clear();
        TSistema* s = configure(QString::fromLatin1(c.tipo));
        db::Connection* p = s->connPrincipal();
        const bool older = c.mode == Mode::InterBase || c.mode == Mode::Firebird;
        // ASSERT stops the row here, so a wrong box count does not also produce misleading checks
        // on the box contents.
        ASSERT_EQ(m_boxes.count(), older ? 1 : 0);
        if (older) {
            EXPECT_EQ(m_boxes.last().kind, MessageBoxes::Kind::Warning);
            EXPECT_EQ(m_boxes.last().text, kAviso);
        }
        switch (c.mode) {
        case Mode::None:
            // Both the main and the XML connection are checked to confirm that no mode touched any
            // connection.
            EXPECT_TRUE(p->params().isEmpty());
            EXPECT_TRUE(s->connXml()->params().isEmpty());
            break;
        case Mode::InterBase:
            EXPECT_EQ(p->connectionName, QStringLiteral("IBLocal"));
            break;
        case Mode::Firebird:
            EXPECT_EQ(p->connectionName, QStringLiteral("FBLocal"));
            break;
        case Mode::Devart:
            EXPECT_EQ(p->params(), devartParams(QStringLiteral("p.fdb"), QStringLiteral("taWreK63")));
            break;
        }
    }
}

// Devart mode fills all six connections, including XML, with the same driver settings and the
// key-4 password; only the database path differs.
TEST_F(SistemaConexoesTest, DevartModeConfiguresAllSixWithTheirPaths)
{
    TSistema* s = configure(QStringLiteral("DevartFireBird"));
    const QList<std::pair<db::Connection*, const char*>> expected{
        {s->connPrincipal(), "p.fdb"}, {s->connConsulta(), "c.fdb"},   {s->connCep(), "cep.fdb"},
        {s->connFabrica(), "f.fdb"},   {s->connCatalogo(), "cat.fdb"}, {s->connXml(), "x.fdb"}};
    for (const auto& [conn, path] : expected) {
        EXPECT_EQ(conn->params(), devartParams(QString::fromLatin1(path), QStringLiteral("taWreK63")));
        EXPECT_EQ(conn->connectionName, QStringLiteral("Devart InterBase"));
        EXPECT_EQ(conn->driverName, QStringLiteral("DevartInterBase"));
        EXPECT_EQ(conn->getDriverFunc, QStringLiteral("getSQLDriverInterBase"));
        EXPECT_EQ(conn->libraryName, QStringLiteral("dbexpida.dll"));
        EXPECT_EQ(conn->vendorLib, QStringLiteral("fbclient.dll"));
        EXPECT_FALSE(conn->loginPrompt);
    }
}

// Only the exact text "3" selects the newer driver and client. "3.0" falls back to the same
// settings as 2.5, and the parameter list is identical in both cases.
TEST_F(SistemaConexoesTest, DevartModeChoosesTheNewerClientOnlyForVersionThree)
{
    db::Connection* p = configure(QStringLiteral("DevartFireBird"), QStringLiteral("3"))->connPrincipal();
    EXPECT_EQ(p->connectionName, QStringLiteral("DevartFirebird"));
    EXPECT_EQ(p->driverName, QStringLiteral("DevartFirebird"));
    EXPECT_EQ(p->getDriverFunc, QStringLiteral("getSQLDriverFirebird"));
    EXPECT_EQ(p->libraryName, QStringLiteral("dbexpida_V5.dll"));
    EXPECT_EQ(p->vendorLib, QStringLiteral("fbclient_V3.dll"));
    EXPECT_EQ(p->params(), devartParams(QStringLiteral("p.fdb"), QStringLiteral("taWreK63")));

    TSistema::DestruirInstancia();
    p = configure(QStringLiteral("DevartFireBird"), QStringLiteral("3.0"))->connPrincipal();
    EXPECT_EQ(p->vendorLib, QStringLiteral("fbclient.dll"));
    EXPECT_EQ(p->driverName, QStringLiteral("DevartInterBase"));
}

// Type "Nenhum" matches no mode, so the instance exists but configures nothing.
// ConfigurarConexaoDevart is then applied to a standalone connection to show that it replaces the
// parameters already there instead of appending, and resets loginPrompt.
TEST_F(SistemaConexoesTest, ConfigurarConexaoDevartClearsWhatTheConnectionHeld)
{
    TSistema* s = configure(QStringLiteral("Nenhum"));
    // A local connection without an owner, independent of the six held by the instance.
    db::Connection conn;
    conn.addParam(QStringLiteral("Database=antigo.fdb"));
    conn.loginPrompt = true;
    s->ConfigurarConexaoDevart(&conn, QStringLiteral("acesso.fdb"), QStringLiteral("segredo"));
    EXPECT_EQ(conn.params(), devartParams(QStringLiteral("acesso.fdb"), QStringLiteral("segredo")));
    EXPECT_FALSE(conn.loginPrompt);
}

// InterBase mode configures five connections and leaves XML empty. The fabrica connection gets the
// remote name and a different client library, and the consulta connection uses a capitalised
// driver name and a lowercase client name.
TEST_F(SistemaConexoesTest, OlderInterBaseModeConfiguresFiveConnections)
{
    TSistema* s = configure(QStringLiteral("InterBase"));
    const struct
    {
        db::Connection* conn;
        const char* name;
        const char* driver;
        const char* client;
        const char* path;
    } cases[] = {{s->connPrincipal(), "IBLocal", "interbase", "GDS32.dll", "p.fdb"},
                 {s->connFabrica(), "IBRemoto", "interbase", "firebirdclient.dll", "f.fdb"},
                 {s->connConsulta(), "IBLocal", "Interbase", "gds32.dll", "c.fdb"},
                 {s->connCep(), "IBLocal", "interbase", "GDS32.dll", "cep.fdb"},
                 {s->connCatalogo(), "IBLocal", "interbase", "GDS32.dll", "cat.fdb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.conn->connectionName, QString::fromLatin1(c.name));
        EXPECT_EQ(c.conn->driverName, QString::fromLatin1(c.driver));
        EXPECT_EQ(c.conn->getDriverFunc, QStringLiteral("getSQLDriverINTERBASE"));
        EXPECT_EQ(c.conn->libraryName, QStringLiteral("dbexpint.dll"));
        EXPECT_EQ(c.conn->vendorLib, QString::fromLatin1(c.client));
        EXPECT_FALSE(c.conn->loginPrompt);
        EXPECT_EQ(c.conn->params(), olderParams(QString::fromLatin1(c.path), QString::fromLatin1(c.driver),
                                                QStringLiteral("taWreK63")));
    }
    EXPECT_TRUE(s->connXml()->params().isEmpty());
}

// Firebird mode configures four connections and leaves fabrica and XML empty. The driverName field
// is "firebird", while the DriverName parameter keeps the interbase spelling of each connection.
TEST_F(SistemaConexoesTest, OlderFirebirdModeConfiguresFourConnections)
{
    TSistema* s = configure(QStringLiteral("FireBird"));
    const struct
    {
        db::Connection* conn;
        const char* driverParam;
        const char* path;
    } cases[] = {{s->connPrincipal(), "interbase", "p.fdb"},
                 {s->connConsulta(), "Interbase", "c.fdb"},
                 {s->connCep(), "interbase", "cep.fdb"},
                 {s->connCatalogo(), "interbase", "cat.fdb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.conn->connectionName, QStringLiteral("FBLocal"));
        EXPECT_EQ(c.conn->driverName, QStringLiteral("firebird"));
        EXPECT_EQ(c.conn->getDriverFunc, QStringLiteral("getSQLDriverINTERBASE"));
        EXPECT_EQ(c.conn->libraryName, QStringLiteral("dbexpuibfire15.dll"));
        EXPECT_EQ(c.conn->vendorLib, QStringLiteral("fbclient.dll"));
        EXPECT_EQ(c.conn->params(),
                  olderParams(QString::fromLatin1(c.path), QString::fromLatin1(c.driverParam),
                              QStringLiteral("taWreK63")));
    }
    EXPECT_TRUE(s->connFabrica()->params().isEmpty());
    EXPECT_TRUE(s->connXml()->params().isEmpty());
}

// Without CriarConexoes there are no connections to fill, so ConfigurarConexoes throws
// ESistemaError.
TEST_F(SistemaConexoesTest, ConfiguringBeforeCreatingTheConnectionsIsAClearError)
{
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n"));
    EXPECT_THROW(Sistema()->ConfigurarConexoes(), ESistemaError);
}

// ------------------------------------------------------------------- data modules

const char* const kModulos[] = {"TdmIBCadastros", "TdmIBTipos", "TdmIBProducao", "TdmIBFinanceiro",
                                "TdmIbAcesso",    "TdmIBTProd", "TdmIBFatur"};

// The factory registry is global. TearDown removes all seven factories before the base TearDown so
// that no factory outlives the test whose locals it captured.
class SistemaDataModulesTest : public SistemaTestFixture
{
protected:
    void TearDown() override
    {
        for (const char* m : kModulos)
            DataModuleRegistry::unregisterFactory(QString::fromLatin1(m));
        SistemaTestFixture::TearDown();
    }
};

// The factories must run in kModulos order, each receiving the application object as owner. A
// second CriarDataModules deletes the modules already held and creates new ones.
TEST_F(SistemaDataModulesTest, CreatesTheModulesInOrderAndReplacesHeldOnes)
{
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n"));
    QStringList created;
    for (const char* m : kModulos) {
        const QString name = QString::fromLatin1(m);
        // The factory captures created by reference, which is only valid because TearDown
        // unregisters it before the test's locals go away.
        DataModuleRegistry::registerFactory(name, [&created, name](QObject* owner) {
            created.append(name);
            return new QObject(owner);
        });
    }
    TSistema* s = Sistema();
    s->CriarDataModules();
    QStringList expected;
    for (const char* m : kModulos)
        expected.append(QString::fromLatin1(m));
    EXPECT_EQ(created, expected);

    const QList<QObject*> modules{s->dmIBCadastros(), s->dmIBTipos(), s->dmIBProducao(), s->dmIBFinanceiro(),
                                  s->dmIbAcesso(),    s->dmIBTProd(), s->dmIBFatur()};
    for (QObject* m : modules) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->parent(), QCoreApplication::instance());
    }
    // The object name is the field name "dmIbAcesso", not the class name, even though the factory
    // never set it.
    EXPECT_EQ(s->dmIbAcesso()->objectName(), QStringLiteral("dmIbAcesso"));

    QPointer<QObject> old = s->dmIBFatur();
    s->CriarDataModules();
    EXPECT_TRUE(old.isNull());
    EXPECT_NE(s->dmIBFatur(), nullptr);
}

// Without a registered factory, each module is a placeholder object named after its field and
// still owned by the application object.
TEST_F(SistemaDataModulesTest, UnregisteredModulesAreNamedPlaceholders)
{
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n"));
    Sistema()->CriarDataModules();
    ASSERT_NE(Sistema()->dmIBCadastros(), nullptr);
    EXPECT_EQ(Sistema()->dmIBCadastros()->objectName(), QStringLiteral("dmIBCadastros"));
    EXPECT_EQ(Sistema()->dmIBCadastros()->parent(), QCoreApplication::instance());
}

} // namespace
