/*
 * Exercises the ticket code that runs tracker and maker requests on a background worker: the
 * progress shown while a request is out, Cancelar, windows closed mid-request that must leave no
 * thread behind, and sends whose outcome is unknown. TrackerTeste answers as the tracker from an
 * in-process server with adjustable delays and failures. RedmineSemResposta forwards requests to
 * the test Redmine but withholds the answer to the first ticket creation, and the tests that use
 * it skip when no test Redmine is set. A send left in doubt is kept by EnviosIncertos and carries
 * a mark line. The tests check that the next send, another window or "Conferir" finds that send on
 * the tracker instead of sending it twice.
 */
#include "TicketsFixture.h"

#include "controls/ProgressoTrabalho.h"
#include "controls/TProgresso.h"
#include "db/Query.h"
#include <QProgressBar>
#include "controls/TWQButton.h"
#include "core/ESistemaError.h"
#include "framework/HttpClient.h"
#include "framework/TdmIbAcesso.h"
#include "platform/TrabalhoSegundoPlano.h"
#include "support/TrabalhadoresVivos.h"
#include "tickets/CadastroTicket.h"
#include "tickets/ClienteRedmine.h"
#include "tickets/ConfiguracaoTickets.h"
#include "tickets/EnviosIncertos.h"
#include "tickets/PesquisaTickets.h"
#include "tickets/TarefaInterna.h"
#include "tickets/TfrmAdicionarNotas.h"
#include "tickets/TfrmAnexosTicket.h"
#include "tickets/TfrmCadRedmine.h"
#include "tickets/TfrmLoginRedmine.h"
#include "tickets/TfrmDadosSolicitante.h"
#include "tickets/TfrmValidarEmail.h"
#include "tickets/TfrmPesqRedmine.h"
#include "tickets/TfrmRedmineInterno.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <mutex>

namespace {

using testing_support::ServidorHttpRotas;

// A tracker on 127.0.0.1 that answers the ticket search as Redmine does, page by page, and
// can be slow or fail to read a ticket back. Its counters are read by the test's thread.
class TrackerTeste
{
public:
    // tickets is the total the search reports. servidor is declared after every field atender
    // reads, so those fields are initialised before it serves.
    explicit TrackerTeste(int tickets) : m_total(tickets), servidor([this](const auto& r) { return atender(r); }) {}

    QString endereco() const { return servidor.endereco(); }
    int esperaLeituraMs = 0;    // each ticket read waits this long
    bool falharLeitura = false; // a ticket read answers 500
    // Every creation answers with this id, so success messages read "Suporte #9".
    int criadoId = 9;
    int esperaEnvioMs = 0;   // each upload waits this long before its answer
    int esperaCriacaoMs = 0; // the ticket's creation too
    int esperaNotaMs = 0;    // a ticket's update too

    // Paths include their query and come in the order the server recorded them. Tests count them
    // or read the search's paging from them.
    QList<QByteArray> caminhos(const QByteArray& metodo) const
    {
        QList<QByteArray> r;
        for (const auto& req : servidor.requisicoes())
            if (req.metodo == metodo) r.append(req.caminho);
        return r;
    }
    // Returns the first ticket creation's body, or an empty object when none came. Tests use the
    // empty object to assert that nothing was created.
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
        // Pages as the tracker does, with ids offset+1 up to min(total, offset+limit). With 205
        // tickets and limit 100, offset 200 gives ids 201 to 205, and every page reports
        // total_count 205.
        if (rota == "/issues.json" && r.metodo == "GET") {
            const int inicio = r.parametro(QStringLiteral("offset")).toInt();
            const int limite = r.parametro(QStringLiteral("limit")).toInt();
            QJsonArray pagina;
            for (int id = inicio + 1; id <= qMin(m_total, inicio + limite); ++id)
                pagina.append(QJsonObject{{"id", id}});
            return json({{"issues", pagina}, {"total_count", m_total}, {"offset", inicio}, {"limit", limite}});
        }
        if (rota == "/uploads.json" && r.metodo == "POST") {
            // Upload tokens are counted over the tracker's whole lifetime (t-1, t-2 and so on), so
            // a token is never reused.
            R::Resposta resposta = json({{"upload", QJsonObject{{"token", QStringLiteral("t-%1").arg(++m_uploads)}}}});
            resposta.esperaMs = esperaEnvioMs;
            return resposta;
        }
        if (rota == "/issues.json" && r.metodo == "POST") {
            // Every creation answers with criadoId and the tracker named Suporte.
            R::Resposta resposta{201, "Created", "application/json",
                                 QJsonDocument(QJsonObject{{"issue", QJsonObject{{"id", criadoId},
                                                                                 {"tracker", QJsonObject{{"id", 40}, {"name", "Suporte"}}}}}})
                                     .toJson(QJsonDocument::Compact)};
            resposta.esperaMs = esperaCriacaoMs;
            return resposta;
        }
        if (rota.startsWith("/issues/") && r.metodo == "PUT") {
            // Stored before any answer, as a tracker does.
            const QString nota =
                QJsonDocument::fromJson(r.corpo).object()["issue"].toObject()["notes"].toString();
            // Only a non-empty note is stored, so an update that carries only uploads adds no
            // journal.
            if (!nota.isEmpty()) m_notas.append(nota);
            for (const QJsonValue& u :
                 QJsonDocument::fromJson(r.corpo).object()["issue"].toObject()["uploads"].toArray())
                m_anexos.append(u.toObject()["filename"].toString());
            if (esperaNotaMs == 0) return {204, "No Content", "text/plain", ""};
            // The pause comes before a body's piece: a slow answer has one.
            R::Resposta resposta{200, "OK", "application/json", "{}"};
            resposta.esperaMs = esperaNotaMs;
            return resposta;
        }
        if (rota.startsWith("/issues/") && r.metodo == "GET") {
            // The failure comes before the id is parsed, so every ticket read fails alike.
            if (falharLeitura) return R::erro(500, "Internal Server Error", "falhou");
            // The id lies between "/issues/" and the first dot. For "/issues/7.json" the dot is at
            // 9, so mid(8, 1) gives "7".
            const int id = rota.mid(8, rota.indexOf('.') - 8).toInt();
            QJsonArray journals;
            // Every stored note and attachment appears on whichever ticket is read. This is enough
            // because each test uses one ticket.
            for (int i = 0; i < m_notas.size(); ++i)
                journals.append(QJsonObject{{"id", 100 + i},
                                            {"notes", m_notas[i]},
                                            {"user", QJsonObject{{"id", 5}, {"name", "Maria"}}}});
            QJsonArray anexos;
            for (int i = 0; i < m_anexos.size(); ++i)
                anexos.append(QJsonObject{{"id", 200 + i},
                                          {"filename", QFileInfo(m_anexos[i]).fileName()},
                                          {"content_url", QStringLiteral("/attachments/download/%1").arg(200 + i)}});
            R::Resposta resposta = json({{"issue", QJsonObject{{"id", id},
                                                              {"journals", journals},
                                                              {"attachments", anexos},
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
    int m_uploads = 0;
    QStringList m_notas; // notes stored, in order (the server's thread only)
    QStringList m_anexos; // files attached by an update, as their paths were given

public:
    ServidorHttpRotas servidor;
};

// The tickets the test Redmine holds whose description carries the line.
int ticketsComALinha(const QString& linha)
{
    // Reads the first 100 issues of any status from the test Redmine with the client key, blocking
    // the calling thread, and counts those whose description contains the line. Issues beyond the
    // first page are not read.
    HttpClient http;
    HttpClient::Requisicao r;
    r.url = redmine_teste::endereco() + QStringLiteral("/issues.json?status_id=*&limit=100&key=") +
            redmine_teste::kChaveCliente;
    const QJsonArray lista = QJsonDocument::fromJson(http.Executar(r).corpo).object().value("issues").toArray();
    int n = 0;
    for (const QJsonValue& v : lista)
        if (v.toObject().value("description").toString().contains(linha)) ++n;
    return n;
}

class TicketsSegundoPlanoTest : public TicketsFixture
{
protected:
    // Worker threads of the windows still alive in this process (the system names them).
    static int trabalhadores() { return trabalhadoresVivos(); }

    // The ticket window ready to send, with these files attached and no screen picture.
    std::unique_ptr<TfrmCadRedmine> janelaTicket(const QStringList& anexos)
    {
        // Null when btAddAnexo is not enabled within 60 s. The button stays disabled while the
        // requester lookup runs, so its enabling marks the window as ready.
        auto j = std::make_unique<TfrmCadRedmine>(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"),
                                                  QStringLiteral("TfrmPrincipal"), QStringLiteral("&Estoque"));
        j->show();
        if (!ate([&] { return j->btAddAnexo->isEnabled(); })) return nullptr;
        // With the screen picture off, only the files given here are attached.
        j->cbEnviarImgTela->setChecked(false);
        digitar(j->dbTitulo, QStringLiteral("Balança"));
        digitar(j->dbDescricao, QStringLiteral("Trava ao pesar."));
        for (const QString& nome : anexos) {
            // Each click on the add button consumes one queued answer, so one file is queued per
            // click. For a.txt the content reads "conteudo de a.txt".
            EscolhaArquivo::setProximaResposta(criarArquivo(nome, "conteudo de " + nome.toUtf8()));
            QTest::mouseClick(j->btAddAnexo, Qt::LeftButton);
        }
        return j;
    }

    // The ticket window sent to a tracker that stores the ticket and keeps back its answer:
    // the send is still under way and the tracker holds the ticket with the window's mark.
    // Null when the window or the creation does not come.
    std::unique_ptr<TfrmCadRedmine> ticketSemResposta(QString& marca)
    {
        auto j = janelaTicket({});
        if (!j)
            return nullptr;
        // The mark is read before the click, because the send puts it into the ticket's
        // description, where ticketsComALinha looks for it.
        marca = j->Cadastro().LinhaMarca();
        QTest::mouseClick(j->btAddTarefaRedmine, Qt::LeftButton);
        // Exactly one issue with the mark means the tracker stored the ticket. Behind
        // RedmineSemResposta, the window's request is then still waiting for the withheld answer.
        if (!ate([&] { return ticketsComALinha(marca) == 1; }))
            return nullptr;
        return j;
    }
    // Counts the attachments that have a token, that is, the ones already uploaded.
    static int tokens(TfrmCadRedmine& j)
    {
        int n = 0;
        for (const auto& a : j.Cadastro().Anexos())
            if (!a.token.isEmpty()) ++n;
        return n;
    }

    static bool umTrabalhador()
    {
        return trabalhadoresVivosChegamA(1);
    }
    static bool nenhumTrabalhador()
    {
        return trabalhadoresVivosChegamA(0);
    }

    // Each round lets events run for up to 20 ms, so the windows' signals, the workers'
    // completions and timers proceed while the test waits. A condition that is already true
    // returns at once, and false comes only after 60 s.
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
    // 205 tickets need three pages of 100.
    TrackerTeste tracker(205);
    configurar(tracker.endereco());
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    PesquisaTickets pesquisa(cliente, QStringLiteral("0042"), QStringLiteral("MARIA"));
    // Runs the search directly on this thread, with no window and no worker.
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
    // 40 reads of 700 ms each keep the search running long enough to cancel it midway.
    tracker.esperaLeituraMs = 700;
    configurar(tracker.endereco());
    TfrmPesqRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    janela.show();
    QTest::mouseClick(janela.btPesquisar, Qt::LeftButton);
    ASSERT_TRUE(ate([&] { return janela.Progresso()->Exibicao() != nullptr; }));
    QLabel* rotulo = janela.Progresso()->Exibicao()->Rotulo();
    // The label is checked at the second read, so at least one ticket was read before the cancel.
    ASSERT_TRUE(ate([&] { return rotulo->text().startsWith(QStringLiteral("Lendo o ticket #2 (2 de 40)")); }))
        << rotulo->text().toStdString();
    EXPECT_FALSE(janela.pnBotoes->isVisible());

    QTest::mouseClick(janela.Progresso()->btCancelar(), Qt::LeftButton);
    // Waits for the worker to end, so the list and the box are checked after the search has
    // stopped.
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
    // Two GETs mean the list came back and a ticket read is out, so the worker is inside a slow
    // request.
    ASSERT_TRUE(ate([&] { return tracker.caminhos("GET").size() >= 2; }));
    EXPECT_TRUE(umTrabalhador()) << trabalhadores();
    janela->close();
    // Destroying the window must end its worker, and a closed window shows no box.
    janela.reset();
    EXPECT_TRUE(nenhumTrabalhador()) << trabalhadores();
    EXPECT_TRUE(caixas.shown().isEmpty());
}

TEST_F(TicketsSegundoPlanoTest, WhileASearchRunsADoubleClickOnTheGridOpensNoTicket)
{
    TrackerTeste tracker(40);
    tracker.esperaLeituraMs = 700;
    configurar(tracker.endereco());
    TfrmPesqRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    // A ticket stored and shown before the search gives the grid a row to double-click.
    janela.Pesquisa().Armazenar(QJsonObject{{"id", 7}, {"subject", "Balança"}});
    janela.MostrarTickets();
    janela.show();
    QTest::mouseClick(janela.btPesquisar, Qt::LeftButton);
    // The first ticket of the new search is read: the list under the grid has changed.
    ASSERT_TRUE(ate([&] { return tracker.caminhos("GET").size() >= 3; }));

    // A ticket window opened by mistake is modal: note it and close it so the test goes on.
    QString aberta;
    // Runs at the next event pass, which a modal opened by the double-click would provide, so such
    // a window is recorded and closed instead of blocking the test.
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            aberta = QString::fromLatin1(m->metaObject()->className());
            m->close();
        }
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    // The first cell's centre is clicked and then double-clicked, as a user would.
    const QRect celula = janela.dbgTickets->visualItemRect(janela.dbgTickets->item(0, 0));
    QTest::mouseClick(janela.dbgTickets->viewport(), Qt::LeftButton, {}, celula.center());
    QTest::mouseDClick(janela.dbgTickets->viewport(), Qt::LeftButton, {}, celula.center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(aberta.isEmpty()) << aberta.toStdString();

    // Cancelled so the test does not wait out 40 slow reads.
    QTest::mouseClick(janela.Progresso()->btCancelar(), Qt::LeftButton);
    janela.Trabalho()->Aguardar();
    caixas.clear();
}

// One search at a time: "Pesquisar" is off while a search runs, and a click that reaches the
// window while the display closes (its events run then) starts no second search over the list
// the first one's end is showing.
TEST_F(TicketsSegundoPlanoTest, ASecondPesquisarWhileASearchRunsOrEndsStartsNothing)
{
    TrackerTeste tracker(3);
    tracker.esperaLeituraMs = 300;
    configurar(tracker.endereco());
    TfrmPesqRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    QTest::mouseClick(janela.btPesquisar, Qt::LeftButton);
    // The click starts the worker at once, so the search is running before any event is processed.
    ASSERT_TRUE(janela.Trabalho()->EmAndamento());
    EXPECT_FALSE(janela.btPesquisar->isEnabled());
    // Neither a click on the disabled button nor Return in the text box may start anything.
    QTest::mouseClick(janela.btPesquisar, Qt::LeftButton);
    QTest::keyClick(janela.edTexto, Qt::Key_Return);

    bool emAndamentoNoFim = false;
    // Connected after the start, so it runs when this search's Concluido is emitted. Calling the
    // click handler there imitates a click delivered in that instant.
    QObject::connect(janela.Trabalho(), &platform::TrabalhoSegundoPlano::Concluido, &janela, [&] {
        // What a click queued in the last instant does.
        janela.btPesquisarClick();
        emAndamentoNoFim = janela.Trabalho()->EmAndamento();
    });
    janela.Trabalho()->Aguardar();
    QCoreApplication::processEvents();

    EXPECT_FALSE(janela.Trabalho()->EmAndamento()) << "a second search started";
    // The search is still marked running during Concluido, and that is what turns the late click
    // away.
    EXPECT_TRUE(emAndamentoNoFim);
    // With 3 tickets: one list request plus three reads.
    EXPECT_EQ(tracker.caminhos("GET").size(), 1 + 3) << "one list request and one read per ticket";
    EXPECT_EQ(janela.dbgTickets->rowCount(), 3);
    EXPECT_TRUE(janela.btPesquisar->isEnabled());
    EXPECT_TRUE(caixas.shown().isEmpty());
}

TEST_F(TicketsSegundoPlanoTest, ANoteStoredWhoseTicketCannotBeReadBackIsNotSentAgain)
{
    TrackerTeste tracker(1);
    configurar(tracker.endereco());
    TfrmPesqRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    janela.Pesquisa().Armazenar(QJsonObject{{"id", 7}, {"subject", "Balança"}});
    // The update succeeds, and only the reading back fails.
    tracker.falharLeitura = true;
    TfrmAdicionarNotas notas(&janela, janela, 7);
    notas.show();
    digitar(notas.mmNota, QStringLiteral("Trocamos o cabo."));
    QTest::mouseClick(notas.btGravarNota, Qt::LeftButton);
    notas.Trabalho()->Aguardar();

    // One PUT: the note reached the tracker once.
    ASSERT_EQ(tracker.caminhos("PUT").size(), 1);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.startsWith(
        QStringLiteral("A nota foi gravada no ticket #7, mas o ticket não pôde ser lido novamente:\r")))
        << caixas.last().text.toStdString();
    caixas.clear();
    // The dialog ends accepted and cleared, so the stored note cannot be sent again from it.
    EXPECT_EQ(notas.result(), QDialog::Accepted);
    EXPECT_TRUE(notas.mmNota->toPlainText().isEmpty());
    EXPECT_FALSE(notas.isVisible()) << "no second press can send it again";
}

TEST_F(TicketsSegundoPlanoTest, ARequesterWhoseTrackerUserFailedIsToldAndTriedAgainAtTheNextTicket)
{
    // No tickets are listed; this test creates one.
    TrackerTeste tracker(0);
    configurar(tracker.endereco());
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    TdmIbAcesso acesso;
    CadastroTicket cadastro(cliente, acesso, QStringLiteral("0042"), QStringLiteral("MARIA"), QStringLiteral("&Estoque"),
                            QStringLiteral("frmX"));
    // Loads the station's requester before the new data replaces it.
    cadastro.CarregarSolicitante();
    // From here on, user creation answers 500.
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
    // The requester data is kept even though the tracker user was not created, and idTracker is
    // left at 0.
    EXPECT_EQ(cadastro.DadosSolicitante().email, QStringLiteral("maria.nova@exemplo.com.br")) << "the data stays stored";
    EXPECT_EQ(cadastro.DadosSolicitante().idTracker, 0);

    fabricante.recusarCriacao = false;
    // The next ticket retries the user creation. 101 is the first id the maker's server hands out,
    // so the watcher list holds the user made during this send.
    cadastro.NovoTicket();
    ASSERT_TRUE(cadastro.Enviar(QStringLiteral("Balança"), QStringLiteral("Trava ao pesar."), false));
    ASSERT_EQ(fabricante.usuariosCriados.size(), 1);
    EXPECT_EQ(fabricante.usuariosCriados.last().value(QStringLiteral("email")), QStringLiteral("maria.nova@exemplo.com.br"));
    const QJsonObject issue = tracker.corpoCriacao().value(QStringLiteral("issue")).toObject();
    EXPECT_EQ(issue.value(QStringLiteral("watcher_user_ids")).toArray(), (QJsonArray{101}));
    ASSERT_EQ(caixas.count(), 1);
    // "Suporte #9" comes from the fake tracker's criadoId and tracker name.
    EXPECT_EQ(caixas.last().text, QStringLiteral("Suporte #9 criado com Sucesso."));
    caixas.clear();
}

TEST_F(TicketsSegundoPlanoTest, CancelarDuringTheUploadsCreatesNoTicketAndTheNextSendKeepsWhatWasUploaded)
{
    TrackerTeste tracker(0);
    // 700 ms per upload leaves time to cancel after the first upload has started.
    tracker.esperaEnvioMs = 700;
    configurar(tracker.endereco());
    auto janela = janelaTicket({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
    ASSERT_NE(janela, nullptr);
    ASSERT_EQ(janela->dbgAnexo->rowCount(), 3);
    QTest::mouseClick(janela->btAddTarefaRedmine, Qt::LeftButton);
    ASSERT_TRUE(ate([&] { return janela->Progresso()->Exibicao() != nullptr; }));
    QLabel* rotulo = janela->Progresso()->Exibicao()->Rotulo();
    ASSERT_TRUE(ate([&] { return rotulo->text().startsWith(QStringLiteral("Enviando o anexo a.txt (1 de 3)")); }))
        << rotulo->text().toStdString();
    EXPECT_FALSE(janela->pnBotoes->isVisible());
    EXPECT_FALSE(janela->btAddAnexo->isEnabled()) << "the attachments are the worker's while it sends";

    QTest::mouseClick(janela->Progresso()->btCancelar(), Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    // Uploads finished before the cancel keep their tokens in the window's data.
    const int enviados = tokens(*janela);
    EXPECT_LT(enviados, 3);
    EXPECT_TRUE(tracker.corpoCriacao().isEmpty()) << "no ticket after Cancelar";
    EXPECT_EQ(janela->Cadastro().IdCriado(), 0);
    ASSERT_EQ(caixas.count(), 1);
    QString esperado = QStringLiteral("Envio cancelado: nenhum ticket foi criado.");
    // The box names the uploaded count only when there is one: with one upload done it adds "1 de
    // 3 anexo(s)...".
    if (enviados > 0)
        esperado += QStringLiteral("\r%1 de 3 anexo(s) já enviado(s) não serão enviados de novo.").arg(enviados);
    EXPECT_EQ(caixas.last().text, esperado);
    caixas.clear();
    EXPECT_TRUE(janela->pnBotoes->isVisible());
    EXPECT_EQ(janela->Progresso()->Exibicao(), nullptr);
    EXPECT_TRUE(janela->btAddTarefaRedmine->isEnabled()) << "the window stays ready to send again";

    // Sent again, only what has no token yet goes up; the ticket carries all three.
    tracker.esperaEnvioMs = 0;
    // Counted before the second send, so the difference holds only that send's POSTs.
    const int uploadsAntes = tracker.caminhos("POST").size();
    QTest::mouseClick(janela->btAddTarefaRedmine, Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1) << caixas.last().text.toStdString();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Suporte #9 criado com Sucesso."));
    caixas.clear();
    // The uploads for the files still lacking a token, plus one creation: with one file already
    // up, that is 2 + 1 = 3 POSTs.
    EXPECT_EQ(tracker.caminhos("POST").size() - uploadsAntes, (3 - enviados) + 1);
    QStringList enviadosNoTicket;
    for (const QJsonValue& u : tracker.corpoCriacao()["issue"].toObject()["uploads"].toArray())
        enviadosNoTicket.append(u.toObject()["token"].toString());
    QStringList daJanela;
    for (const auto& a : janela->Cadastro().Anexos())
        daJanela.append(a.token);
    // The ticket carries every token, in the window's order and with none empty, so the earlier
    // uploads were reused.
    EXPECT_EQ(enviadosNoTicket, daJanela);
    EXPECT_EQ(enviadosNoTicket.size(), 3);
    EXPECT_FALSE(enviadosNoTicket.contains(QString()));
    EXPECT_FALSE(janela->btAddTarefaRedmine->isEnabled()) << "one window sends one ticket";
}

TEST_F(TicketsSegundoPlanoTest, CancelarDuringTheTicketsCreationSaysTheTrackerMayHoldIt)
{
    TrackerTeste tracker(0);
    tracker.esperaCriacaoMs = 60000; // longer than the test: the answer never comes first
    configurar(tracker.endereco());
    auto janela = janelaTicket({QStringLiteral("a.txt")});
    ASSERT_NE(janela, nullptr);
    QTest::mouseClick(janela->btAddTarefaRedmine, Qt::LeftButton);
    // A recorded body means the creation request reached the tracker, whose answer is held back.
    ASSERT_TRUE(ate([&] { return !tracker.corpoCriacao().isEmpty(); }));
    QTest::mouseClick(janela->Progresso()->btCancelar(), Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    // A ticket cancelled mid-creation counts as not sent, and the box tells the user to check
    // before sending again.
    EXPECT_FALSE(janela->Cadastro().Enviado());
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text,
              QStringLiteral("Envio cancelado durante a criação do ticket: o tracker pode tê-lo criado.\r"
                             "Confira em \"Consultar Ticket\" antes de enviar de novo."));
    caixas.clear();
    EXPECT_TRUE(janela->btAddTarefaRedmine->isEnabled());
}

// In front of the test Redmine: passes every request on, but the first ticket creation's
// answer never comes back (the tracker has stored the ticket by then).
class RedmineSemResposta
{
public:
    // gateway: the first creation is stored and answered "502 Bad Gateway", as a proxy
    // says when the tracker's answer did not reach it; otherwise its answer never comes.
    explicit RedmineSemResposta(bool gateway = false)
        : m_gateway(gateway), servidor([this](const ServidorHttpRotas::Requisicao& r) { return repassar(r); })
    {
    }
    QString endereco() const { return servidor.endereco(); }
    int criacoes() const { return m_criacoes; }

private:
    // Forwards each request synchronously to the test Redmine with its method, path with query,
    // body and content type. The tracker's status and body go back unchanged, with
    // application/json when the tracker sent no content type.
    ServidorHttpRotas::Resposta repassar(const ServidorHttpRotas::Requisicao& r)
    {
        HttpClient http;
        HttpClient::Requisicao ida;
        ida.metodo = r.metodo;
        ida.url = redmine_teste::endereco() + QString::fromLatin1(r.caminho);
        ida.corpo = r.corpo;
        if (r.cabecalhos.contains("content-type")) ida.cabecalhos.append("Content-Type: " + r.cabecalhos.value("content-type"));
        const HttpClient::Resposta volta = http.Executar(ida);
        ServidorHttpRotas::Resposta resposta{static_cast<int>(volta.status), "Repassada",
                                             volta.contentType.isEmpty() ? QByteArray("application/json") : volta.contentType,
                                             volta.corpo};
        // The counter grows only for ticket creations, because && stops at a failed route test.
        // Only the first creation is held back; later ones, retries included, pass through.
        if (r.metodo == "POST" && r.rota() == "/issues.json" && ++m_criacoes == 1) {
            // Only a stored ticket is held back: a refusal goes to the window as it came.
            if (volta.status != 201) return resposta;
            if (m_gateway)
                return {502, "Bad Gateway", "text/plain", "bad gateway"};
            // 120 s outlasts every 60 s wait in these tests, so the window's request stays
            // unanswered until it is cancelled or the window closes.
            resposta.esperaMs = 120000; // stored, and the link goes silent
        }
        return resposta;
    }
    bool m_gateway;
    // Incremented on the server's thread and read from the test's thread, hence atomic.
    std::atomic<int> m_criacoes{0};

public:
    ServidorHttpRotas servidor;
};

// One creation request reached the tracker, and it holds one issue with the send's mark.
void criadoUmaVez(const RedmineSemResposta& tracker, const QString& marca)
{
    // Counts creation requests at the proxy, not issues, so a retry that re-sent the creation
    // fails here even if the tracker deduplicated it.
    EXPECT_EQ(tracker.criacoes(), 1) << "no second creation request";
    EXPECT_EQ(ticketsComALinha(marca), 1) << "one issue in the tracker";
}

// The tracker stored the ticket and its answer never came: the window says the tracker may
// hold it, and the next send finds that ticket by its mark instead of creating a second one.
TEST_F(TicketsSegundoPlanoTest, ATicketWhoseAnswerNeverCameIsFoundByTheRetryNotCreatedTwice)
{
    EXIGIR_REDMINE();
    RedmineSemResposta tracker;
    configurar(tracker.endereco());
    QString marca;
    auto janela = ticketSemResposta(marca);
    ASSERT_NE(janela, nullptr);
    ASSERT_FALSE(marca.isEmpty());
    // Cancelling the unanswered creation leaves the ticket in doubt, not failed.
    QTest::mouseClick(janela->Progresso()->btCancelar(), Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    EXPECT_FALSE(janela->Cadastro().Enviado());
    EXPECT_TRUE(janela->Cadastro().CriacaoIncerta());
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("o tracker pode tê-lo criado"))) << caixas.last().text.toStdString();
    caixas.clear();

    // The retry looks for the mark first and finds the stored ticket, so it sends no second
    // creation, as criadoUmaVez checks.
    QTest::mouseClick(janela->btAddTarefaRedmine, Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    const int id = janela->Cadastro().IdCriado();
    EXPECT_GT(id, 0);
    EXPECT_EQ(caixas.last().text,
              QStringLiteral("O envio anterior tinha criado o ticket no tracker (não foi criado outro).\rAtendimento #%1 "
                             "criado com Sucesso.")
                  .arg(id));
    caixas.clear();
    criadoUmaVez(tracker, marca);
    EXPECT_TRUE(janela->Cadastro().Enviado());
    EXPECT_FALSE(janela->btAddTarefaRedmine->isEnabled());
}

// The ticket window was closed while its creation's answer was on the way: the next ticket
// window of this station with the same title finds that ticket by its mark.
TEST_F(TicketsSegundoPlanoTest, ATicketInDoubtWhenItsWindowClosedIsFoundByTheNextWindowNotCreatedTwice)
{
    EXIGIR_REDMINE();
    RedmineSemResposta tracker;
    configurar(tracker.endereco());
    QString marca;
    auto janela = ticketSemResposta(marca);
    ASSERT_NE(janela, nullptr);
    janela->close();
    // The close takes effect only after the worker has ended and its box has been shown.
    ASSERT_TRUE(ate([&] { return !janela->isVisible(); }));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("o tracker pode tê-lo criado"))) << caixas.last().text.toStdString();
    caixas.clear();
    janela.reset();

    // A new window for the same title picks up the doubt recorded for this station.
    janela = janelaTicket({});
    ASSERT_NE(janela, nullptr);
    QTest::mouseClick(janela->btAddTarefaRedmine, Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    const int id = janela->Cadastro().IdCriado();
    EXPECT_EQ(caixas.last().text,
              QStringLiteral("O envio anterior tinha criado o ticket no tracker (não foi criado outro).\rAtendimento #%1 "
                             "criado com Sucesso.")
                  .arg(id));
    caixas.clear();
    criadoUmaVez(tracker, marca);
    // A fresh EnviosIncertos reads the station's list; an empty list means the found ticket
    // settled the doubt.
    EXPECT_TRUE(EnviosIncertos().Lista().isEmpty()) << "settled";
}

// The staff's internal task carries a mark too: its creation answered by nobody is found by
// the retry, not created a second time.
TEST_F(TicketsSegundoPlanoTest, AnInternalTaskWhoseAnswerNeverCameIsFoundByTheRetryNotCreatedTwice)
{
    EXIGIR_REDMINE();
    RedmineSemResposta tracker;
    // The KEY line lands in the [REDMINE] section, because configurar appends extra after it.
    configurar(tracker.endereco(), QStringLiteral("KEY=") + redmine_teste::kChaveAnalista + QStringLiteral("\n"));
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    TarefaInterna tarefa(cliente, QStringLiteral("&Estoque"), QStringLiteral("frmX"));
    tarefa.NovaTarefa();
    tarefa.idProjeto = 83;
    tarefa.idTipo = 15;
    tarefa.idSituacao = 1;
    tarefa.idPrioridade = 2;
    tarefa.idAtribuido = 21;
    const QString marca = tarefa.LinhaMarca();

    // The task runs on a worker with no window, so the test drives Iniciar, Cancelar and Aguardar
    // itself.
    platform::TrabalhoSegundoPlano trabalho;
    QString criada;
    auto enviar = [&] {
        trabalho.Iniciar(QStringLiteral("Enviando a tarefa..."), [&] {
            criada = tarefa.Transmitir(QString(), QStringLiteral("Revisar"), QStringLiteral("Botão some."), false);
        });
    };
    enviar();
    ASSERT_TRUE(ate([&] { return ticketsComALinha(marca) == 1; }));
    // Cancelled once the tracker holds the task, so the withheld answer is this creation's.
    trabalho.Cancelar();
    trabalho.Aguardar();
    EXPECT_TRUE(criada.isEmpty());
    EXPECT_TRUE(tarefa.CriacaoIncerta());
    EXPECT_TRUE(tarefa.MensagemCancelado().contains(QStringLiteral("o tracker pode tê-la criado")));

    // The same TarefaInterna is sent again and finds its earlier creation by the mark.
    enviar();
    trabalho.Aguardar();
    EXPECT_TRUE(criada.startsWith(QStringLiteral("Suporte #"))) << criada.toStdString();
    EXPECT_TRUE(tarefa.Encontrada());
    criadoUmaVez(tracker, marca);
}

// The internal task's window closed while the creation's answer was on the way: it tells the
// outcome first, and the next window with the same title finds the task instead of creating
// a second one.
TEST_F(TicketsSegundoPlanoTest, AnInternalTaskInDoubtWhenItsWindowClosedIsFoundByTheNextWindow)
{
    EXIGIR_REDMINE();
    RedmineSemResposta tracker;
    configurar(tracker.endereco(), QStringLiteral("KEY=") + redmine_teste::kChaveAnalista + QStringLiteral("\n"));
    auto abrir = [&] {
        auto j = std::make_unique<TfrmRedmineInterno>(nullptr, QStringLiteral("TfrmPrincipal"),
                                                      QStringLiteral("Estoque/Saída de Caixa"));
        j->show();
        // Null when btEnviar never enables, which is the case when the tracker's lists did not
        // load within 60 s.
        if (!ate([&] { return j->btEnviar->isEnabled(); })) return std::unique_ptr<TfrmRedmineInterno>();
        j->cbImagemTela->setChecked(false);
        // The assignee is chosen by the name the combo shows.
        j->cbAtribuido->setCurrentIndex(j->cbAtribuido->findText(QStringLiteral("Bruno Membro")));
        digitar(j->edTitulo, QStringLiteral("Revisar o leitor"));
        digitar(j->mmDescricao, QStringLiteral("Some ao trocar de tela."));
        return j;
    };
    auto janela = abrir();
    ASSERT_NE(janela, nullptr);
    QTest::mouseClick(janela->btEnviar, Qt::LeftButton);
    // The proxy's creation count shows the request went out; only then is the mark read.
    ASSERT_TRUE(ate([&] { return tracker.criacoes() == 1; }));
    const QString marca = janela->Tarefa().LinhaMarca();
    ASSERT_TRUE(ate([&] { return ticketsComALinha(marca) == 1; }));
    janela->close();
    // A close while the creation is out is put off: the window stays until the request ends.
    EXPECT_TRUE(janela->isVisible()) << "not closed under its request";
    ASSERT_TRUE(ate([&] { return !janela->isVisible(); }));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.startsWith(
        QStringLiteral("Envio cancelado durante a criação da tarefa: o tracker pode tê-la criado.")))
        << caixas.last().text.toStdString();
    caixas.clear();
    janela.reset();

    janela = abrir();
    ASSERT_NE(janela, nullptr);
    QTest::mouseClick(janela->btEnviar, Qt::LeftButton);
    // The new window's send finds the task by its mark and reports it as the earlier send's.
    janela->Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.startsWith(
        QStringLiteral("O envio anterior tinha criado a tarefa no tracker (não foi criada outra).\rSuporte #")))
        << caixas.last().text.toStdString();
    caixas.clear();
    criadoUmaVez(tracker, marca);
    EXPECT_TRUE(EnviosIncertos().Lista().isEmpty()) << "settled";
}

// The same doubt settled from the search window: "Conferir" finds the ticket by its mark.
TEST_F(TicketsSegundoPlanoTest, ConferirFindsInTheTrackerATicketLeftInDoubt)
{
    EXIGIR_REDMINE();
    RedmineSemResposta tracker;
    configurar(tracker.endereco());
    QString marca;
    auto janela = ticketSemResposta(marca);
    ASSERT_NE(janela, nullptr);
    QTest::mouseClick(janela->Progresso()->btCancelar(), Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    // The cancel's box is dropped; what matters here is the entry left in the station's list.
    caixas.clear();
    janela.reset();
    ASSERT_EQ(EnviosIncertos().Lista().size(), 1);

    TfrmPesqRedmine pesquisa(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    pesquisa.show();
    // "Conferir" reads the tracker for each send in doubt, on the worker.
    QTest::mouseClick(pesquisa.btConferirEnvios, Qt::LeftButton);
    pesquisa.Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.startsWith(QStringLiteral("O ticket \"Balança\" está no tracker: Atendimento #")))
        << caixas.last().text.toStdString();
    caixas.clear();
    EXPECT_TRUE(EnviosIncertos().Lista().isEmpty());
    // Still one creation: the check only read the tracker.
    EXPECT_EQ(tracker.criacoes(), 1);
}

// A proxy's "502 Bad Gateway" after it passed the creation on is no refusal: the tracker
// may hold the ticket, and the retry finds it instead of creating a second one.
TEST_F(TicketsSegundoPlanoTest, AGatewayErrorAfterTheCreationLeavesItUnknownAndTheRetryFindsIt)
{
    EXIGIR_REDMINE();
    // With true, the first creation is stored and answered 502.
    RedmineSemResposta tracker(true);
    configurar(tracker.endereco());
    auto janela = janelaTicket({});
    ASSERT_NE(janela, nullptr);
    const QString marca = janela->Cadastro().LinhaMarca();
    QTest::mouseClick(janela->btAddTarefaRedmine, Qt::LeftButton);
    // The send ends by itself on the 502, with no cancel, and the tracker already holds the
    // ticket.
    janela->Trabalho()->Aguardar();
    EXPECT_EQ(ticketsComALinha(marca), 1);
    EXPECT_FALSE(janela->Cadastro().Enviado());
    EXPECT_TRUE(janela->Cadastro().CriacaoIncerta());
    caixas.clear();

    QTest::mouseClick(janela->btAddTarefaRedmine, Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    EXPECT_GT(janela->Cadastro().IdCriado(), 0);
    criadoUmaVez(tracker, marca);
}

// Closed while the creation request is on the wire, the window stays until the request has
// ended and tells how it left the ticket; only then does it close.
TEST_F(TicketsSegundoPlanoTest, ClosingTheTicketWindowMidCreationTellsTheOutcomeFirst)
{
    TrackerTeste tracker(0);
    // The creation is answered only after 60 s, so the close comes while it is out.
    tracker.esperaCriacaoMs = 60000;
    configurar(tracker.endereco());
    auto janela = janelaTicket({});
    ASSERT_NE(janela, nullptr);
    QTest::mouseClick(janela->btAddTarefaRedmine, Qt::LeftButton);
    ASSERT_TRUE(ate([&] { return !tracker.corpoCriacao().isEmpty(); }));
    janela->close();
    EXPECT_TRUE(janela->isVisible()) << "not closed under its request";
    ASSERT_TRUE(ate([&] { return !janela->isVisible(); }));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.startsWith(
        QStringLiteral("Envio cancelado durante a criação do ticket: o tracker pode tê-lo criado.")))
        << caixas.last().text.toStdString();
    caixas.clear();
    EXPECT_TRUE(janela->Cadastro().CriacaoIncerta());
}

TEST_F(TicketsSegundoPlanoTest, ClosingTheTicketWindowMidUploadLeavesNoThreadAndNoTicket)
{
    TrackerTeste tracker(0);
    tracker.esperaEnvioMs = 700;
    configurar(tracker.endereco());
    auto janela = janelaTicket({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    ASSERT_NE(janela, nullptr);
    QTest::mouseClick(janela->btAddTarefaRedmine, Qt::LeftButton);
    // One POST is the first upload, so the worker is inside it when the window closes.
    ASSERT_TRUE(ate([&] { return tracker.caminhos("POST").size() >= 1; }));
    EXPECT_TRUE(umTrabalhador()) << trabalhadores();
    janela->close();
    janela.reset();
    EXPECT_TRUE(nenhumTrabalhador()) << trabalhadores();
    EXPECT_TRUE(caixas.shown().isEmpty());
    // No creation: closing mid-upload stops before the ticket is created.
    EXPECT_TRUE(tracker.corpoCriacao().isEmpty());
}

TEST_F(TicketsSegundoPlanoTest, ASlowCodeCheckCanBeCancelledOrClosedWithoutProvingTheEmail)
{
    // Uses the configuration written by SetUp; only the maker's server is reached.
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    TdmIbAcesso acesso;
    CadastroTicket cadastro(cliente, acesso, QStringLiteral("0042"), QStringLiteral("MARIA"), QStringLiteral("&Estoque"),
                            QStringLiteral("frmX"));
    fabricante.esperaValidacaoMs = 60000; // longer than the test: the answer never comes first
    const QString email = QStringLiteral("nova@exemplo.com.br");
    auto janela = std::make_unique<TfrmValidarEmail>(nullptr, cadastro, email);
    janela->show();
    // The valid code is typed, so only the delay keeps the e-mail from being proven.
    digitar(janela->edCodValidacaoEmail, fabricante.codigoValido);
    QTest::mouseClick(janela->btValidarEmail, Qt::LeftButton);
    ASSERT_TRUE(ate([&] { return janela->Progresso()->Exibicao() != nullptr; }));
    EXPECT_EQ(janela->Progresso()->Exibicao()->Rotulo()->text(), QStringLiteral("Validando o código..."));
    EXPECT_FALSE(janela->pnBotoes->isVisible());
    // Counts the validation requests the maker's server has received.
    auto verificacoes = [&] {
        int n = 0;
        for (const auto& r : fabricante.servidor.requisicoes())
            if (r.rota() == "/mail/index.php/email/validar/codigo") ++n;
        return n;
    };
    ASSERT_TRUE(ate([&] { return verificacoes() == 1; }));

    QTest::mouseClick(janela->Progresso()->btCancelar(), Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Validação cancelada: o código não foi conferido."));
    caixas.clear();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->pnBotoes->isVisible());
    // A cancelled check never marks the e-mail as validated.
    EXPECT_FALSE(cadastro.DadosSolicitante().emailValidado);

    // Asked again and closed while the host is still silent.
    QTest::mouseClick(janela->btValidarEmail, Qt::LeftButton);
    // A second check is out; the window is closed while the host is still silent.
    ASSERT_TRUE(ate([&] { return verificacoes() == 2; }));
    EXPECT_TRUE(umTrabalhador()) << trabalhadores();
    janela->close();
    janela.reset();
    EXPECT_TRUE(nenhumTrabalhador()) << trabalhadores();
    EXPECT_TRUE(caixas.shown().isEmpty());
    EXPECT_FALSE(cadastro.DadosSolicitante().emailValidado);
}

TEST_F(TicketsSegundoPlanoTest, ANoteCutByCancelarKeepsItsTextAndSaysTheTrackerMayHoldIt)
{
    TrackerTeste tracker(1);
    // Each PUT stores its note at once, and then its answer waits 60 s.
    tracker.esperaNotaMs = 60000; // longer than the test: the answer never comes first
    configurar(tracker.endereco());
    TfrmPesqRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    janela.Pesquisa().Armazenar(QJsonObject{{"id", 7}, {"subject", "Balança"}});
    auto notas = std::make_unique<TfrmAdicionarNotas>(&janela, janela, 7);
    notas->show();
    digitar(notas->mmNota, QStringLiteral("Trocamos o cabo."));
    QTest::mouseClick(notas->btGravarNota, Qt::LeftButton);
    // One PUT: the note is out and unanswered.
    ASSERT_TRUE(ate([&] { return tracker.caminhos("PUT").size() == 1; }));
    ASSERT_NE(notas->Progresso()->Exibicao(), nullptr);
    EXPECT_FALSE(notas->pnBotoes->isVisible());

    QTest::mouseClick(notas->Progresso()->btCancelar(), Qt::LeftButton);
    notas->Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Gravação cancelada: o tracker pode ter gravado a nota no ticket #7.\r"
                                                 "Confira o ticket antes de gravar de novo."));
    caixas.clear();
    EXPECT_TRUE(notas->isVisible());
    EXPECT_EQ(notas->mmNota->toPlainText(), QStringLiteral("Trocamos o cabo."));
    EXPECT_TRUE(notas->pnBotoes->isVisible());

    // Another text sent and the window closed while the tracker is silent.
    digitar(notas->mmNota, QStringLiteral(" E o leitor."));
    // The second text is appended to the kept one, so this press sends both texts together.
    QTest::mouseClick(notas->btGravarNota, Qt::LeftButton);
    ASSERT_TRUE(ate([&] { return tracker.caminhos("PUT").size() == 2; }));
    EXPECT_TRUE(umTrabalhador()) << trabalhadores();
    notas->close();
    notas.reset();
    EXPECT_TRUE(nenhumTrabalhador()) << trabalhadores();
    EXPECT_TRUE(caixas.shown().isEmpty());
}

// The tracker stored the note and its answer never came: the next "Gravar Nota" of that text
// reads the ticket first, finds the note and sends nothing.
TEST_F(TicketsSegundoPlanoTest, ANoteWhoseAnswerNeverCameIsFoundOnTheTicketNotSentTwice)
{
    TrackerTeste tracker(1);
    // The first PUT stores the note at once, and its answer waits 60 s.
    tracker.esperaNotaMs = 60000;
    configurar(tracker.endereco());
    TfrmPesqRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    janela.Pesquisa().Armazenar(QJsonObject{{"id", 7}, {"subject", "Balança"}});
    auto notas = std::make_unique<TfrmAdicionarNotas>(&janela, janela, 7);
    notas->show();
    digitar(notas->mmNota, QStringLiteral("Trocamos o cabo."));
    QTest::mouseClick(notas->btGravarNota, Qt::LeftButton);
    ASSERT_TRUE(ate([&] { return tracker.caminhos("PUT").size() == 1; }));
    EXPECT_FALSE(notas->btGravarNota->isEnabled()) << "one request at a time";
    QTest::mouseClick(notas->Progresso()->btCancelar(), Qt::LeftButton);
    notas->Trabalho()->Aguardar();
    caixas.clear();

    // The second press reads ticket 7, finds the same text among its journals and sends nothing.
    QTest::mouseClick(notas->btGravarNota, Qt::LeftButton);
    notas->Trabalho()->Aguardar();
    EXPECT_EQ(tracker.caminhos("PUT").size(), 1) << "the note was not sent again";
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("A nota já estava gravada no ticket #7 (a gravação anterior chegou ao "
                                                 "tracker); não foi enviada de novo."));
    caixas.clear();
    // Found on the ticket, the note ends the dialog as a stored one would.
    EXPECT_FALSE(notas->isVisible()) << "done, as after a stored note";
}

TEST_F(TicketsSegundoPlanoTest, AFileAddedToATicketTellsHowFarItGotWhenCancelledOrNotReadBack)
{
    TrackerTeste tracker(1);
    configurar(tracker.endereco());
    TfrmPesqRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    janela.Pesquisa().Armazenar(QJsonObject{{"id", 7}, {"subject", "Balança"}});
    TfrmAnexosTicket anexos(&janela, janela, 7);
    anexos.show();

    // Cancelled while the upload is out: nothing attached, no update sent.
    tracker.esperaEnvioMs = 60000; // longer than the test: the answer never comes first
    EscolhaArquivo::setProximaResposta(criarArquivo(QStringLiteral("a.txt"), "a"));
    QTest::mouseClick(anexos.btAdicionarArquivo, Qt::LeftButton);
    // One POST: the upload is out and unanswered.
    ASSERT_TRUE(ate([&] { return tracker.caminhos("POST").size() == 1; }));
    ASSERT_NE(anexos.Progresso()->Exibicao(), nullptr);
    EXPECT_FALSE(anexos.pnBotoes->isVisible());
    QTest::mouseClick(anexos.Progresso()->btCancelar(), Qt::LeftButton);
    anexos.Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Envio cancelado: o arquivo não foi anexado ao ticket."));
    caixas.clear();
    // No update was sent, so the ticket did not get the file.
    EXPECT_TRUE(tracker.caminhos("PUT").isEmpty());
    EXPECT_TRUE(anexos.pnBotoes->isVisible());

    // Attached, but the ticket cannot be read back: told as attached, not as an error.
    tracker.esperaEnvioMs = 0;
    // The upload and the update succeed; only the read back fails.
    tracker.falharLeitura = true;
    EscolhaArquivo::setProximaResposta(criarArquivo(QStringLiteral("b.txt"), "b"));
    QTest::mouseClick(anexos.btAdicionarArquivo, Qt::LeftButton);
    anexos.Trabalho()->Aguardar();
    EXPECT_EQ(tracker.caminhos("PUT").size(), 1);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().title, QStringLiteral("Alerta")) << "a warning, not an error";
    EXPECT_TRUE(caixas.last().text.startsWith(
        QStringLiteral("O arquivo foi anexado ao ticket #7, mas o ticket não pôde ser lido novamente:\r")))
        << caixas.last().text.toStdString();
    caixas.clear();
}

// Closed while a file is on its way, the attachments window stays until the request has
// ended and tells how far it got; only then does it close.
TEST_F(TicketsSegundoPlanoTest, ClosingTheAttachmentsWindowMidUploadTellsTheOutcomeFirst)
{
    TrackerTeste tracker(1);
    configurar(tracker.endereco());
    TfrmPesqRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    janela.Pesquisa().Armazenar(QJsonObject{{"id", 7}, {"subject", "Balança"}});
    TfrmAnexosTicket anexos(&janela, janela, 7);
    anexos.show();
    tracker.esperaEnvioMs = 60000; // longer than the test: the answer never comes first
    EscolhaArquivo::setProximaResposta(criarArquivo(QStringLiteral("c.txt"), "c"));
    QTest::mouseClick(anexos.btAdicionarArquivo, Qt::LeftButton);
    ASSERT_TRUE(ate([&] { return tracker.caminhos("POST").size() == 1; }));

    // close returns false while the request is out. The close then cancels the upload, and once
    // the worker has ended the window reports and closes by itself.
    EXPECT_FALSE(anexos.close()) << "the close waits for the request";
    EXPECT_TRUE(anexos.isVisible());
    anexos.Trabalho()->Aguardar();
    ASSERT_TRUE(ate([&] { return !anexos.isVisible(); }));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Envio cancelado: o arquivo não foi anexado ao ticket."));
    EXPECT_TRUE(tracker.caminhos("PUT").isEmpty());
}

// A note or a file whose update reached the tracker while its window was being closed: the
// station's list of sends in doubt keeps it, the search window shows it, and the next window
// that sends the same thing finds it on the ticket instead of sending it again.
TEST_F(TicketsSegundoPlanoTest, ANoteOrFileInDoubtWhenItsWindowClosedIsFoundByTheNextWindowNotSentTwice)
{
    TrackerTeste tracker(1);
    tracker.esperaNotaMs = 60000; // stored, and the answer never comes first
    configurar(tracker.endereco());
    TfrmPesqRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    janela.show();
    janela.Pesquisa().Armazenar(QJsonObject{{"id", 7}, {"subject", "Balança"}});
    // Nothing is in doubt yet, so the label is hidden.
    EXPECT_FALSE(janela.lbEnviosIncertos->isVisible()) << "nothing in doubt yet";

    auto notas = std::make_unique<TfrmAdicionarNotas>(&janela, janela, 7);
    notas->show();
    digitar(notas->mmNota, QStringLiteral("Trocamos o cabo."));
    QTest::mouseClick(notas->btGravarNota, Qt::LeftButton);
    // The note's PUT is stored and held for 60 s.
    ASSERT_TRUE(ate([&] { return tracker.caminhos("PUT").size() == 1; }));
    notas->close();
    ASSERT_TRUE(ate([&] { return !notas->isVisible(); }));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Gravação cancelada: o tracker pode ter gravado a nota no ticket #7.\r"
                                                 "Confira o ticket antes de gravar de novo."));
    caixas.clear();
    notas.reset();

    auto anexos = std::make_unique<TfrmAnexosTicket>(&janela, janela, 7);
    anexos->show();
    const QString arquivo = criarArquivo(QStringLiteral("foto.png"), "png");
    EscolhaArquivo::setProximaResposta(arquivo);
    QTest::mouseClick(anexos->btAdicionarArquivo, Qt::LeftButton);
    // Two PUTs: the note's, and the update that attaches the file, held the same 60 s because the
    // delay applies to every PUT.
    ASSERT_TRUE(ate([&] { return tracker.caminhos("PUT").size() == 2; }));
    anexos->close();
    ASSERT_TRUE(ate([&] { return !anexos->isVisible(); }));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.startsWith(
        QStringLiteral("Envio cancelado: o tracker pode ter anexado o arquivo ao ticket #7.")))
        << caixas.last().text.toStdString();
    caixas.clear();
    anexos.reset();

    // The search window lists both doubts: the file in its label and the note in the tooltip.
    ASSERT_TRUE(janela.lbEnviosIncertos->isVisible());
    EXPECT_TRUE(janela.lbEnviosIncertos->text().contains(QStringLiteral("foto.png"))) << janela.lbEnviosIncertos->text().toStdString();
    EXPECT_TRUE(janela.lbEnviosIncertos->toolTip().contains(QStringLiteral("\"Trocamos o cabo.\" pode ter sido gravada no ticket #7")))
        << janela.lbEnviosIncertos->toolTip().toStdString();

    // New windows, as after the program was opened again: each looks at the ticket first.
    tracker.esperaNotaMs = 0;
    // With no delay left, any PUT would now be answered, so the counts below show that none was
    // sent.
    notas = std::make_unique<TfrmAdicionarNotas>(&janela, janela, 7);
    notas->show();
    digitar(notas->mmNota, QStringLiteral("Trocamos o cabo."));
    QTest::mouseClick(notas->btGravarNota, Qt::LeftButton);
    notas->Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("A nota já estava gravada no ticket #7 (a gravação anterior chegou ao "
                                                 "tracker); não foi enviada de novo."));
    caixas.clear();

    anexos = std::make_unique<TfrmAnexosTicket>(&janela, janela, 7);
    anexos->show();
    EscolhaArquivo::setProximaResposta(arquivo);
    QTest::mouseClick(anexos->btAdicionarArquivo, Qt::LeftButton);
    anexos->Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text,
              QStringLiteral("O envio anterior já tinha anexado o arquivo ao ticket #7; não foi enviado de novo."));
    caixas.clear();
    // The attachments grid shows the file found on the ticket.
    EXPECT_EQ(anexos->dbgAnexos->rowCount(), 1);

    EXPECT_EQ(tracker.caminhos("PUT").size(), 2) << "neither was sent again";
    // The file's one upload is the first window's; the second window only found it.
    EXPECT_EQ(tracker.caminhos("POST").size(), 1) << "the file was uploaded once";
    EXPECT_FALSE(janela.lbEnviosIncertos->isVisible()) << "both settled";
    EXPECT_TRUE(EnviosIncertos().Lista().isEmpty());
}

// "Conferir" in the search window reads the tracker for every send in doubt, says what it
// holds, and keeps in the list only what it could not read.
TEST_F(TicketsSegundoPlanoTest, ConferirSettlesTheSendsInDoubtFromWhatTheTrackerHolds)
{
    using T = EnviosIncertos::Tipo;
    TrackerTeste tracker(1);
    configurar(tracker.endereco());
    TfrmPesqRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    // Sends one note to ticket 7 through the search, so the tracker holds "Cabo trocado." and one
    // PUT is recorded.
    janela.Pesquisa().AdicionarNota(7, QStringLiteral("Cabo trocado."));
    EnviosIncertos envios;
    // Four doubts: a note the tracker holds, a note and a file it does not hold, and a ticket
    // whose mark it never lists, since this tracker's search answers ids only.
    envios.Registrar({T::Nota, 7, EnviosIncertos::Chave(QStringLiteral("Cabo trocado.")), {}, QStringLiteral("Cabo trocado."), {}});
    envios.Registrar({T::Nota, 7, EnviosIncertos::Chave(QStringLiteral("Outra.")), {}, QStringLiteral("Outra."), {}});
    envios.Registrar({T::Anexo, 7, EnviosIncertos::Chave(QStringLiteral("/x/foto.png")), {}, QStringLiteral("foto.png"), {}});
    envios.Registrar({T::Ticket, 0, EnviosIncertos::Chave(QStringLiteral("Balança")), QStringLiteral("marca-sem-ticket"),
                      QStringLiteral("Balança"), {}});
    janela.show();
    ASSERT_TRUE(janela.btConferirEnvios->isVisible());

    QTest::mouseClick(janela.btConferirEnvios, Qt::LeftButton);
    janela.Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("A nota \"Cabo trocado.\" está gravada no ticket #7.\r"
                                                 "A nota \"Outra.\" não foi gravada no ticket #7.\r"
                                                 "O arquivo foto.png não foi anexado ao ticket #7.\r"
                                                 "O ticket \"Balança\" não chegou ao tracker."));
    caixas.clear();
    // All four are settled, since every ticket could be read.
    EXPECT_TRUE(envios.Lista().isEmpty());
    EXPECT_FALSE(janela.lbEnviosIncertos->isVisible());
    EXPECT_FALSE(janela.btConferirEnvios->isVisible());
    EXPECT_EQ(tracker.caminhos("PUT").size(), 1) << "nothing sent by the check";

    // A ticket that cannot be read keeps its doubt.
    tracker.falharLeitura = true;
    envios.Registrar({T::Nota, 8, EnviosIncertos::Chave(QStringLiteral("X.")), {}, QStringLiteral("X."), {}});
    // Refreshes the search window so it shows the new doubt and its button.
    janela.MostrarEnviosIncertos();
    QTest::mouseClick(janela.btConferirEnvios, Qt::LeftButton);
    janela.Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.startsWith(QStringLiteral("Não foi possível conferir (ticket #8): ")))
        << caixas.last().text.toStdString();
    caixas.clear();
    // Only the unreadable ticket's entry remains.
    EXPECT_EQ(envios.Lista().size(), 1);
    EXPECT_TRUE(janela.lbEnviosIncertos->isVisible());
}

// A look-up of an earlier send cut before it read the ticket settles nothing: the doubt stays.
TEST_F(TicketsSegundoPlanoTest, ALookUpOfAnEarlierNoteCutBeforeItsAnswerKeepsTheDoubt)
{
    TrackerTeste tracker(1);
    configurar(tracker.endereco());
    // A doubt about this note's text on ticket 7 is registered before the window opens, so the
    // press reads the ticket before sending.
    EnviosIncertos().Registrar({EnviosIncertos::Tipo::Nota, 7, EnviosIncertos::Chave(QStringLiteral("Cabo novo.")),
                                {}, QStringLiteral("Cabo novo."), {}});
    TfrmPesqRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"));
    janela.Pesquisa().Armazenar(QJsonObject{{"id", 7}, {"subject", "Balança"}});
    tracker.esperaLeituraMs = 60000;
    TfrmAdicionarNotas notas(&janela, janela, 7);
    notas.show();
    digitar(notas.mmNota, QStringLiteral("Cabo novo."));
    QTest::mouseClick(notas.btGravarNota, Qt::LeftButton);
    // The one GET is the ticket read the doubt requires, held for 60 s.
    ASSERT_TRUE(ate([&] { return tracker.caminhos("GET").size() == 1; }));
    QTest::mouseClick(notas.Progresso()->btCancelar(), Qt::LeftButton);
    notas.Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Gravação cancelada: a nota não foi enviada de novo, e a gravação "
                                                 "anterior no ticket #7 ainda não foi conferida."));
    caixas.clear();
    EXPECT_TRUE(tracker.caminhos("PUT").isEmpty());
    // The cut look-up left the registered doubt in place.
    EXPECT_TRUE(EnviosIncertos().Procurar(EnviosIncertos::Tipo::Nota, 7, EnviosIncertos::Chave(QStringLiteral("Cabo novo."))));
}

TEST_F(TicketsSegundoPlanoTest, AnInternalTaskCancelledDuringItsUploadsIsNotCreatedAndKeepsItsTokens)
{
    TrackerTeste tracker(0);
    tracker.esperaEnvioMs = 60000; // longer than the test: the answer never comes first
    configurar(tracker.endereco(), QStringLiteral("KEY=chave-pessoal\n"));
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    TarefaInterna tarefa(cliente, QStringLiteral("&Estoque"), QStringLiteral("frmX"));
    // Every id is set to 1 so that ProblemaEnvio finds nothing missing.
    tarefa.idProjeto = tarefa.idTipo = tarefa.idSituacao = tarefa.idPrioridade = tarefa.idAtribuido = 1;
    // An empty text means nothing stops the send.
    ASSERT_EQ(tarefa.ProblemaEnvio(QStringLiteral("Revisar"), QStringLiteral("Botão some.")), QString());
    for (const char* nome : {"a.txt", "b.txt"})
        tarefa.AdicionarAnexo(criarArquivo(QString::fromLatin1(nome), "x"));

    platform::TrabalhoSegundoPlano trabalho;
    bool cancelado = false;
    QString criada;
    // The third argument runs when the work ends and reports whether it was cancelled.
    trabalho.Iniciar(
        QStringLiteral("Enviando a tarefa..."),
        [&tarefa, &criada] { criada = tarefa.Transmitir(QString(), QStringLiteral("Revisar"), QStringLiteral("Botão some."), false); },
        [&](const platform::TrabalhoSegundoPlano::Fim& fim) { cancelado = fim.cancelado; });
    ASSERT_TRUE(ate([&] { return tracker.caminhos("POST").size() == 1; }));
    trabalho.Cancelar();
    trabalho.Aguardar();
    EXPECT_TRUE(cancelado);
    EXPECT_TRUE(criada.isEmpty());
    EXPECT_TRUE(tracker.corpoCriacao().isEmpty()) << "no task after Cancelar";
    // The cancel also stops the uploads not yet started.
    EXPECT_EQ(tracker.caminhos("POST").size(), 1) << "no upload after the one cut";
    EXPECT_EQ(tarefa.MensagemCancelado(), QStringLiteral("Envio cancelado: nenhuma tarefa foi criada."));

    // Sent again without waits: the task is created with both files.
    tracker.esperaEnvioMs = 0;
    // Called directly on this thread, this send blocks until done; both files reach the creation.
    criada = tarefa.Transmitir(QString(), QStringLiteral("Revisar"), QStringLiteral("Botão some."), false);
    EXPECT_EQ(criada, QStringLiteral("Suporte #9"));
    EXPECT_EQ(tracker.corpoCriacao()["issue"].toObject()["uploads"].toArray().size(), 2);
}

TEST_F(TicketsSegundoPlanoTest, TheRequestersLookupRunsOnTheWorkerAndCancelarLeavesTheTicketReady)
{
    TrackerTeste tracker(0);
    configurar(tracker.endereco());
    fabricante.esperaListaMs = 60000; // longer than the test: the answer never comes first
    auto listas = [&] {
        int n = 0;
        for (const auto& r : fabricante.servidor.requisicoes())
            if (r.rota() == "/v2/index.php/redmine/usuario/listar") ++n;
        return n;
    };
    auto janela = std::make_unique<TfrmCadRedmine>(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"),
                                                   QStringLiteral("TfrmPrincipal"), QStringLiteral("&Estoque"));
    janela->show();
    // The lookup starts as soon as the window opens.
    ASSERT_TRUE(ate([&] { return listas() == 1; }));
    ASSERT_NE(janela->Progresso()->Exibicao(), nullptr);
    EXPECT_EQ(janela->Progresso()->Exibicao()->Rotulo()->text(), QStringLiteral("Procurando o solicitante no tracker..."));
    EXPECT_FALSE(janela->btAddAnexo->isEnabled());
    QTest::mouseClick(janela->Progresso()->btCancelar(), Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    EXPECT_TRUE(caixas.shown().isEmpty());
    // The e-mail field is filled from the station's data even though the lookup was cancelled.
    EXPECT_EQ(janela->edEmailUsuario->text(), QStringLiteral("maria.goncalves@exemplo.com.br"));
    // With idTracker still 0, the requester is looked up again when the ticket is sent.
    EXPECT_EQ(janela->Cadastro().DadosSolicitante().idTracker, 0) << "looked up again when the ticket is sent";
    EXPECT_TRUE(janela->btAddAnexo->isEnabled());
    EXPECT_TRUE(janela->btAddTarefaRedmine->isEnabled());

    // A window closed during the lookup leaves no thread.
    auto outra = std::make_unique<TfrmCadRedmine>(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"),
                                                  QStringLiteral("TfrmPrincipal"), QStringLiteral("&Estoque"));
    outra->show();
    ASSERT_TRUE(ate([&] { return listas() == 2; }));
    // One live worker: the second window's lookup, now inside its slow request.
    EXPECT_TRUE(umTrabalhador()) << trabalhadores();
    outra->close();
    outra.reset();
    EXPECT_TRUE(nenhumTrabalhador()) << trabalhadores();
    EXPECT_TRUE(caixas.shown().isEmpty());
}

TEST_F(TicketsSegundoPlanoTest, ANewEmailsCodeIsRequestedOnTheWorkerAndCancelarStoresNothing)
{
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    TdmIbAcesso acesso;
    CadastroTicket cadastro(cliente, acesso, QStringLiteral("0042"), QStringLiteral("MARIA"), QStringLiteral("&Estoque"),
                            QStringLiteral("frmX"));
    // Loads the stored requester.
    cadastro.LerSolicitante();
    fabricante.esperaCodigoMs = 60000; // longer than the test: the answer never comes first
    auto pedidos = [&] {
        int n = 0;
        for (const auto& r : fabricante.servidor.requisicoes())
            if (r.rota() == "/mail/index.php/email/solicitar/codigo") ++n;
        return n;
    };
    auto janela = std::make_unique<TfrmDadosSolicitante>(nullptr, cadastro);
    janela->show();
    // A changed e-mail makes the save ask for a validation code first.
    janela->edEmailSolicitante->setText(QStringLiteral("nova@exemplo.com.br"));
    QTest::mouseClick(janela->btGravarDadosSolicitante, Qt::LeftButton);
    ASSERT_TRUE(ate([&] { return pedidos() == 1; }));
    ASSERT_NE(janela->Progresso()->Exibicao(), nullptr);
    EXPECT_EQ(janela->Progresso()->Exibicao()->Rotulo()->text(), QStringLiteral("Solicitando o código de validação..."));
    EXPECT_FALSE(janela->pnBotoes->isVisible());
    EXPECT_FALSE(janela->edEmailSolicitante->isEnabled());

    QTest::mouseClick(janela->Progresso()->btCancelar(), Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Solicitação cancelada: o código de validação pode não ter sido "
                                                 "enviado e os dados não foram gravados."));
    caixas.clear();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->pnBotoes->isVisible());
    EXPECT_TRUE(janela->edEmailSolicitante->isEnabled());
    // Re-reading the station's data shows the stored e-mail unchanged.
    cadastro.LerSolicitante();
    EXPECT_EQ(cadastro.DadosSolicitante().email, QStringLiteral("maria.goncalves@exemplo.com.br")) << "nothing stored";

    // Asked again and closed while the host is still silent.
    QTest::mouseClick(janela->btGravarDadosSolicitante, Qt::LeftButton);
    ASSERT_TRUE(ate([&] { return pedidos() == 2; }));
    EXPECT_TRUE(umTrabalhador()) << trabalhadores();
    janela->close();
    janela.reset();
    EXPECT_TRUE(nenhumTrabalhador()) << trabalhadores();
    EXPECT_TRUE(caixas.shown().isEmpty());
    cadastro.LerSolicitante();
    EXPECT_EQ(cadastro.DadosSolicitante().email, QStringLiteral("maria.goncalves@exemplo.com.br"));
}

TEST_F(TicketsSegundoPlanoTest, ARequesterSavedWhileItsTrackerUserIsCreatedSaysHowFarItGot)
{
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    TdmIbAcesso acesso;
    CadastroTicket cadastro(cliente, acesso, QStringLiteral("0042"), QStringLiteral("MARIA"), QStringLiteral("&Estoque"),
                            QStringLiteral("frmX"));
    cadastro.LerSolicitante();
    fabricante.usuarios.removeLast(); // the requester has no tracker user yet
    fabricante.esperaCriacaoMs = 60000; // longer than the test: the answer never comes first
    auto criacoes = [&] {
        int n = 0;
        for (const auto& r : fabricante.servidor.requisicoes())
            if (r.rota() == "/v2/index.php/redmine/usuario" && r.metodo == "POST") ++n;
        return n;
    };
    // Opens a fresh data window, sets the surname and presses save, returning the window so the
    // test can follow it.
    auto gravar = [&](const QString& sobrenome) {
        auto janela = std::make_unique<TfrmDadosSolicitante>(nullptr, cadastro);
        janela->show();
        janela->edSobrenomeSolicitante->setText(sobrenome);
        QTest::mouseClick(janela->btGravarDadosSolicitante, Qt::LeftButton);
        return janela;
    };

    // Cancelar during the creation: the data is stored, the tracker user not confirmed.
    auto janela = gravar(QStringLiteral("Gonçalves"));
    ASSERT_TRUE(ate([&] { return criacoes() == 1; }));
    // Waits for the label that names the creation step, since the save reaches it only after the
    // lookup.
    ASSERT_TRUE(ate([&] {
        return janela->Progresso()->Exibicao() && janela->Progresso()->Exibicao()->Rotulo()->text() ==
                                                      QStringLiteral("Criando o usuário do solicitante no tracker...");
    }));
    EXPECT_FALSE(janela->pnBotoes->isVisible());
    QTest::mouseClick(janela->Progresso()->btCancelar(), Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().title, QStringLiteral("Alerta"));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Dados do solicitante gravados, mas o usuário do tracker não foi "
                                                 "confirmado: será procurado de novo no próximo ticket."));
    caixas.clear();
    // The window ends accepted: the data was stored even though the tracker user was not
    // confirmed.
    EXPECT_EQ(janela->result(), QDialog::Accepted);
    EXPECT_EQ(cadastro.DadosSolicitante().idTracker, 0);
    cadastro.LerSolicitante();
    // nomeCompleto joins the first name and the surname.
    EXPECT_EQ(cadastro.DadosSolicitante().nomeCompleto, QStringLiteral("Maria Gonçalves"));
    janela.reset();

    // Closed during the creation: no thread, nothing told.
    fabricante.usuarios.clear(); // the one the cancelled creation made
    janela = gravar(QStringLiteral("A. Gonçalves"));
    ASSERT_TRUE(ate([&] { return criacoes() == 2; }));
    EXPECT_TRUE(umTrabalhador()) << trabalhadores();
    janela->close();
    janela.reset();
    EXPECT_TRUE(nenhumTrabalhador()) << trabalhadores();
    EXPECT_TRUE(caixas.shown().isEmpty());
    cadastro.LerSolicitante();
    // A window closed mid-creation still leaves the data stored.
    EXPECT_EQ(cadastro.DadosSolicitante().nomeCompleto, QStringLiteral("Maria A. Gonçalves"));

    // A creation the tracker refuses: told, with the data stored.
    fabricante.usuarios.clear(); // the one the closed window's creation made
    fabricante.esperaCriacaoMs = 0;
    // The creation answers 500 at once, so the worker ends without a cancel.
    fabricante.recusarCriacao = true;
    janela = gravar(QStringLiteral("Antônia Gonçalves"));
    janela->Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    // A refusal is titled "Erro", while a cancelled creation was only an "Alerta".
    EXPECT_EQ(caixas.last().title, QStringLiteral("Erro"));
    EXPECT_TRUE(caixas.last().text.startsWith(QStringLiteral(
        "Dados do solicitante gravados.\rNão foi possível criar o usuário do solicitante (maria.goncalves@exemplo.com.br) no tracker: ")))
        << caixas.last().text.toStdString();
    caixas.clear();
    EXPECT_EQ(janela->result(), QDialog::Accepted);
    cadastro.LerSolicitante();
    EXPECT_EQ(cadastro.DadosSolicitante().nomeCompleto, QStringLiteral("Maria Antônia Gonçalves"));
}

TEST_F(TicketsSegundoPlanoTest, TheInternalTasksListsLoadOnTheWorkerAndCancelarSaysTheTaskCannotBeSent)
{
    // Each tracker user listing is answered only after 60 s.
    fabricante.esperaListaMs = 60000; // longer than the test: the answer never comes first
    auto listas = [&] {
        int n = 0;
        for (const auto& r : fabricante.servidor.requisicoes())
            if (r.rota() == "/v2/index.php/redmine/usuario/listar") ++n;
        return n;
    };
    auto janela = std::make_unique<TfrmRedmineInterno>(nullptr, QStringLiteral("TfrmPrincipal"),
                                                       QStringLiteral("Estoque/Saída de Caixa"));
    janela->show();
    // The window loads its lists as soon as it opens.
    ASSERT_TRUE(ate([&] { return listas() == 1; }));
    ASSERT_NE(janela->Progresso()->Exibicao(), nullptr);
    EXPECT_EQ(janela->Progresso()->Exibicao()->Rotulo()->text(), QStringLiteral("Carregando os usuários do tracker..."));
    EXPECT_FALSE(janela->pnBotoes->isVisible());
    EXPECT_FALSE(janela->btAlterarUsuario->isEnabled());
    QTest::mouseClick(janela->Progresso()->btCancelar(), Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().title, QStringLiteral("Alerta"));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Carregamento cancelado: as listas do tracker não foram lidas e a "
                                                 "tarefa não pode ser enviada. Feche e abra a janela de novo."));
    caixas.clear();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_FALSE(janela->btEnviar->isEnabled());
    EXPECT_FALSE(janela->btAlterarUsuario->isEnabled()) << "no login against a user list never read";

    // A window closed during the load leaves no thread.
    auto outra = std::make_unique<TfrmRedmineInterno>(nullptr, QStringLiteral("TfrmPrincipal"),
                                                      QStringLiteral("Estoque/Saída de Caixa"));
    outra->show();
    ASSERT_TRUE(ate([&] { return listas() == 2; }));
    // One live worker: the second window's load, inside its slow request.
    EXPECT_TRUE(umTrabalhador()) << trabalhadores();
    outra->close();
    outra.reset();
    EXPECT_TRUE(nenhumTrabalhador()) << trabalhadores();
    EXPECT_TRUE(caixas.shown().isEmpty());
}

TEST_F(TicketsSegundoPlanoTest, TheTrackerLoginRunsOnTheWorkerAndCancelarKeepsThePreviousKey)
{
    // One slow answer for every route: the server is built with a fixed response.
    ServidorHttpRotas::Resposta lenta{200, "OK", "application/json", "{}"};
    lenta.esperaMs = 60000; // longer than the test: the answer never comes first
    ServidorHttpRotas tracker(lenta);
    configurar(tracker.endereco());
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    TarefaInterna tarefa(cliente, QStringLiteral("&Estoque"), QStringLiteral("frmX"));
    // The key before any login, compared after each cancelled or closed attempt.
    const QString chave = tarefa.Chave();
    auto janela = std::make_unique<TfrmLoginRedmine>(nullptr, tarefa);
    janela->show();
    auto entrar = [&] {
        digitar(janela->edUsuario, QStringLiteral("analista"));
        digitar(janela->edSenha, QStringLiteral("Senha-Ana-20"));
        QTest::mouseClick(janela->btLogar, Qt::LeftButton);
    };
    entrar();
    ASSERT_TRUE(ate([&] { return tracker.requisicoes().size() == 1; }));
    ASSERT_NE(janela->Progresso()->Exibicao(), nullptr);
    EXPECT_EQ(janela->Progresso()->Exibicao()->Rotulo()->text(), QStringLiteral("Entrando no tracker..."));
    EXPECT_FALSE(janela->pnBotoes->isVisible());
    QTest::mouseClick(janela->Progresso()->btCancelar(), Qt::LeftButton);
    janela->Trabalho()->Aguardar();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().title, QStringLiteral("Alerta"));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Login cancelado: a chave do tracker não foi trocada."));
    caixas.clear();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->pnBotoes->isVisible());
    EXPECT_EQ(tarefa.Chave(), chave);

    // Tried again and closed while the tracker is still silent.
    janela->edUsuario->clear();
    janela->edSenha->clear();
    entrar();
    ASSERT_TRUE(ate([&] { return tracker.requisicoes().size() == 2; }));
    EXPECT_TRUE(umTrabalhador()) << trabalhadores();
    janela->close();
    janela.reset();
    EXPECT_TRUE(nenhumTrabalhador()) << trabalhadores();
    EXPECT_TRUE(caixas.shown().isEmpty());
    EXPECT_EQ(tarefa.Chave(), chave);
}

} // namespace
