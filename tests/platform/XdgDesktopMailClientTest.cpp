/*
 * Runs XdgDesktopMailClient against a shell script named xdg-email that the fixture puts at the
 * front of PATH. Each test can therefore see exactly which arguments compose() passes and choose
 * how the program ends. SetUp has to run before programa() writes the script, argumentos() reads
 * back what the script recorded, and TearDown puts PATH back. The last test runs compose() inside
 * TrabalhoSegundoPlano and checks that cancelling ends the wait without turning the program's
 * later refusal into an error.
 */
#include "platform/XdgDesktopMailClient.h"
#include "platform/PlatformError.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A stand-in xdg-email first in PATH: records its arguments, answers with the exit status asked.
class XdgDesktopMailClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = qgetenv("PATH");
        // The temporary directory goes first, with ':' as the separator, so this script is found
        // before any installed xdg-email; the saved value is put back in TearDown.
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + m_path);
    }
    void TearDown() override { qputenv("PATH", m_path); }

    void programa(int status, const QByteArray& mensagem = {})
    {
        QFile f(m_dir.filePath(QStringLiteral("xdg-email")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line to the args file, echoes the chosen
        // message to stderr and exits with the given status.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                m_dir.filePath("args").toLocal8Bit() + "\"\necho '" + mensagem + "' >&2\nexit " +
                QByteArray::number(status) + "\n");
        f.close();
        // Owner read, write and execute; without the execute bit the script could not be started
        // from PATH.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList argumentos()
    {
        QFile f(m_dir.filePath(QStringLiteral("args")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        // SkipEmptyParts drops empty lines, so an empty argument does not appear in the list; if
        // no args file was written the result is an empty list.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
    QByteArray m_path;
};

TEST_F(XdgDesktopMailClientTest, HandsRecipientSubjectBodyAndAttachmentsToXdgEmail)
{
    programa(0);
    // The attachment is created, even though it is empty, because a path that does not exist is an
    // error (see the next test); the accented name checks that the path reaches the program
    // unchanged in UTF-8.
    const QString anexo = m_dir.filePath(QStringLiteral("relatório.pdf"));
    QFile a(anexo);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.close();
    platform::XdgDesktopMailClient cliente;
    cliente.compose({QStringLiteral("ana@cliente.example"),
                     QStringLiteral("Pedido nº 7"),
                     QStringLiteral("Segue."),
                     {anexo}});
    // Expected order: --utf8, then --subject and --body with their values, then --attach with the
    // path, and the recipient last.
    EXPECT_EQ(argumentos(),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                           QStringLiteral("Pedido nº 7"), QStringLiteral("--body"), QStringLiteral("Segue."),
                           QStringLiteral("--attach"), anexo, QStringLiteral("ana@cliente.example")}));
}

TEST_F(XdgDesktopMailClientTest, ARefusalOrAMissingAttachmentIsAnErrorWithItsMessage)
{
    programa(3, "no method available for opening mailto");
    platform::XdgDesktopMailClient cliente;
    try {
        cliente.compose({QStringLiteral("ana@cliente.example"), QStringLiteral("x"), QString(), {}});
        ADD_FAILURE() << "no error";
    } catch (const platform::PlatformError& e) {
        // Exit status 3 must be named in the message together with the text the script wrote to
        // stderr.
        EXPECT_TRUE(e.message().contains(QStringLiteral("(código 3)"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("no method available"))) << e.message().toStdString();
    }
    // A missing attachment is refused with the same error type.
    EXPECT_THROW(cliente.compose({QStringLiteral("ana@cliente.example"),
                                  QStringLiteral("x"),
                                  QString(),
                                  {m_dir.filePath(QStringLiteral("nao-existe.pdf"))}}),
                 platform::PlatformError);
}

// The mail program takes its time and then refuses: "Cancelar" ends the wait at once, and
// the refusal that came later is nobody's error (the window had already moved on).
TEST_F(XdgDesktopMailClientTest, CancelarEndsTheWaitForTheMailProgram)
{
    QFile f(m_dir.filePath(QStringLiteral("xdg-email")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\ntouch \"" + m_dir.filePath("iniciado").toLocal8Bit() + "\"\nsleep 3\nexit 3\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    platform::TrabalhoSegundoPlano trabalho;
    platform::TrabalhoSegundoPlano::Fim fim;
    bool terminou = false;
    trabalho.Iniciar(
        QStringLiteral("Abrindo o programa de e-mail..."),
        [] {
            platform::XdgDesktopMailClient cliente;
            cliente.compose({QStringLiteral("ana@cliente.example"), QStringLiteral("x"), QString(), {}});
        },
        [&](const platform::TrabalhoSegundoPlano::Fim& f) {
            fim = f;
            terminou = true;
        });
    QElapsedTimer relogio;
    relogio.start();
    // Waits up to 30 seconds for the script's marker file, so that Cancelar arrives while the
    // program is sleeping rather than before it starts.
    while (!QFile::exists(m_dir.filePath(QStringLiteral("iniciado"))) && relogio.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("iniciado"))));
    trabalho.Cancelar();
    trabalho.Aguardar();
    ASSERT_TRUE(terminou);
    EXPECT_TRUE(fim.cancelado);
    // The script would exit with status 3 after 3 seconds; erro must stay false because cancelling
    // ended the wait first.
    EXPECT_FALSE(fim.erro) << "the wait ended before the program's refusal: " << fim.mensagem().toStdString();
}

} // namespace
