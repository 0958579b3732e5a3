#include "EstacaoFixture.h"

#include "app/AgrupadorPintura.h"
#include "app/DiarioBipagens.h"
#include "app/ListaBipagens.h"
#include "app/PostoLancamento.h"
#include "app/SaudeConexao.h"
#include "app/TfrmLancEstProdCxUnitEnt.h"
#include "app/TfrmPrinc.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

namespace {

void escrever(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

// The file of waiting codes: what a run left unanswered comes back in scan order, a line cut
// by a crash is ignored, and a run that answered everything leaves nothing to offer.
TEST(DiarioBipagens, KeepsTheUnansweredCodesInScanOrder)
{
    QTemporaryDir dir;
    const QString caminho = DiarioBipagens::caminhoPara(dir.path(), true);
    {
        DiarioBipagens d(caminho);
        EXPECT_TRUE(d.retomar().isEmpty());
        d.registrar(1, QStringLiteral("123"));
        d.registrar(2, QStringLiteral("124"));
        d.registrar(3, QStringLiteral("12a"));
        d.concluir(2);
        // Another reader (the next run) sees it at once: each line is flushed as written.
        EXPECT_EQ(DiarioBipagens(caminho).pendentes(),
                  (QStringList{QStringLiteral("123"), QStringLiteral("12a")}));
        d.concluir(1);
        d.concluir(3);
        EXPECT_TRUE(DiarioBipagens(caminho).pendentes().isEmpty());
    }
    escrever(caminho, "+1\t900\n+2\t901\n-1\n+3\t9");
    DiarioBipagens d(caminho);
    const QList<DiarioBipagens::Pendente> retomados = d.retomar();
    ASSERT_EQ(retomados.size(), 2);
    EXPECT_EQ(retomados[0].seq, 1u);
    EXPECT_EQ(retomados[0].codigo, QStringLiteral("901"));
    EXPECT_EQ(retomados[1].codigo,
              QStringLiteral("9")); // the last code, cut by the crash, is whole as far as it went
    // Taken over, they are still in the file until the caller ends them.
    EXPECT_EQ(DiarioBipagens(caminho).pendentes(), (QStringList{QStringLiteral("901"), QStringLiteral("9")}));
    d.registrar(3, QStringLiteral("902"));
    d.concluir(1);
    d.concluir(2);
    EXPECT_EQ(DiarioBipagens(caminho).pendentes(), QStringList{QStringLiteral("902")});
}

// The file starts again empty once nothing waits and it has grown past its limit; while a
// code waits it keeps growing. A run that took over a previous run's file does the same.
TEST(DiarioBipagens, StartsAgainEmptyOnceNothingWaitsAndItHasGrown)
{
    QTemporaryDir dir;
    const QString caminho = DiarioBipagens::caminhoPara(dir.path(), true);
    escrever(caminho, "+4\t999\n");
    DiarioBipagens d(caminho);
    ASSERT_EQ(d.retomar().size(), 1);
    quint64 seq = 1;
    while (QFileInfo(caminho).size() <= 64 * 1024) {
        d.registrar(++seq, QStringLiteral("123456789012345678"));
        d.concluir(seq);
    }
    EXPECT_EQ(d.pendentes(), QStringList{QStringLiteral("999")});
    d.concluir(1);
    EXPECT_EQ(QFileInfo(caminho).size(), 0);
    d.registrar(++seq, QStringLiteral("125"));
    EXPECT_EQ(d.pendentes(), QStringList{QStringLiteral("125")});
    EXPECT_LT(QFileInfo(caminho).size(), 64);
}

TEST(SaudeConexao, SaysWhereItPostsAndWhatTheLinkDoesWithoutThePassword)
{
    EXPECT_EQ(SaudeConexao::descreverBanco(QStringLiteral("/srv/db/GAVINET.FDB")), QStringLiteral("local"));
    EXPECT_EQ(SaudeConexao::descreverBanco(QStringLiteral("10.0.0.5/3050:/srv/db/GAVINET.FDB")),
              QStringLiteral("10.0.0.5/3050:/srv/db/GAVINET.FDB"));
    SaudeConexao s;
    s.banco = QStringLiteral("srv:/db.fdb");
    s.conectado = true;
    s.ultimoTempoMs = 12;
    s.aguardando = 2;
    EXPECT_EQ(s.texto(),
              QStringLiteral("Banco: srv:/db.fdb | conectado | aguardando: 2 | último lançamento: 12 ms"));
    EXPECT_EQ(s.nivel(), SaudeConexao::Nivel::Verde);
    s.esperaAtualMs = 7400;
    EXPECT_TRUE(s.texto().contains(QStringLiteral("sem resposta há 7 s")));
    EXPECT_EQ(s.nivel(), SaudeConexao::Nivel::Ambar);
    s.conectado = false;
    s.tentativa = 3;
    s.erro = QStringLiteral("Unable to complete network request");
    EXPECT_TRUE(s.texto().contains(QStringLiteral("reconectando, tentativa 3 |")));
    EXPECT_TRUE(s.texto().endsWith(QStringLiteral("último lançamento: 12 ms | Unable to complete network request")));
    EXPECT_EQ(s.nivel(), SaudeConexao::Nivel::Vermelho);
    EXPECT_EQ(PostoLancamento::pausaReconexaoMs(1), 1000);
    EXPECT_EQ(PostoLancamento::pausaReconexaoMs(3), 4000);
    EXPECT_EQ(PostoLancamento::pausaReconexaoMs(40), 30000);
}

class StationQueueTest : public EstacaoFixture
{
protected:
    std::unique_ptr<TfrmLancEstProdCxUnitEnt> entrada()
    {
        auto j = std::make_unique<TfrmLancEstProdCxUnitEnt>(nullptr, TfrmPrinc::kCaminhoEntrada);
        j->show();
        return j;
    }
    int entradas(const QString& codigo)
    {
        return valor(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = %1 and "
                                    "ENTSAI_MV = 'E'")
                         .arg(codigo))
            .asInteger();
    }
    QString arquivoEntrada() const { return DiarioBipagens::caminhoPara(m_dir.path(), false); }
    // Once the window's worker is attached, holds it just before each commit until soltar.
    static void segurarAntesDeConfirmar(TfrmLancEstProdCxUnit& j, std::atomic<bool>& soltar)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return j.saude().conectado; }, 30000));
        j.posto()->setAntesDeConfirmar([&soltar] {
            while (!soltar)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    }
};

// A program that ended with codes waiting (killed, power cut) offers them at the next
// opening of that window, listed; posted, they go in scan order and the file is emptied.
TEST_F(StationQueueTest, CodesLeftByAnEndedProgramArePostedInOrderWhenTheOperatorSaysSo)
{
    escrever(arquivoEntrada(), "+7\t124\n+8\t125\n-7\n+9\t1002\n");
    caixas.enqueueAnswer(true);
    auto j = entrada();
    ASSERT_TRUE(QTest::qWaitFor([&] { return j->Aguardando() == 0 && caixas.count() == 1; }, 30000));
    ASSERT_TRUE(j->AguardarFila());
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().title, QStringLiteral("Confirmação"));
    EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("125\n1002"))) << caixas.last().text.toStdString();
    EXPECT_FALSE(caixas.last().text.contains(QStringLiteral("124")));
    EXPECT_EQ(entradas(QStringLiteral("125")), 1);
    EXPECT_EQ(entradas(QStringLiteral("124")), 0);
    // 1002 already has its entry in the demo: posting it again is refused by its own check.
    EXPECT_EQ(j->bipagens().bipagem(0).codigo, QStringLiteral("1002"));
    EXPECT_EQ(j->bipagens().bipagem(0).resposta, QStringLiteral("Código já inserido no estoque"));
    EXPECT_EQ(j->bipagens().bipagem(1).codigo, QStringLiteral("125"));
    EXPECT_TRUE(j->bipagens().bipagem(1).lancada());
    EXPECT_TRUE(DiarioBipagens(arquivoEntrada()).pendentes().isEmpty());
}

TEST_F(StationQueueTest, CodesLeftByAnEndedProgramAreDiscardedWhenTheOperatorSaysSo)
{
    escrever(arquivoEntrada(), "+1\t125\n");
    caixas.enqueueAnswer(false);
    auto j = entrada();
    ASSERT_TRUE(QTest::qWaitFor([&] { return caixas.count() == 1; }, 30000));
    QTest::qWait(200);
    EXPECT_EQ(j->Aguardando(), 0);
    EXPECT_EQ(entradas(QStringLiteral("125")), 0);
    EXPECT_TRUE(DiarioBipagens(arquivoEntrada()).pendentes().isEmpty());
    // The next opening offers nothing.
    j.reset();
    auto k = entrada();
    QTest::qWait(200);
    EXPECT_EQ(caixas.count(), 1);
}

// Closing the window with codes waiting asks first, naming how many; answered No, the window
// stays and the codes go on; answered Yes, the code under way finishes and the others stay
// in the file for the next opening.
TEST_F(StationQueueTest, ClosingWithCodesWaitingAsksAndKeepsTheRestForTheNextOpening)
{
    auto j = entrada();
    // The worker is held on the first code's commit while the others are queued behind it.
    std::atomic<bool> soltar{false};
    ASSERT_NO_FATAL_FAILURE(segurarAntesDeConfirmar(*j, soltar));
    for (const char* c : {"125", "124", "128"}) {
        QTest::keyClicks(j->edCodBar, QString::fromLatin1(c));
        QTest::keyClick(j->edCodBar, Qt::Key_Return);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return j->posto()->esperaAtualMs() >= 0; }, 10000));
    caixas.enqueueAnswer(false);
    j->close();
    EXPECT_TRUE(j->isVisible());
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.startsWith(QStringLiteral("3 código(s) ainda aguardam lançamento")))
        << caixas.last().text.toStdString();

    caixas.enqueueAnswer(true);
    j->close();
    EXPECT_FALSE(j->isVisible());
    soltar = true;
    ASSERT_TRUE(j->AguardarFila());
    EXPECT_EQ(entradas(QStringLiteral("125")), 1);
    EXPECT_EQ(entradas(QStringLiteral("124")), 0);
    EXPECT_EQ(DiarioBipagens(arquivoEntrada()).pendentes(),
              (QStringList{QStringLiteral("124"), QStringLiteral("128")}));

    // The next opening offers them.
    caixas.enqueueAnswer(true);
    j->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return caixas.count() == 3; }, 10000));
    EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("124\n128"))) << caixas.last().text.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return j->Aguardando() == 0; }, 30000));
    EXPECT_EQ(entradas(QStringLiteral("124")), 1);
    EXPECT_EQ(entradas(QStringLiteral("128")), 1);
    EXPECT_TRUE(DiarioBipagens(arquivoEntrada()).pendentes().isEmpty());
}

// A slow answer: the box its code was found to be is shown, in its grey row and in the
// fields, while the posting waits; the row turns when the answer comes.
TEST_F(StationQueueTest, ASlowAnswerShowsItsBoxOnceFoundAndItsRowTurnsWhenItComes)
{
    auto j = entrada();
    std::atomic<bool> soltar{false};
    ASSERT_NO_FATAL_FAILURE(segurarAntesDeConfirmar(*j, soltar));
    QTest::keyClicks(j->edCodBar, QStringLiteral("125"));
    QTest::keyClick(j->edCodBar, Qt::Key_Return);
    const auto comCaixa = [&] { return j->bipagens().bipagem(0).caixa.has_value(); };
    ASSERT_TRUE(QTest::qWaitFor(comCaixa, 10000));
    EXPECT_EQ(j->bipagens().bipagem(0).situacao, ListaBipagens::Situacao::Aguardando);
    EXPECT_EQ(j->bipagens().bipagem(0).caixa->tamanho, QStringLiteral("41"));
    EXPECT_TRUE(j->edProd->text().startsWith(QStringLiteral("1001 - "))) << j->edProd->text().toStdString();
    EXPECT_EQ(j->edTam->text(), QStringLiteral("41"));
    // Painted, not only set: the frame's hold ends without an answer.
    QTest::qWait(3 * AgrupadorPintura::kQuadroMs);
    naTelaComoPintadoDeNovo(j->edProd, "the product field");
    listaNaTelaComoPintadaDeNovo(*j);
    EXPECT_EQ(j->Aguardando(), 1);

    soltar = true;
    ASSERT_TRUE(j->AguardarFila());
    EXPECT_TRUE(j->bipagens().bipagem(0).lancada());
    EXPECT_EQ(j->bipagens().bipagem(0).caixa->tamanho, QStringLiteral("41"));
    EXPECT_EQ(entradas(QStringLiteral("125")), 1);
}

// Past the queue's bound a scan is refused with a message saying why; nothing is lost of
// what was queued.
TEST_F(StationQueueTest, AFullQueueRefusesTheScanAndSaysWhy)
{
    auto j = entrada();
    std::atomic<bool> soltar{false};
    ASSERT_NO_FATAL_FAILURE(segurarAntesDeConfirmar(*j, soltar));
    for (int i = 0; i < TfrmLancEstProdCxUnit::kLimiteFila; ++i) {
        j->edCodBar->setText(QStringLiteral("12a"));
        j->LancarBipagem();
    }
    j->edCodBar->setText(QStringLiteral("125"));
    j->LancarBipagem();
    EXPECT_TRUE(j->lbMens->text().startsWith(QStringLiteral("Fila cheia: 500 códigos aguardam o servidor")))
        << j->lbMens->text().toStdString();
    EXPECT_EQ(j->bipagens().bipagem(0).codigo, QStringLiteral("125"));
    EXPECT_FALSE(j->bipagens().bipagem(0).lancada());
    soltar = true;
    ASSERT_TRUE(j->AguardarFila());
    EXPECT_EQ(entradas(QStringLiteral("125")), 0);
}

} // namespace
