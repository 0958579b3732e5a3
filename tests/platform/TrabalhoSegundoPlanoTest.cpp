/*
 * Tests TrabalhoSegundoPlano, which runs one task at a time on another thread. Iniciar takes a
 * status text, the task and an optional end handler. Inside the task, the static Informar and
 * Registrar send progress and log lines, which arrive as Progresso and Registro on the owner's
 * thread. PararSeCancelado and CanceladoAqui let the task check for cancellation. Aguardar waits
 * for the current task and delivers its news and its end, so these tests need no event loop of
 * their own. Concluido and the end handler run while the work still counts as running, and Livre
 * comes only once the object is free.
 */
#include "platform/TrabalhoSegundoPlano.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using platform::TrabalhoSegundoPlano;

namespace {

// The work runs on its own thread; what it tells and how it ended reach the owner's thread.
TEST(TrabalhoSegundoPlanoTest, TheTaskRunsOffTheCallersThreadAndItsNewsArriveOnIt)
{
    TrabalhoSegundoPlano trabalho;
    const Qt::HANDLE principal = QThread::currentThreadId();
    // Written on the task's thread and read only after Aguardar has returned.
    Qt::HANDLE daTarefa = nullptr;
    QList<Qt::HANDLE> ondeChegou;
    QStringList textos, registros;
    // Records the thread each Progresso lands on. Exactly one entry, the main thread, shows that
    // the signal crossed threads and was queued.
    QObject::connect(&trabalho, &TrabalhoSegundoPlano::Progresso, [&](const QString& t, qint64 maximo, qint64 posicao) {
        ondeChegou.append(QThread::currentThreadId());
        textos.append(QStringLiteral("%1 %2/%3").arg(t).arg(posicao).arg(maximo));
    });
    QObject::connect(&trabalho, &TrabalhoSegundoPlano::Registro, [&](const QString& l) { registros.append(l); });
    bool concluiu = false;
    TrabalhoSegundoPlano::Fim fim;
    trabalho.Iniciar(
        QStringLiteral("Trabalhando..."),
        [&] {
            daTarefa = QThread::currentThreadId();
            // The arguments are text, maximum, position, so the slot builds "passo 1/2".
            TrabalhoSegundoPlano::Informar(QStringLiteral("passo"), 2, 1);
            TrabalhoSegundoPlano::Registrar(QStringLiteral("linha do log"));
        },
        [&](const TrabalhoSegundoPlano::Fim& f) {
            concluiu = true;
            fim = f;
        });
    EXPECT_TRUE(trabalho.EmAndamento());
    // A second Iniciar while a task runs throws at once, and the first task is unaffected.
    EXPECT_THROW(trabalho.Iniciar(QString(), [] {}), std::logic_error);
    trabalho.Aguardar();

    EXPECT_TRUE(concluiu);
    EXPECT_FALSE(trabalho.EmAndamento());
    EXPECT_NE(daTarefa, principal);
    EXPECT_EQ(ondeChegou, QList<Qt::HANDLE>{principal});
    EXPECT_EQ(textos, QStringList{"passo 1/2"});
    EXPECT_EQ(registros, QStringList{"linha do log"});
    EXPECT_FALSE(fim.cancelado);
    EXPECT_FALSE(fim.erro);
    // Outside a task nothing is cancelled and nothing is told.
    EXPECT_FALSE(TrabalhoSegundoPlano::CanceladoAqui());
    EXPECT_NO_THROW(TrabalhoSegundoPlano::PararSeCancelado());
}

TEST(TrabalhoSegundoPlanoTest, AnErrorOfTheTaskReachesTheEndWithItsText)
{
    TrabalhoSegundoPlano trabalho;
    TrabalhoSegundoPlano::Fim fim;
    // An exception thrown by the task becomes an end with erro set and its what() text as the
    // message, not a cancellation.
    trabalho.Iniciar(QString(), [] { throw std::runtime_error("o servidor recusou"); },
                     [&](const TrabalhoSegundoPlano::Fim& f) { fim = f; });
    trabalho.Aguardar();
    ASSERT_TRUE(fim.erro);
    EXPECT_FALSE(fim.cancelado);
    EXPECT_EQ(fim.mensagem(), QStringLiteral("o servidor recusou"));
}

// The task sees the request at its next check and stops there.
TEST(TrabalhoSegundoPlanoTest, CancelarStopsTheTaskAtItsNextCheck)
{
    TrabalhoSegundoPlano trabalho;
    // These are atomic because the test thread reads them while the task writes them.
    std::atomic<int> passos{0};
    std::atomic<bool> comecou{false};
    TrabalhoSegundoPlano::Fim fim;
    trabalho.Iniciar(
        QString(),
        [&] {
            comecou = true;
            for (;;) {
                // The loop has no other exit. Once cancellation is requested, this call does not
                // return normally, and the end reports a cancellation, not an error.
                TrabalhoSegundoPlano::PararSeCancelado();
                ++passos;
                QThread::msleep(5);
            }
        },
        [&](const TrabalhoSegundoPlano::Fim& f) { fim = f; });
    // Waiting for the start ensures the cancellation reaches a running task, not one still queued.
    while (!comecou)
        QThread::msleep(1);
    trabalho.Cancelar();
    EXPECT_TRUE(trabalho.CancelamentoPedido());
    trabalho.Aguardar();
    EXPECT_TRUE(fim.cancelado);
    EXPECT_FALSE(fim.erro);
    EXPECT_EQ(fim.mensagem(), QStringLiteral("Operação cancelada pelo usuário."));
}

// Destroying the owner cancels the work and waits for its thread; its end is never called.
TEST(TrabalhoSegundoPlanoTest, DestroyingItCancelsAndJoinsWithoutCallingTheEnd)
{
    auto trabalho = std::make_unique<TrabalhoSegundoPlano>();
    std::atomic<bool> comecou{false};
    std::atomic<bool> terminou{false};
    bool fimChamado = false;
    trabalho->Iniciar(
        QString(),
        [&] {
            comecou = true;
            // CanceladoAqui only reports the request, so the task can finish normally and set
            // terminou.
            while (!TrabalhoSegundoPlano::CanceladoAqui())
                QThread::msleep(5);
            terminou = true;
        },
        [&](const TrabalhoSegundoPlano::Fim&) { fimChamado = true; });
    while (!comecou)
        QThread::msleep(1);
    // The destructor cancels the task and waits for its thread; terminou being true proves that
    // wait happened.
    trabalho.reset();
    EXPECT_TRUE(terminou) << "the thread ended before the destructor returned";
    // Any end delivery queued on this thread would run here, so fimChamado staying false proves
    // none was queued.
    QCoreApplication::processEvents();
    EXPECT_FALSE(fimChamado);
}

} // namespace

namespace {

// The display's closing and the handler's boxes let queued clicks run: until the handler has
// returned the work counts as running, so such a click cannot start a second one.
TEST(TrabalhoSegundoPlanoTest, TheWorkRunsUntilItsHandlerHasReturned)
{
    TrabalhoSegundoPlano trabalho;
    bool emAndamentoAoConcluir = false;
    bool recusouNovaTarefa = false;
    bool emAndamentoNoTratador = false;
    int livres = 0;
    QObject::connect(&trabalho, &TrabalhoSegundoPlano::Concluido, [&] {
        emAndamentoAoConcluir = trabalho.EmAndamento();
        try {
            // Called from Concluido, the work still counts as running, so this start is refused.
            trabalho.Iniciar(QString(), [] {});
        } catch (const std::logic_error&) {
            recusouNovaTarefa = true;
        }
    });
    QObject::connect(&trabalho, &TrabalhoSegundoPlano::Livre, [&] {
        ++livres;
        EXPECT_FALSE(trabalho.EmAndamento());
    });
    trabalho.Iniciar(QString(), [] {}, [&](const TrabalhoSegundoPlano::Fim&) {
        // Inside the end handler the work is still running and Livre has not yet been emitted.
        emAndamentoNoTratador = trabalho.EmAndamento();
        EXPECT_EQ(livres, 0);
    });
    trabalho.Aguardar();
    EXPECT_TRUE(emAndamentoAoConcluir);
    EXPECT_TRUE(recusouNovaTarefa);
    EXPECT_TRUE(emAndamentoNoTratador);
    // Livre is emitted exactly once, after the handler and the Concluido slot.
    EXPECT_EQ(livres, 1);
    EXPECT_FALSE(trabalho.EmAndamento());
}

// A handler may start the next piece of work; the object is free only after that one.
TEST(TrabalhoSegundoPlanoTest, AHandlerMayStartTheNextTask)
{
    TrabalhoSegundoPlano trabalho;
    int livres = 0;
    bool segundaConcluida = false;
    QObject::connect(&trabalho, &TrabalhoSegundoPlano::Livre, [&] { ++livres; });
    trabalho.Iniciar(QString(), [] {}, [&](const TrabalhoSegundoPlano::Fim&) {
        // Unlike a start from a Concluido slot, a start from the end handler is accepted, and the
        // work goes on without a Livre in between.
        trabalho.Iniciar(QString(), [] {}, [&](const TrabalhoSegundoPlano::Fim&) { segundaConcluida = true; });
    });
    trabalho.Aguardar();
    // The first Aguardar covers only the first task, so the second is still running here.
    EXPECT_EQ(livres, 0);
    EXPECT_TRUE(trabalho.EmAndamento());
    trabalho.Aguardar();
    EXPECT_TRUE(segundaConcluida);
    // Livre comes once, only after the second task's end.
    EXPECT_EQ(livres, 1);
}

} // namespace
