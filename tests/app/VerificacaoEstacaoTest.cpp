/*
 * Runs the application with --verificar as a separate process, with no display, against settings
 * written into a temporary folder. It does this for five prepared station situations and checks
 * the exit code and printed lines of each. Where posting should succeed, or should fail on
 * credentials or rights, it then posts a scan in-process through the same settings to confirm the
 * verdict. Further tests call VerificacaoEstacao::Verificar directly with the administrator's
 * settings and check how Localizar splits database paths into host, port and file. The server
 * tests skip when TestDatabase reports no server.
 */
#include "app/LancamentoCaixaUnitaria.h"
#include "app/VerificacaoEstacao.h"
#include "core/TSistema.h"
#include "db/Connection.h"
#include "db/DatabaseCreator.h"
#include "db/Query.h"
#include "db/Win1252.h"
#include "platform/PlatformInfo.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using testing_support::TestDatabase;

// A port of 127.0.0.1 on which nothing listens: a server that is down.
int portaSemServidor()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, so bind gets a free port from the system. getsockname reads which
    // one it was, and closing the socket leaves that port with no listener.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// Each case is paired with its expected outcome in INSTANTIATE_TEST_SUITE_P below.
enum class Caso { PodeLancar, SenhaErrada, ServidorParado, SemProcedimento, UsuarioSemDireitos };

struct Esperado
{
    Caso caso;
    // Used as the suffix of the parameterized test's name.
    const char* nome;
    // The exit code the checking process must return.
    int codigo;
    const char* linha; // a line the check prints, as support staff read it
};

// A station's settings folder against a fresh database of the test server, and the real
// program run on it with --verificar, without a display.
class VerificacaoEstacaoTest : public ::testing::TestWithParam<Esperado>
{
protected:
    void SetUp() override
    {
        if (!TestDatabase::serverAvailable())
            GTEST_SKIP() << "no test server (GAVINET_TEST_SERVER not set)";
        ASSERT_TRUE(m_dir.isValid());
        banco = std::make_unique<TestDatabase>(TestDatabase::Kind::Principal, TestDatabase::Mode::Server);
        consulta = banco->connect();
        // Clears any FECHA_MOVIMENTO rows of branch 1, the branch the scans in bipar post to.
        sql(QStringLiteral("delete from FECHA_MOVIMENTO where FILIAL_FM = 1"));
    }

    void TearDown() override
    {
        // Drops the system instance that bipar may have built and resets the executable-folder
        // override, so later tests start from defaults.
        TSistema::DestruirInstancia();
        platform::PlatformInfo::setExecutableDirForTests(QString());
        // The users created by criarUsuario are dropped through consulta, so consulta is released
        // only afterwards.
        for (const QString& u : usuarios)
            sql(QStringLiteral("drop user %1").arg(u));
        consulta.reset();
    }

    void sql(const QString& texto, db::Connection* c = nullptr)
    {
        db::Query q;
        // Without a connection argument, the statement runs on the test's own connection.
        q.setConnection(c ? c : consulta.get());
        q.setSql(texto);
        q.execSql();
    }

    void parametros(const QString& banco, const QString& extra = QString())
    {
        // extra is inserted inside [Banco] before [Paths]; for example,
        // "Usuario=X\nSenha=estacao1\n" adds two lines under [Banco].
        QString texto = QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n%1[Paths]\nDB=%2\n")
                            .arg(extra, banco);
        // The replacement runs after the arguments are filled in, so the lines of extra also end
        // in CRLF before the text is written as Windows-1252.
        texto.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QFile f(m_dir.filePath(QStringLiteral("Parametros.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(db::Win1252::encode(texto));
    }

    // A user of the server's own, with the rights a posting needs, or none.
    QString criarUsuario(bool comDireitos)
    {
        // The name is unique per process and per user; with pid 4321, the second user is
        // GAVT4321_1.
        const QString nome = QStringLiteral("GAVT%1_%2").arg(QCoreApplication::applicationPid()).arg(usuarios.size());
        sql(QStringLiteral("create user %1 password 'estacao1'").arg(nome));
        usuarios << nome;
        // Each required right is granted by its letter: 'X' executes a procedure, 'G' uses a
        // generator, 'S' selects, 'I' inserts, and any other letter updates.
        if (comDireitos)
            for (const VerificacaoEstacao::Direito& d : VerificacaoEstacao::DireitosNecessarios())
                sql(d.privilegio == 'X'   ? QStringLiteral("grant execute on procedure %1 to user %2").arg(d.objeto, nome)
                    : d.privilegio == 'G' ? QStringLiteral("grant usage on generator %1 to user %2").arg(d.objeto, nome)
                                          : QStringLiteral("grant %1 on %2 to user %3")
                                                .arg(QLatin1String(d.privilegio == 'S'   ? "select"
                                                                   : d.privilegio == 'I' ? "insert"
                                                                                         : "update"),
                                                     d.objeto, nome));
        return nome;
    }

    void prepararCaso(Caso caso)
    {
        switch (caso) {
        case Caso::PodeLancar:
            parametros(banco->location(), QStringLiteral("Usuario=%1\nSenha=estacao1\n").arg(criarUsuario(true)));
            break;
        case Caso::SenhaErrada:
            parametros(banco->location(), QStringLiteral("Usuario=%1\nSenha=outra\n").arg(criarUsuario(true)));
            break;
        case Caso::ServidorParado:
            // Uses the host/port:file form, pointing at a port with no listener but the real
            // database file.
            parametros(QStringLiteral("127.0.0.1/%1:%2").arg(portaSemServidor()).arg(banco->filePath()));
            break;
        case Caso::SemProcedimento:
            // Firebird refuses to drop a procedure that a trigger still uses, so the trigger goes
            // first.
            sql(QStringLiteral("drop trigger PROD_ESTOQUE_MOV_AIUD0"));
            sql(QStringLiteral("drop procedure PROD_ESTOQUE_SOMA"));
            // There is no Usuario line, so the check runs as the administrator, as
            // TheSuitesAdministratorCanPost shows.
            parametros(banco->location());
            break;
        case Caso::UsuarioSemDireitos:
            parametros(banco->location(), QStringLiteral("Usuario=%1\nSenha=estacao1\n").arg(criarUsuario(false)));
            break;
        }
    }

    // What a scan posted through the station's own settings comes to.
    ResultadoBipagem bipar(const QString& codigo)
    {
        // Points the executable folder at the temporary folder, so its Parametros.ini is read. The
        // system instance is destroyed so that a new one reads those settings.
        platform::PlatformInfo::setExecutableDirForTests(m_dir.path());
        TSistema::DestruirInstancia();
        TSistema* s = Sistema();
        s->CriarConexoes();
        s->ConfigurarConexoes();
        LancamentoCaixaUnitaria l(SentidoLancamento::Saida);
        l.Filial = 1;
        l.Preparar(s->connPrincipal());
        // Bad credentials or missing rights can surface here either as a thrown error or as a
        // failed result.
        return l.LancarBipagem(codigo);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> banco;
    std::unique_ptr<db::Connection> consulta;
    QStringList usuarios;
};

TEST_P(VerificacaoEstacaoTest, TheCheckCommandTellsWhetherTheStationCanPost)
{
    const Esperado& e = GetParam();
    prepararCaso(e.caso);

    QProcess programa;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display at all: the check opens no window.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("GAVINET_CONFIG_DIR"));
    programa.setProcessEnvironment(env);
    // stderr goes to the test's own output, so saida holds only what the check prints on stdout.
    programa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    programa.start(QStringLiteral(GAVINET_APP_EXECUTABLE),
                   {QStringLiteral("--verificar"), QStringLiteral("--config-dir"), m_dir.path()});
    // Waits up to 120 s for the check to finish.
    ASSERT_TRUE(programa.waitForFinished(120000));
    const QString saida = QString::fromLocal8Bit(programa.readAllStandardOutput());
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << saida.toStdString();
    EXPECT_EQ(programa.exitCode(), e.codigo) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QString::fromUtf8(e.linha))) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("Paths/DB = "))) << saida.toStdString();
    // estacao1 is the password written for the created users; it must not appear anywhere in the
    // report.
    EXPECT_FALSE(saida.contains(QStringLiteral("estacao1"))) << "the password is never shown";
    // The last line of output is the verdict, and it must agree with the exit code: code 0 means
    // the station can post.
    EXPECT_TRUE(saida.trimmed().endsWith(e.codigo == 0 ? QStringLiteral("a estação pode lançar.")
                                                       : QStringLiteral("a estação NÃO pode lançar.")))
        << saida.toStdString();

    // What the check said is what a scan through the same settings does. (Without its
    // procedure, and so without the trigger that calls it, a posting would go in and leave
    // the stock balance behind.)
    if (e.caso == Caso::PodeLancar) {
        const ResultadoBipagem r = bipar(QStringLiteral("123"));
        EXPECT_TRUE(r.sucesso()) << r.mensagem.toStdString();
    } else if (e.caso == Caso::SenhaErrada || e.caso == Caso::UsuarioSemDireitos) {
        // With a wrong password or missing rights the scan must fail, whether by throwing or by
        // returning a failure that is rethrown here; the other failing cases are not posted.
        EXPECT_ANY_THROW({
            const ResultadoBipagem r = bipar(QStringLiteral("123"));
            if (!r.sucesso())
                throw std::runtime_error(r.mensagem.toStdString());
        });
    }
}

// The exit codes are 0 for posting allowed, 3 for an unreachable database, 4 for a missing
// procedure and 5 for missing rights.
INSTANTIATE_TEST_SUITE_P(
    Estacoes, VerificacaoEstacaoTest,
    ::testing::Values(
        Esperado{Caso::PodeLancar, "PodeLancar", 0, "todos os que um lançamento usa"},
        Esperado{Caso::SenhaErrada, "SenhaErrada", 3, "Banco principal: não responde: Your user name and password are not defined"},
        Esperado{Caso::ServidorParado, "ServidorParado", 3, "Banco principal: não responde: Unable to complete network request"},
        Esperado{Caso::SemProcedimento, "SemProcedimento", 4, "Procedimento PROD_ESTOQUE_SOMA: ausente"},
        Esperado{Caso::UsuarioSemDireitos, "UsuarioSemDireitos", 5, "Direitos que faltam ao usuário GAVT"}),
    [](const ::testing::TestParamInfo<Esperado>& i) { return std::string(i.param.nome); });

// SYSDBA, as the demo settings and the single-station databases have it, may do anything.
TEST_F(VerificacaoEstacaoTest, TheSuitesAdministratorCanPost)
{
    parametros(banco->location());
    platform::PlatformInfo::setExecutableDirForTests(m_dir.path());
    // Runs the check in-process; it reads Parametros.ini from the folder set just above.
    const VerificacaoEstacao::Resultado r = VerificacaoEstacao::Verificar();
    EXPECT_EQ(r.codigo, VerificacaoEstacao::PodeLancar) << r.linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.linhas.join(QLatin1Char('\n')).contains(QStringLiteral("Direitos do usuário SYSDBA: todos")));
    EXPECT_TRUE(r.linhas.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("servidor 127.0.0.1, porta %1, arquivo %2")
                                  .arg(TestDatabase::serverHost().section(QLatin1Char('/'), 1))
                                  .arg(banco->filePath())));
}

TEST(VerificacaoEstacaoLocal, PathsReadAsTheClientReadsThem)
{
    const struct
    {
        const char* caminho;
        const char* host;
        int porta;
        const char* arquivo;
    } casos[] = {{"/srv/db/GAVINET.FDB", "", 0, "/srv/db/GAVINET.FDB"},
                 {"servidor:/srv/db/GAVINET.FDB", "servidor", 3050, "/srv/db/GAVINET.FDB"},
                 {"10.0.0.5/3051:/srv/db/GAVINET.FDB", "10.0.0.5", 3051, "/srv/db/GAVINET.FDB"},
                 {"servidor:C:\\bd\\GAVINET.FDB", "servidor", 3050, "C:\\bd\\GAVINET.FDB"},
                 {"C:\\bd\\GAVINET.FDB", "", 0, "C:\\bd\\GAVINET.FDB"}};
    for (const auto& c : casos) {
        const VerificacaoEstacao::Local l = VerificacaoEstacao::Localizar(QString::fromLatin1(c.caminho));
        EXPECT_EQ(l.host, QString::fromLatin1(c.host)) << c.caminho;
        EXPECT_EQ(l.porta, c.porta) << c.caminho;
        EXPECT_EQ(l.arquivo, QString::fromLatin1(c.arquivo)) << c.caminho;
    }
}

} // namespace
