#include "controls/ProgressoTrabalho.h"
#include "platform/TrabalhoSegundoPlano.h"
#include "support/TrabalhadoresVivos.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Whether the work sends news just before it ends, so that the news and the end both wait in
// the window's queue when its loop comes back to them.
class ProgressoTrabalhoTest : public ::testing::TestWithParam<bool>
{
};

// The handler of the work's end finds the display closed and the window as it was, and what
// it changes stays: a notice it hides is not brought back by the display closing after it.
TEST_P(ProgressoTrabalhoTest, TheDisplayIsClosedBeforeTheHandlerOfTheEndRuns)
{
    const bool noticiaAntesDoFim = GetParam();
    QWidget janela;
    janela.resize(600, 400);
    auto* painel = new QWidget(&janela);
    painel->setGeometry(0, 360, 600, 40);
    auto* aviso = new QLabel(QStringLiteral("Sem resposta do tracker"), painel);
    auto* botao = new QPushButton(QStringLiteral("Conferir"), painel);
    botao->move(300, 5);
    janela.show();
    auto* trabalho = new platform::TrabalhoSegundoPlano(&janela);
    auto* progresso = new ProgressoTrabalho(trabalho, painel);

    bool exibicaoNoTratador = true;
    bool painelNoTratador = false;
    trabalho->Iniciar(
        QStringLiteral("Conferindo..."),
        [noticiaAntesDoFim] {
            if (noticiaAntesDoFim) platform::TrabalhoSegundoPlano::Informar(QStringLiteral("Quase lá"), 10, 9);
        },
        [&](const platform::TrabalhoSegundoPlano::Fim&) {
            exibicaoNoTratador = progresso->Exibicao() != nullptr;
            painelNoTratador = painel->isVisible();
            aviso->hide(); // settled: nothing more to tell
        });
    ASSERT_NE(progresso->Exibicao(), nullptr);
    // The worker ends while this thread runs no event: its news and its end are both queued.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (trabalhadoresVivos() > 0 && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    trabalho->Aguardar();

    EXPECT_FALSE(exibicaoNoTratador) << "the handler ran under the display";
    EXPECT_TRUE(painelNoTratador);
    EXPECT_EQ(progresso->Exibicao(), nullptr);
    EXPECT_TRUE(painel->isVisible());
    EXPECT_TRUE(botao->isVisible());
    EXPECT_FALSE(aviso->isVisible()) << "the display's closing brought back what the handler hid";
}

INSTANTIATE_TEST_SUITE_P(Fins, ProgressoTrabalhoTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("NoticiaAntesDoFim") : std::string("SoOFim");
                         });

} // namespace
