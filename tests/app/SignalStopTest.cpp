#include "EstacaoFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <thread>

namespace {

// The real program, on a virtual X display, typed into as the scanner does, then told to
// stop by a signal as a logout or a shutdown does.
class SignalStopTest : public EstacaoFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/deps.sh --test)";
        // The program and the test read the database at once: through the server.
        iniciar(Mode::Server);
        if (IsSkipped())
            return;
        iniciarTela();
    }

    void TearDown() override
    {
        if (programa.state() != QProcess::NotRunning) {
            programa.kill();
            programa.waitForFinished();
        }
        if (tela.state() != QProcess::NotRunning) {
            tela.terminate();
            tela.waitForFinished();
        }
        EstacaoFixture::TearDown();
    }

    void iniciarTela()
    {
        // Xvfb picks a free display itself and writes its number: two of these tests run at
        // once under ctest -j, and choosing a number by looking for lock files races.
        tela.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1280x1024x24")});
        ASSERT_TRUE(tela.waitForStarted());
        QElapsedTimer t;
        t.start();
        QByteArray saida;
        while (!saida.contains('\n') && tela.state() == QProcess::Running && t.elapsed() < 20000) {
            tela.waitForReadyRead(200);
            saida += tela.readAllStandardOutput();
        }
        bool ok = false;
        const int numero = saida.trimmed().toInt(&ok);
        ASSERT_TRUE(ok) << "Xvfb did not start: " << saida.toStdString();
        display = QStringLiteral(":%1").arg(numero);
    }

    // Gives the keyboard to the window once it is mapped: a window found by name may not be
    // viewable yet, and focusing it then fails.
    bool focar(const QString& titulo)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            if (xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titulo,
                         QStringLiteral("windowfocus"), QStringLiteral("--sync")}) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    int xdotool(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        p.waitForFinished(30000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    int lancamentos123()
    {
        const int n = valor(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = 123"
                                           " and ENTSAI_MV = 'S'"))
                          .asInteger();
        consulta->close();
        return n;
    }

    QString display;
    QProcess tela;
    QProcess programa;
};

TEST_P(SignalStopTest, TheProgramPostsThenStopsCleanlyOnTheSignal)
{
    sql(QStringLiteral("delete from FECHA_MOVIMENTO where FILIAL_FM = 1"));
    // The program runs from a folder of its own, beside its settings, opening straight into
    // the exit window.
    const QString exe = m_dir.filePath(QStringLiteral("Gavinet"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(GAVINET_APP_EXECUTABLE), exe));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    escreverIni(QStringLiteral("Gavinet.Ini"), QStringLiteral("[TELA_MOVTO_PADRAO]\nTELA_PADRAO=SAIDA\n"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    programa.setProcessEnvironment(env);
    programa.setWorkingDirectory(m_dir.path());
    programa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    programa.start(exe, {});
    ASSERT_TRUE(programa.waitForStarted());

    // Wait for the exit window, give it the keyboard, and scan.
    ASSERT_TRUE(focar(QStringLiteral("Lançamento de Saída"))) << "the exit window did not show";
    ASSERT_EQ(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("123")}), 0);
    ASSERT_EQ(xdotool({QStringLiteral("key"), QStringLiteral("Return")}), 0);
    QElapsedTimer t;
    t.start();
    while (lancamentos123() == 0 && t.elapsed() < 30000)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(lancamentos123(), 1) << "the scan typed into the program was not posted";

    ::kill(static_cast<pid_t>(programa.processId()), GetParam());
    ASSERT_TRUE(programa.waitForFinished(15000)) << "the program did not end on the signal";
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programa.exitCode(), 0);
    EXPECT_EQ(lancamentos123(), 1);
}

// A settings file without [Banco]: the start-up error box is up when the signal comes, and the
// program ends instead of going on to its main window.
TEST_P(SignalStopTest, TheSignalEndsTheProgramWhileTheStartUpErrorShows)
{
    const QString exe = m_dir.filePath(QStringLiteral("Gavinet"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(GAVINET_APP_EXECUTABLE), exe));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    escreverIni(QStringLiteral("Parametros.ini"), QStringLiteral("[Paths]\nDB=x.fdb\n"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    programa.setProcessEnvironment(env);
    programa.setWorkingDirectory(m_dir.path());
    programa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    programa.start(exe, {});
    ASSERT_TRUE(programa.waitForStarted());
    ASSERT_EQ(xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"), QStringLiteral("^Erro$")}), 0);

    ::kill(static_cast<pid_t>(programa.processId()), GetParam());
    ASSERT_TRUE(programa.waitForFinished(15000)) << "the program went on after the signal";
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programa.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalStopTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

} // namespace
