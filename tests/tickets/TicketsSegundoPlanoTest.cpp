#include "TicketsFixture.h"

#include "controls/ProgressoTrabalho.h"
#include "controls/TProgresso.h"
#include "db/Query.h"
#include <QProgressBar>
#include "controls/TWQButton.h"
#include "core/ESistemaError.h"
#include "framework/TdmIbAcesso.h"
#include "platform/TrabalhoSegundoPlano.h"
#include "tickets/CadastroTicket.h"
#include "tickets/ClienteRedmine.h"
#include "tickets/ConfiguracaoTickets.h"
#include "tickets/PesquisaTickets.h"
#include "tickets/TfrmAdicionarNotas.h"
#include "tickets/TfrmPesqRedmine.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <mutex>

namespace {

using testing_support::ServidorHttpRotas;

// A tracker on 127.0.0.1 that answers the ticket search as Redmine does, page by page, and
// can be slow or fail to read a ticket back. Its counters are read by the test's thread.
class TrackerTeste
{
public:
    explicit TrackerTeste(int tickets) : m_total(tickets), servidor([this](const auto& r) { return atender(r); }) {}

    QString endereco() const { return servidor.endereco(); }
    int esperaLeituraMs = 0;    // each ticket read waits this long
    bool falharLeitura = false; // a ticket read answers 500
    int criadoId = 9;

    QList<QByteArray> caminhos(const QByteArray& metodo) const
    {
        QList<QByteArray> r;
        for (const auto& req : servidor.requisicoes())
            if (req.metodo == metodo) r.append(req.caminho);
        return r;
    }
    QJsonObject corpoCriacao() const
    {
        for (const auto& req : servidor.requisicoes())
            if (req.metodo == "POST" && req.rota() == "/issues.json") return QJsonDocument::fromJson(req.corpo).object();
        return {};
    }

private:
    using R = ServidorHttpRotas;
    static R::Resposta json(const QJsonObject& o)
    {
        return {200, "OK", "application/json; charset=utf-8", QJsonDocument(o).toJson(QJsonDocument::Compact)};
    }
    R::Resposta atender(const R::Requisicao& r)
    {
        const QByteArray rota = r.rota();
        if (rota == "/issues.json" && r.metodo == "GET") {
            const int inicio = r.parametro(QStringLiteral("offset")).toInt();
            const int limite = r.parametro(QStringLiteral("limit")).toInt();
            QJsonArray pagina;
            for (int id = inicio + 1; id <= qMin(m_total, inicio + limite); ++id)
                pagina.append(QJsonObject{{"id", id}});
            return json({{"issues", pagina}, {"total_count", m_total}, {"offset", inicio}, {"limit", limite}});
        }
        if (rota == "/issues.json" && r.metodo == "POST")
            return {201, "Created", "application/json",
                    QJsonDocument(QJsonObject{{"issue", QJsonObject{{"id", criadoId},
                                                                    {"tracker", QJsonObject{{"id", 40}, {"name", "Suporte"}}}}}})
                        .toJson(QJsonDocument::Compact)};
        if (rota.startsWith("/issues/") && r.metodo == "PUT") return {204, "No Content", "text/plain", ""};
        if (rota.startsWith("/issues/") && r.metodo == "GET") {
            if (falharLeitura) return R::erro(500, "Internal Server Error", "falhou");
            const int id = rota.mid(8, rota.indexOf('.') - 8).toInt();
            R::Resposta resposta = json({{"issue", QJsonObject{{"id", id},
                                                              {"subject", QStringLiteral("Ticket %1").arg(id)},
                                                              {"status", QJsonObject{{"id", 1}, {"name", "Nova"}}},
                                                              {"updated_on", QStringLiteral("2026-01-01T10:00:%1Z")
                                                                                 .arg(id % 60, 2, 10, QLatin1Char('0'))}}}});
            resposta.esperaMs = esperaLeituraMs;
            return resposta;
        }
        return {404, "Not Found", "text/plain", "not found"};
    }

    int m_total;

public:
    ServidorHttpRotas servidor;
};

class TicketsSegundoPlanoTest : public TicketsFixture
{
protected:
    // Worker threads of the windows still alive in this process (the system names them).
    static int trabalhadores()
    {
        int n = 0;
        for (const QString& t : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile f(QStringLiteral("/proc/self/task/%1/comm").arg(t));
            if (f.open(QIODevice::ReadOnly) && f.readAll().startsWith("TrabalhoSegundo")) ++n;
        }
        return n;
    }

    static bool ate(const std::function<bool()>& condicao)
    {
        QElapsedTimer relogio;
        relogio.start();
        while (!condicao()) {
            if (relogio.elapsed() > 60000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
};

TEST_F(TicketsSegundoPlanoTest, ASearchReadsEveryPageNotOnlyTheFirstHundred)
{
    TrackerTeste tracker(205);
    configurar(tracker.endereco());
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    PesquisaTickets pesquisa(cliente, QStringLiteral("0042"), QStringLiteral("MARIA"));
    pesquisa.Pesquisar({});
    EXPECT_EQ(pesquisa.Tickets().size(), 205);
    QList<QString> paginas;
    for (const QByteArray& c : tracker.caminhos("GET"))
        if (c.startsWith("/issues.json")) paginas.append(QString::fromLatin1(c.mid(c.indexOf("&limit="))));
    EXPECT_EQ(paginas, (QList<QString>{"&limit=100&offset=0", "&limit=100&offset=100", "&limit=100&offset=200"}));
}

TEST_F(TicketsSegundoPlanoTest, ASlowSearchShowsItsProgressAndCancelarStopsAtTheNextRequest)
{
    TrackerTeste tracker(40);
    tracker.esperaLeituraMs = 700;
    configurar(tracker.endereco());
    TfrmPesqRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    janela.show();
    QTest::mouseClick(janela.btPesquisar, Qt::LeftButton);
    ASSERT_TRUE(ate([&] { return janela.Progresso()->Exibicao() != nullptr; }));
    QLabel* rotulo = janela.Progresso()->Exibicao()->Rotulo();
    ASSERT_TRUE(ate([&] { return rotulo->text().startsWith(QStringLiteral("Lendo o ticket #2 (2 de 40)")); }))
        << rotulo->text().toStdString();
    EXPECT_FALSE(janela.pnBotoes->isVisible());

    QTest::mouseClick(janela.Progresso()->btCancelar(), Qt::LeftButton);
    janela.Trabalho()->Aguardar();
    const int lidos = static_cast<int>(janela.Pesquisa().Tickets().size());
    EXPECT_GE(lidos, 1);
    EXPECT_LT(lidos, 40);
    EXPECT_EQ(janela.dbgTickets->rowCount(), lidos) << "the list as far as it was read";
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Pesquisa cancelada: %1 ticket(s) lido(s).").arg(lidos));
    caixas.clear();
    // Nothing was asked after the cancellation: at most the request it cut.
    EXPECT_LE(tracker.caminhos("GET").size(), 1 + lidos + 1);
    EXPECT_TRUE(janela.pnBotoes->isVisible());
    EXPECT_EQ(janela.Progresso()->Exibicao(), nullptr);
}

TEST_F(TicketsSegundoPlanoTest, ClosingTheSearchWindowMidRequestLeavesNoThread)
{
    TrackerTeste tracker(40);
    tracker.esperaLeituraMs = 700;
    configurar(tracker.endereco());
    auto janela = std::make_unique<TfrmPesqRedmine>(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    janela->show();
    QTest::mouseClick(janela->btPesquisar, Qt::LeftButton);
    ASSERT_TRUE(ate([&] { return tracker.caminhos("GET").size() >= 2; }));
    EXPECT_EQ(trabalhadores(), 1);
    janela->close();
    janela.reset();
    EXPECT_EQ(trabalhadores(), 0);
    EXPECT_TRUE(caixas.shown().isEmpty());
}

TEST_F(TicketsSegundoPlanoTest, ANoteStoredWhoseTicketCannotBeReadBackIsNotSentAgain)
{
    TrackerTeste tracker(1);
    configurar(tracker.endereco());
    TfrmPesqRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    janela.Pesquisa().Armazenar(QJsonObject{{"id", 7}, {"subject", "Balança"}});
    tracker.falharLeitura = true;
    TfrmAdicionarNotas notas(&janela, janela, 7);
    notas.show();
    digitar(notas.mmNota, QStringLiteral("Trocamos o cabo."));
    QTest::mouseClick(notas.btGravarNota, Qt::LeftButton);

    ASSERT_EQ(tracker.caminhos("PUT").size(), 1);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.startsWith(
        QStringLiteral("A nota foi gravada no ticket #7, mas o ticket não pôde ser lido novamente:\r")))
        << caixas.last().text.toStdString();
    caixas.clear();
    EXPECT_EQ(notas.result(), QDialog::Accepted);
    EXPECT_TRUE(notas.mmNota->toPlainText().isEmpty());
    EXPECT_FALSE(notas.isVisible()) << "no second press can send it again";
}

TEST_F(TicketsSegundoPlanoTest, ARequesterWhoseTrackerUserFailedIsToldAndTriedAgainAtTheNextTicket)
{
    TrackerTeste tracker(0);
    configurar(tracker.endereco());
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    TdmIbAcesso acesso;
    CadastroTicket cadastro(cliente, acesso, QStringLiteral("0042"), QStringLiteral("MARIA"), QStringLiteral("&Estoque"),
                            QStringLiteral("frmX"));
    cadastro.CarregarSolicitante();
    fabricante.recusarCriacao = true;
    try {
        cadastro.GravarSolicitante(QStringLiteral("Maria"), QStringLiteral("Nova"), QStringLiteral("maria.nova@exemplo.com.br"));
        ADD_FAILURE() << "no error";
    } catch (const ESistemaError& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Não foi possível criar o usuário do solicitante (maria.nova@exemplo.com.br) no tracker: ")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Será tentado de novo no próximo ticket.")));
    }
    EXPECT_EQ(cadastro.DadosSolicitante().email, QStringLiteral("maria.nova@exemplo.com.br")) << "the data stays stored";
    EXPECT_EQ(cadastro.DadosSolicitante().idTracker, 0);

    fabricante.recusarCriacao = false;
    cadastro.NovoTicket();
    ASSERT_TRUE(cadastro.Enviar(QStringLiteral("Balança"), QStringLiteral("Trava ao pesar."), false));
    ASSERT_EQ(fabricante.usuariosCriados.size(), 1);
    EXPECT_EQ(fabricante.usuariosCriados.last().value(QStringLiteral("email")), QStringLiteral("maria.nova@exemplo.com.br"));
    const QJsonObject issue = tracker.corpoCriacao().value(QStringLiteral("issue")).toObject();
    EXPECT_EQ(issue.value(QStringLiteral("watcher_user_ids")).toArray(), (QJsonArray{101}));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Suporte #9 criado com Sucesso."));
    caixas.clear();
}

} // namespace
