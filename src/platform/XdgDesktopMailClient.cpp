/*
 * Hands a message to the desktop's mail program through xdg-email. The program and every
 * attachment are checked first, then the arguments are built and xdg-email is started detached
 * under /bin/sh. The shell writes the program's output and its exit status into files in a
 * temporary folder. The method polls for the status file until it appears, the wait runs out or
 * the work is cancelled. A zero status returns; any other status throws with the captured output.
 */
#include "XdgDesktopMailClient.h"

#include "PlatformError.h"
#include "ProcessoExterno.h"
#include "TrabalhoSegundoPlano.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace platform {

void XdgDesktopMailClient::compose(const Message& message)
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (programa.isEmpty())
        throw PlatformError(QStringLiteral("O programa xdg-email não foi encontrado (pacote xdg-utils)."));
    // Every attachment is checked before anything starts, so a missing file fails with its own
    // name rather than through xdg-email's error.
    for (const QString& anexo : message.attachments)
        if (!QFileInfo(anexo).isFile())
            throw PlatformError(QStringLiteral("Arquivo anexo não encontrado: ") + anexo);

    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                     QStringLiteral("--body"), message.body};
    // Each attachment goes as an absolute path, so the file is still found whatever directory the
    // started programs work in.
    for (const QString& anexo : message.attachments)
        args << QStringLiteral("--attach") << QFileInfo(anexo).absoluteFilePath();
    // The recipient goes last, after all the options.
    args << message.to;

    // Started detached through a shell that records the exit status, so that a mail program that
    // stays open is never killed with us, while a refusal (no mail program configured) is still seen.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        throw PlatformError(QStringLiteral("Não foi possível criar uma pasta temporária: ") +
                            pasta.errorString());
    const QString status = pasta.filePath(QStringLiteral("status"));
    const QString saida = pasta.filePath(QStringLiteral("saida"));
    // Inside the script, $0 is the xdg-email path and "$@" the remaining arguments, so subject and
    // body reach the program as separate arguments and are never parsed by the shell. The status
    // is written to a .tmp file and then renamed, so the status file appears only once it is
    // complete; the loop below takes its mere existence as the end.
    QStringList shell{
        QStringLiteral("-c"),
        QStringLiteral(
            "\"$0\" \"$@\" >\"$SAIDA\" 2>&1; echo $? >\"$STATUS.tmp\"; mv \"$STATUS.tmp\" \"$STATUS\""),
        programa};
    shell += args;
    // The two file paths travel in the environment, so the script text never changes with the
    // folder's location.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SAIDA"), saida);
    env.insert(QStringLiteral("STATUS"), status);
    try {
        ProcessoExterno::IniciarDesanexado(QStringLiteral("/bin/sh"), shell, env);
    } catch (const PlatformError& e) {
        throw PlatformError(QStringLiteral("Não foi possível iniciar o xdg-email: ") + e.message());
    }

    // The loop polls every 50 ms until kEsperaMs has passed; with 15000 ms that is at most about
    // 300 rounds.
    const QDeadlineTimer prazo(kEsperaMs);
    while (!QFileInfo::exists(status)) {
        if (prazo.hasExpired()) {
            // Still running: the mail program has the message in front of the user.
            pasta.setAutoRemove(false);
            return;
        }
        // "Cancelar" ends the wait; the program keeps what it was handed.
        if (TrabalhoSegundoPlano::CanceladoAqui()) {
            pasta.setAutoRemove(false);
            return;
        }
        // Queued events are processed during the wait, but user input is excluded so no click acts
        // while the method is still waiting.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(50);
    }
    QFile fs(status);
    (void)fs.open(QIODevice::ReadOnly);
    // An unreadable or empty status file reads as empty text, and toInt gives 0 for it, so that
    // case returns as success.
    const int codigo = fs.readAll().trimmed().toInt();
    if (codigo == 0) return;
    QFile fo(saida);
    (void)fo.open(QIODevice::ReadOnly);
    // The captured output is decoded with the local 8-bit encoding. With code 2 and no output, for
    // example, the message reads "O xdg-email falhou (código 2)".
    const QString texto = QString::fromLocal8Bit(fo.readAll()).trimmed();
    throw PlatformError(QStringLiteral("O xdg-email falhou (código %1)%2")
                            .arg(codigo)
                            .arg(texto.isEmpty() ? QString() : QStringLiteral(": ") + texto));
}

} // namespace platform
