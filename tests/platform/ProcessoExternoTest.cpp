#include "platform/ProcessoExterno.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <pthread.h>

namespace {

// The bits of one signal in /proc's masks.
quint64 bit(int sinal)
{
    return quint64(1) << (sinal - 1);
}

// A program started while this one blocks and ignores signals, as the program does with
// SIGTERM and SIGINT on every thread, must get them back: `kill` and Ctrl+C reach it.
TEST(ProcessoExternoTest, AStartedProgramHasTheDefaultSignalMaskAndHandlers)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString saida = pasta.filePath(QStringLiteral("status"));

    sigset_t bloqueados, antes;
    sigemptyset(&bloqueados);
    sigaddset(&bloqueados, SIGTERM);
    sigaddset(&bloqueados, SIGINT);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &bloqueados, &antes), 0);
    struct sigaction ignorar = {}, anterior = {};
    ignorar.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGQUIT, &ignorar, &anterior), 0);

    qint64 pid = 0;
    try {
        // The shell's own masks, as it got them, read by the shell itself: a shell blocks every
        // signal for a moment while it starts a command, so a command reading the shell's
        // status could see that. Written aside and moved, so a half file is never read.
        pid = platform::ProcessoExterno::IniciarDesanexado(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("while read -r l; do case \"$l\" in Sig*) echo \"$l\";; esac; done < /proc/$$/status"
                            " > \"$0.tmp\"; mv \"$0.tmp\" \"$0\""),
             saida});
    } catch (...) {
        ADD_FAILURE() << "not started";
    }
    sigaction(SIGQUIT, &anterior, nullptr);
    pthread_sigmask(SIG_SETMASK, &antes, nullptr);
    ASSERT_GT(pid, 0);

    QElapsedTimer relogio;
    relogio.start();
    while (!QFile::exists(saida) && relogio.elapsed() < 30000)
        QThread::msleep(20);
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the program did not write its masks";
    quint64 bloqueadosFilho = ~quint64(0), ignoradosFilho = ~quint64(0);
    for (const QByteArray& linha : f.readAll().split('\n')) {
        bool ok = false;
        if (linha.startsWith("SigBlk:")) bloqueadosFilho = linha.mid(7).trimmed().toULongLong(&ok, 16);
        if (linha.startsWith("SigIgn:")) ignoradosFilho = linha.mid(7).trimmed().toULongLong(&ok, 16);
    }
    EXPECT_EQ(bloqueadosFilho, 0u) << "no signal blocked";
    for (int sinal : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGPIPE})
        EXPECT_EQ(ignoradosFilho & bit(sinal), 0u) << "signal " << sinal << " ignored";
}

TEST(ProcessoExternoTest, AProgramThatCannotBeStartedIsAnErrorWithTheSystemsMessage)
{
    try {
        platform::ProcessoExterno::IniciarDesanexado(QStringLiteral("/nao/existe/programa"), {});
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("/nao/existe/programa"))) << e.what();
    }
}

} // namespace
