#include "app/OpcoesPrograma.h"
#include "app/PreparacaoEstacao.h"
#include "core/IniFile.h"
#include "core/TSistema.h"
#include "platform/PlatformInfo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::PlatformInfo;

// Sets an environment variable for one test and puts back what was there.
class VariavelAmbiente
{
public:
    VariavelAmbiente(const char* nome, const QString& valor)
        : m_nome(nome), m_tinha(qEnvironmentVariableIsSet(nome)), m_antes(qgetenv(nome))
    {
        if (valor.isNull())
            qunsetenv(nome);
        else
            qputenv(nome, valor.toLocal8Bit());
    }
    ~VariavelAmbiente()
    {
        if (m_tinha)
            qputenv(m_nome, m_antes);
        else
            qunsetenv(m_nome);
    }

private:
    const char* m_nome;
    bool m_tinha;
    QByteArray m_antes;
};

// A program installed under a prefix (bin/ beside share/gavinet with the demo settings and
// the SQL scripts), and a station's home with its own XDG folders.
class InstalacaoEstacaoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_raiz.isValid());
        const QDir raiz(m_raiz.path());
        ASSERT_TRUE(raiz.mkpath(QStringLiteral("usr/bin")));
        ASSERT_TRUE(raiz.mkpath(QStringLiteral("usr/share/gavinet/sql")));
        bin = raiz.filePath(QStringLiteral("usr/bin"));
        share = raiz.filePath(QStringLiteral("usr/share/gavinet"));
        const QDir demo(QStringLiteral(GAVINET_SQL_DIR "/../demo"));
        for (const QString& nome : {QStringLiteral("Parametros.ini"), QStringLiteral("Gavinet.Ini")})
            ASSERT_TRUE(QFile::copy(demo.filePath(nome), share + QLatin1Char('/') + nome));
        for (const QString& nome : {QStringLiteral("principal.sql"), QStringLiteral("principal_demo.sql"),
                                   QStringLiteral("acesso.sql"), QStringLiteral("acesso_demo.sql")})
            ASSERT_TRUE(QFile::copy(QStringLiteral(GAVINET_SQL_DIR "/") + nome, share + QStringLiteral("/sql/") + nome));
        config = raiz.filePath(QStringLiteral("home/.config"));
        dados = raiz.filePath(QStringLiteral("home/.local/share"));
    }

    void TearDown() override
    {
        TSistema::DestruirInstancia();
        PlatformInfo::setExecutableDirForTests(QString());
        PlatformInfo::setSettingsDir(QString());
    }

    QTemporaryDir m_raiz;
    QString bin, share, config, dados;
    VariavelAmbiente semPasta{"GAVINET_CONFIG_DIR", QString()};
};

// The build tree, and a folder the program was copied into, keep everything beside the
// executable, as the suite always has.
TEST_F(InstalacaoEstacaoTest, OutsideAnInstallationEverythingStaysBesideTheExecutable)
{
    PlatformInfo::setExecutableDirForTests(share); // no bin folder
    EXPECT_EQ(PlatformInfo::settingsDir(), share);
    EXPECT_EQ(PlatformInfo::dataDir(), share);
    EXPECT_TRUE(PlatformInfo::installedShareDir().isEmpty());
    const PreparacaoEstacao::Resultado r = PreparacaoEstacao::Preparar();
    EXPECT_TRUE(r.copiados.isEmpty());
    EXPECT_TRUE(r.bancos.isEmpty());
}

// The first start of an installed program writes nothing beside the executable: the
// station's settings come from the demo files into $XDG_CONFIG_HOME/gavinet, and the demo
// databases are created under $XDG_DATA_HOME/gavinet, where "MONO:" paths then lead.
TEST_F(InstalacaoEstacaoTest, AnInstalledProgramKeepsTheStationsFilesInItsXdgFolders)
{
    VariavelAmbiente c("XDG_CONFIG_HOME", config), d("XDG_DATA_HOME", dados);
    PlatformInfo::setExecutableDirForTests(bin);
    EXPECT_EQ(PlatformInfo::installedShareDir(), share);
    EXPECT_EQ(PlatformInfo::settingsDir(), config + QStringLiteral("/gavinet"));
    EXPECT_EQ(PlatformInfo::dataDir(), dados + QStringLiteral("/gavinet"));

    const PreparacaoEstacao::Resultado r = PreparacaoEstacao::Preparar();
    ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    EXPECT_EQ(r.copiados, QStringList({config + QStringLiteral("/gavinet/Gavinet.Ini"),
                                       config + QStringLiteral("/gavinet/Parametros.ini")}));
    const QString principal = dados + QStringLiteral("/gavinet/bdados/GAVINET.FDB");
    const QString acesso = dados + QStringLiteral("/gavinet/bdados/ACESSO.FDB");
    EXPECT_EQ(r.bancos, QStringList({principal, acesso}));
    EXPECT_TRUE(QFile::exists(principal));
    EXPECT_TRUE(QFile::exists(acesso));
    EXPECT_EQ(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(IniFile(config + QStringLiteral("/gavinet/Parametros.ini"))
                  .readString(QStringLiteral("Paths"), QStringLiteral("USER"), QString()),
              acesso);

    EXPECT_EQ(TSistema::CaminhoIni(), config + QStringLiteral("/gavinet/Parametros.ini"));
    EXPECT_EQ(Sistema()->CaminhoBanco(), principal);

    // Started again, the station keeps what it has.
    const PreparacaoEstacao::Resultado deNovo = PreparacaoEstacao::Preparar();
    EXPECT_TRUE(deNovo.erro.isEmpty());
    EXPECT_TRUE(deNovo.copiados.isEmpty());
    EXPECT_TRUE(deNovo.bancos.isEmpty());
}

// A folder given by the environment or the command line (a shared program folder) is the
// administrator's: it is read as it is, never filled with the demo.
TEST_F(InstalacaoEstacaoTest, AFolderGivenByTheEnvironmentOrTheCommandLineIsReadAsItIs)
{
    VariavelAmbiente c("XDG_CONFIG_HOME", config), d("XDG_DATA_HOME", dados);
    PlatformInfo::setExecutableDirForTests(bin);
    const QString pastaAmbiente = m_raiz.filePath(QStringLiteral("estacao-ambiente"));
    const QString pastaOpcao = m_raiz.filePath(QStringLiteral("estacao-opcao"));
    {
        VariavelAmbiente e("GAVINET_CONFIG_DIR", pastaAmbiente);
        EXPECT_EQ(PlatformInfo::settingsDir(), pastaAmbiente);
        EXPECT_EQ(TSistema::CaminhoIni(), pastaAmbiente + QStringLiteral("/Parametros.ini"));
        PlatformInfo::setSettingsDir(pastaOpcao);
        EXPECT_EQ(PlatformInfo::settingsDir(), pastaOpcao) << "the command line comes before the environment";
        const PreparacaoEstacao::Resultado r = PreparacaoEstacao::Preparar();
        EXPECT_TRUE(r.copiados.isEmpty());
        EXPECT_FALSE(QFile::exists(pastaOpcao));
        EXPECT_FALSE(QFile::exists(config + QStringLiteral("/gavinet")));
    }
    PlatformInfo::setSettingsDir(QString());
    EXPECT_EQ(PlatformInfo::settingsDir(), config + QStringLiteral("/gavinet"));
}

TEST(OpcoesPrograma, TheCommandLineOptions)
{
    const struct
    {
        QStringList argumentos;
        bool versao, verificar;
        const char* pasta;
        bool erro;
    } casos[] = {
        {{QStringLiteral("Gavinet")}, false, false, "", false},
        {{QStringLiteral("Gavinet"), QStringLiteral("--version")}, true, false, "", false},
        {{QStringLiteral("Gavinet"), QStringLiteral("--verificar")}, false, true, "", false},
        {{QStringLiteral("Gavinet"), QStringLiteral("--config-dir"), QStringLiteral("/srv/estacao")}, false, false,
         "/srv/estacao", false},
        {{QStringLiteral("Gavinet"), QStringLiteral("--config-dir=/srv/e"), QStringLiteral("--verificar")}, false, true,
         "/srv/e", false},
        {{QStringLiteral("Gavinet"), QStringLiteral("--config-dir")}, false, false, "", true},
        {{QStringLiteral("Gavinet"), QStringLiteral("--config-dir=")}, false, false, "", true},
        // Qt's own options are Qt's.
        {{QStringLiteral("Gavinet"), QStringLiteral("-platform"), QStringLiteral("offscreen")}, false, false, "", false},
    };
    for (const auto& c : casos) {
        const OpcoesPrograma o = OpcoesPrograma::Ler(c.argumentos);
        const std::string nome = c.argumentos.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(o.versao, c.versao) << nome;
        EXPECT_EQ(o.verificar, c.verificar) << nome;
        EXPECT_EQ(o.pastaConfig, QString::fromLatin1(c.pasta)) << nome;
        EXPECT_EQ(!o.erro.isEmpty(), c.erro) << nome;
    }
}

// The version the program tells is the project's (scripts/pacote.sh compares it with the package's).
TEST(OpcoesPrograma, TheProgramTellsItsVersion)
{
    QProcess programa;
    programa.start(QStringLiteral(GAVINET_APP_EXECUTABLE), {QStringLiteral("--version")});
    ASSERT_TRUE(programa.waitForFinished(60000));
    EXPECT_EQ(programa.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(programa.readAllStandardOutput()).trimmed(),
              QStringLiteral("Gavinet ") + OpcoesPrograma::Versao());
}

} // namespace
