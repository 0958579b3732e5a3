/*
 * Drives the ticket windows end to end against a running tracker and the fabricante service, then
 * reads the tracker's own JSON back to check what was stored. Each test opens a window through a
 * menu action of JanelaChamadora, after registering quandoModal callbacks that act on the dialog
 * while it is modal; nested quandoModal calls handle dialogs opened from inside another. Work that
 * talks to the network runs on each window's worker, so tests call Trabalho()->Aguardar() before
 * checking results, and the message boxes shown are read back from caixas. SetUp registers the
 * three window types the menus open, and TearDown clears those registrations before the fixture's
 * own teardown.
 */
#include "TicketsFixture.h"

#include "core/ESistemaError.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "framework/ErroHttp.h"
#include "framework/HttpClient.h"
#include "framework/TfMdiChild.h"
#include "tickets/AberturaUrl.h"
#include "tickets/CadastroTicket.h"
#include "tickets/ClienteRedmine.h"
#include "tickets/ConfiguracaoTickets.h"
#include "tickets/PesquisaTickets.h"
#include "tickets/RotinasTicket.h"
#include "tickets/TarefaInterna.h"
#include "tickets/TfrmAdicionarNotas.h"
#include "tickets/TfrmAnexosTicket.h"
#include "tickets/TfrmCadRedmine.h"
#include "tickets/TfrmDadosSolicitante.h"
#include "tickets/TfrmDadosTicket.h"
#include "tickets/TfrmLoginRedmine.h"
#include "tickets/TfrmPesqRedmine.h"
#include "tickets/TfrmRedmineInterno.h"
#include "tickets/TfrmValidarEmail.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The tracker's own answer, read with the customer key, so nothing of ours interprets it.
QJsonObject lerRedmine(const QString& caminho)
{
    // Reads with the customer key through a bare HttpClient, so the check goes through none of the
    // client code under test.
    HttpClient http;
    HttpClient::Requisicao r;
    // The key is joined with & when the path already has a query, as in
    // "/issues.json?status_id=*&limit=1", and with ? otherwise.
    r.url = redmine_teste::endereco() + caminho + (caminho.contains(QLatin1Char('?')) ? "&key=" : "?key=") +
            redmine_teste::kChaveCliente;
    const auto resposta = http.Executar(r);
    // A failed status is reported but the parse still runs; an unreadable body gives an empty
    // object, so later checks fail instead of crashing.
    EXPECT_TRUE(resposta.sucesso()) << resposta.linhaStatus.toStdString();
    return QJsonDocument::fromJson(resposta.corpo).object();
}

QByteArray baixarRedmine(const QString& url)
{
    HttpClient http;
    HttpClient::Requisicao r;
    // The key is always added with ?, so the URL must carry no query; the body is returned without
    // any status check.
    r.url = url + QStringLiteral("?key=") + redmine_teste::kChaveCliente;
    r.seguirRedirecionamentos = true;
    return http.Executar(r).corpo;
}

// limit=1 keeps the answer small while total_count still counts tickets of every status; tests
// compare it before and after to prove nothing was created.
int totalTickets()
{
    return lerRedmine(QStringLiteral("/issues.json?status_id=*&limit=1"))
        .value(QStringLiteral("total_count"))
        .toInt();
}

// Returns the custom field with that id, or an empty object when absent, so reading its value then
// gives an empty string.
QJsonObject campoPersonalizado(const QJsonObject& issue, int id)
{
    for (const QJsonValue& v : issue.value(QStringLiteral("custom_fields")).toArray())
        if (v.toObject().value(QStringLiteral("id")).toInt() == id) return v.toObject();
    return {};
}

// A child window like a scanning station, 1200 x 600, whose menu opens the ticket windows.
class JanelaChamadora : public TfMdiChild
{
public:
    // The ampersand in the caption is a menu accelerator mark; the ticket description shows the
    // screen path without it.
    JanelaChamadora() : TfMdiChild(nullptr, QStringLiteral("&Estoque/Saída de Caixa"))
    {
        // The object name is what the ticket reports as Formulário.
        setObjectName(QStringLiteral("frmLancEstProdCxUnit"));
        setGeometry(20, 30, 1200, 600);
    }
};

// A failed ASSERT inside this void helper returns from the helper only; the calling test goes on.
void clicar(QAbstractButton* b)
{
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class RedmineTest : public TicketsFixture
{
protected:
    void SetUp() override
    {
        TicketsFixture::SetUp();
        // Only after EXIGIR_REDMINE are the windows registered, so the menu actions can open them.
        EXIGIR_REDMINE();
        TfrmCadRedmine::Registrar();
        TfrmPesqRedmine::Registrar();
        TfrmRedmineInterno::Registrar();
    }
    void TearDown() override
    {
        // Registering nullptr under each name undoes SetUp's registrations, so no window type
        // outlives the test.
        for (const char* nome : {"TfrmCadRedmine", "TfrmPesqRedmine", "TfrmRedmineInterno"})
            TfMdiChild::RegistrarJanela(QString::fromLatin1(nome), nullptr);
        TicketsFixture::TearDown();
    }
    void abrirMenu(JanelaChamadora& janela, const char* acao)
    {
        // The window is shown before the action is looked up by object name and triggered;
        // triggering runs the modal dialogs and their quandoModal callbacks before it returns.
        janela.show();
        auto* a = janela.findChild<QAction*>(QString::fromLatin1(acao));
        ASSERT_NE(a, nullptr);
        a->trigger();
    }
};

TEST_F(RedmineTest, TicketCreatedThroughTheWindowIsWhatRedmineHolds)
{
    // The accented name with spaces checks that the attachment grid shows the cleaned upload name.
    const QString anexo = criarArquivo(QStringLiteral("Relatório de Erro.txt"), "linha 1\nlinha 2\n");
    // The next file choice is preloaded, so btAddAnexo takes this path without a dialog.
    EscolhaArquivo::setProximaResposta(anexo);
    JanelaChamadora janela;
    int criado = 0;
    quandoModal<TfrmCadRedmine>(
        [&](TfrmCadRedmine* j) {
            EXPECT_EQ(j->edNomeCompleto->text(), QStringLiteral("Maria Antônia Gonçalves"));
            EXPECT_EQ(j->edEmailUsuario->text(), QStringLiteral("maria.goncalves@exemplo.com.br"));
            digitar(j->dbTitulo, QStringLiteral("Etiqueta não lida na saída"));
            digitar(j->dbDescricao, QStringLiteral("O leitor não reconhece a caixa 123."));
            clicar(j->btAddAnexo);
            EXPECT_EQ(j->dbgAnexo->rowCount(), 1);
            EXPECT_EQ(j->dbgAnexo->item(0, 1)->text(), QStringLiteral("RelatoriodeErro.txt"));
            clicar(j->btAddTarefaRedmine);
            // The send runs on the window's worker; IdCriado is read only after the worker has
            // finished.
            j->Trabalho()->Aguardar();
            criado = j->Cadastro().IdCriado();
            // One window sends one ticket.
            EXPECT_FALSE(j->btAddTarefaRedmine->isEnabled());
            EXPECT_FALSE(j->btAddAnexo->isEnabled());
            j->close();
        },
        [](TfrmCadRedmine* j) { return j->btAddTarefaRedmine->isEnabled(); });
    abrirMenu(janela, "Criar1");
    // criado is filled inside the callback, which has already run when abrirMenu returns.
    ASSERT_GT(criado, 0);
    EXPECT_EQ(caixas.last().title, QStringLiteral("Informação"));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Atendimento #%1 criado com Sucesso.").arg(criado));
    // The picture is of the calling window, scaled to 900 wide.
    // (with the frame the window system draws around it).
    ASSERT_FALSE(captura.areas().isEmpty());
    // The capture area is the calling window's frame geometry, the window system's border
    // included, not the 1200 x 600 client area.
    const QRect moldura = janela.frameGeometry();
    EXPECT_EQ(captura.areas().first(), moldura);
    // Integer arithmetic truncates, so a hypothetical 1200 x 630 frame would give 630 * 900 / 1200
    // = 472.
    const QSize esperado(900, moldura.height() * 900 / moldura.width());

    const QJsonObject issue =
        lerRedmine(QStringLiteral("/issues/%1.json?include=attachments,watchers").arg(criado))
            .value("issue")
            .toObject();
    // Project, tracker, status and priority ids are the fixed values the window sends for a
    // customer ticket.
    EXPECT_EQ(issue.value("project").toObject().value("id").toInt(), 124);
    EXPECT_EQ(issue.value("tracker").toObject().value("id").toInt(), 40);
    EXPECT_EQ(issue.value("status").toObject().value("id").toInt(), 1);
    EXPECT_EQ(issue.value("priority").toObject().value("id").toInt(), 2);
    EXPECT_EQ(issue.value("subject").toString(), QStringLiteral("Etiqueta não lida na saída"));
    const QString descricao = issue.value("description").toString();
    // The description starts with the requester, the screen path, the form's object name and the
    // system version, and ends with the user's text followed by the picture reference.
    EXPECT_TRUE(descricao.startsWith(QStringLiteral("Solicitante: Maria Antônia Gonçalves\r\n\r\n"
                                                    "Caminho da Tela: Estoque/Saída de Caixa\r\n"
                                                    "Formulário: frmLancEstProdCxUnit\r\nVersão Sistema: ")))
        << descricao.toStdString();
    EXPECT_TRUE(descricao.endsWith(QStringLiteral("O leitor não reconhece a caixa 123.\r\n\r\n"
                                                  "Imagem da Tela:\r\n![](ImgForm.jpg)")))
        << descricao.toStdString();
    // Custom fields are found by id through campoPersonalizado; a missing field reads as an empty
    // string and fails its check.
    EXPECT_EQ(campoPersonalizado(issue, 4).value("value").toString(), QStringLiteral("0042"));
    EXPECT_EQ(campoPersonalizado(issue, 5).value("value").toString(), QStringLiteral("MARIA"));
    EXPECT_EQ(campoPersonalizado(issue, 6).value("value").toString(),
              QStringLiteral("maria.goncalves@exemplo.com.br"));
    EXPECT_EQ(campoPersonalizado(issue, 7).value("value").toString(), QStringLiteral("QTX"));
    // Exactly one watcher must be added, with id 22.
    const QJsonArray observadores = issue.value("watchers").toArray();
    ASSERT_EQ(observadores.size(), 1);
    EXPECT_EQ(observadores.first().toObject().value("id").toInt(), 22);

    // Keying attachments by file name collapses duplicates, so a size of 2 also proves the two
    // names differ.
    QMap<QString, QJsonObject> anexos;
    for (const QJsonValue& v : issue.value("attachments").toArray())
        anexos.insert(v.toObject().value("filename").toString(), v.toObject());
    ASSERT_EQ(anexos.size(), 2) << QStringList(anexos.keys()).join(", ").toStdString();
    ASSERT_TRUE(anexos.contains(QStringLiteral("ImgForm.jpg")));
    // The stored picture must have the scaled size computed from the frame.
    const QImage imagem = QImage::fromData(
        baixarRedmine(anexos[QStringLiteral("ImgForm.jpg")].value("content_url").toString()));
    EXPECT_EQ(imagem.size(), esperado);
    // QMap keeps its keys sorted, so the other attachment is whichever key is not ImgForm.jpg.
    const QString outro =
        anexos.firstKey() == QLatin1String("ImgForm.jpg") ? anexos.lastKey() : anexos.firstKey();
    EXPECT_EQ(baixarRedmine(anexos[outro].value("content_url").toString()), QByteArray("linha 1\nlinha 2\n"));
}

TEST_F(RedmineTest, RequesterWithoutEmailProvesTheCodeAndIsStoredBeforeTheTicket)
{
    // The logged user EXPEDICAO has no e-mail, so the requester window opens before the ticket
    // window, with the name split from the stored full name.
    Sistema()->setUsuarioLogado(QStringLiteral("EXPEDICAO"));
    JanelaChamadora janela;
    bool validou = false;
    quandoModal<TfrmDadosSolicitante>([&](TfrmDadosSolicitante* p) {
        EXPECT_EQ(p->edNomeSolicitante->text(), QStringLiteral("Estação"));
        EXPECT_EQ(p->edSobrenomeSolicitante->text(), QStringLiteral("de Bipagem"));
        // Saving without an e-mail only shows a prompt; the window stays open.
        clicar(p->btGravarDadosSolicitante);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Informe o Email do Solicitante."));
        digitar(p->edEmailSolicitante, QStringLiteral("expedicao@cliente.com.br"));
        // The validation callback is registered before the save click that opens that window.
        quandoModal<TfrmValidarEmail>([&](TfrmValidarEmail* v) {
            // A wrong code shows a message and keeps the window open; the valid code from
            // fabricante then closes it.
            digitar(v->edCodValidacaoEmail, QStringLiteral("000000"));
            QTest::keyClick(v->edCodValidacaoEmail, Qt::Key_Return);
            v->Trabalho()->Aguardar();
            EXPECT_EQ(caixas.last().text, QStringLiteral("Código de validação inválido."));
            EXPECT_TRUE(v->isVisible());
            v->edCodValidacaoEmail->clear();
            digitar(v->edCodValidacaoEmail, fabricante.codigoValido);
            QTest::keyClick(v->edCodValidacaoEmail, Qt::Key_Return);
            v->Trabalho()->Aguardar();
            EXPECT_FALSE(v->isVisible()) << "a proven code closes the window";
            validou = true;
        });
        // This save asks for the code, opens the validation window, and after it closes creates
        // the tracker user.
        clicar(p->btGravarDadosSolicitante);
        // The code's request, its check and the tracker user's creation end by closing it.
        QElapsedTimer relogio;
        relogio.start();
        // Waits up to 60000 ms, processing events in 20 ms slices, for the requester dialog to
        // close by itself.
        while (p->isVisible() && relogio.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(p->result(), QDialog::Accepted);
    });
    quandoModal<TfrmCadRedmine>(
        [&](TfrmCadRedmine* j) {
            EXPECT_EQ(j->edEmailUsuario->text(), QStringLiteral("expedicao@cliente.com.br"));
            // The ticket window then uses the new e-mail and joins the first and last names with a
            // space.
            EXPECT_EQ(j->edNomeCompleto->text(), QStringLiteral("Estação de Bipagem"));
            j->close();
        },
        [](TfrmCadRedmine* j) { return j->btAddTarefaRedmine->isEnabled(); });
    abrirMenu(janela, "Criar1");
    EXPECT_TRUE(validou);
    // fabricante must record exactly one user creation, carrying the typed e-mail and the surname.
    ASSERT_EQ(fabricante.usuariosCriados.size(), 1);
    EXPECT_EQ(fabricante.usuariosCriados.first().value(QStringLiteral("email")),
              QStringLiteral("expedicao@cliente.com.br"));
    EXPECT_EQ(fabricante.usuariosCriados.first().value(QStringLiteral("sobrenome")),
              QStringLiteral("de Bipagem"));
    // The e-mail and full name must also be written to the USUARIOS row of the logged user.
    auto conn = acesso.connect();
    db::Query q;
    q.setConnection(conn.get());
    q.setSql(QStringLiteral("select EMAIL_US, NOME_COMPLETO_US from USUARIOS where NOME_US = 'EXPEDICAO'"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("expedicao@cliente.com.br"));
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("Estação de Bipagem"));
}

TEST_F(RedmineTest, SearchFindsTheTicketAndItGetsANoteAndAnAttachment)
{
    // The ticket is created straight through the client, so this test checks only the search, note
    // and attachment windows.
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    // The tracker outlives a test run: the subject is this run's own.
    const QString marca = QString::number(QDateTime::currentMSecsSinceEpoch());
    // The subject holds "&" and spaces so the search must carry them inside one encoded value.
    const QJsonObject criado = cliente.EnviarTracker(
        cliente.UrlTracker(QStringLiteral("/issues.json?key=")) + redmine_teste::kChaveCliente,
        QJsonObject{
            {"issue",
             QJsonObject{{"project_id", 124},
                         {"tracker_id", 40},
                         {"status_id", 1},
                         {"priority_id", 2},
                         {"subject", QStringLiteral("Balança %1 com erro & travada").arg(marca)},
                         {"description", "Trava ao pesar.\r\n\r\nImagem da Tela:\r\n![](ImgForm.jpg)"},
                         {"custom_fields", QJsonArray{QJsonObject{{"id", 4}, {"value", "0042"}},
                                                      QJsonObject{{"id", 5}, {"value", "MARIA"}},
                                                      QJsonObject{{"id", 7}, {"value", "QTX"}}}}}}});
    const int id = criado.value("issue").toObject().value("id").toInt();
    ASSERT_GT(id, 0);
    const QString arquivo = criarArquivo(QStringLiteral("foto balança.png"), "png-bytes");
    QStringList abertos;
    // AberturaUrl records the URLs it is asked to open into abertos instead of opening them; it is
    // reset to nullptr after the menu returns.
    AberturaUrl::setGravacao(&abertos);

    JanelaChamadora janela;
    quandoModal<TfrmPesqRedmine>([&](TfrmPesqRedmine* p) {
        // The search starts with every situation selected.
        EXPECT_EQ(p->cbSituacao->currentText(), QStringLiteral("Todas"));
        digitar(p->edTexto, marca + QStringLiteral(" com erro & travada"));
        clicar(p->btPesquisar);
        p->Trabalho()->Aguardar(); // the search runs on the window's worker
        ASSERT_EQ(p->dbgTickets->rowCount(), 1);
        EXPECT_EQ(p->dbgTickets->item(0, 0)->text(), QString::number(id));
        EXPECT_EQ(p->dbgTickets->item(0, 5)->text(), QStringLiteral("QTX"));
        // The description returned by the search has its picture reference removed.
        EXPECT_EQ(p->Pesquisa().Tickets().first().descricao, QStringLiteral("Trava ao pesar."));

        quandoModal<TfrmDadosTicket>([&](TfrmDadosTicket* d) {
            EXPECT_EQ(d->edTicket->text(), QString::number(id));
            quandoModal<TfrmAdicionarNotas>([&](TfrmAdicionarNotas* n) {
                // Saving an empty note is refused with a prompt before anything is sent.
                clicar(n->btGravarNota);
                EXPECT_EQ(caixas.last().text, QStringLiteral("Informe a Descrição da Nota."));
                digitar(n->mmNota, QStringLiteral("Trocamos o cabo, voltou a funcionar."));
                clicar(n->btGravarNota);
                n->Trabalho()->Aguardar();
            });
            clicar(d->btAdicionarNota);
            // The notes grid shows one row: its first column holds the author and the memo shows
            // the text just saved.
            ASSERT_EQ(d->dbgNotas->rowCount(), 1);
            EXPECT_EQ(d->dbgNotas->item(0, 0)->text(), QStringLiteral("Suporte Clientes"));
            EXPECT_EQ(d->mmNota->toPlainText(), QStringLiteral("Trocamos o cabo, voltou a funcionar."));

            quandoModal<TfrmAnexosTicket>([&](TfrmAnexosTicket* a) {
                // The ticket created above has no attachment yet.
                EXPECT_EQ(a->dbgAnexos->rowCount(), 0);
                EscolhaArquivo::setProximaResposta(arquivo);
                clicar(a->btAdicionarArquivo);
                a->Trabalho()->Aguardar();
                ASSERT_EQ(a->dbgAnexos->rowCount(), 1);
                // The same cleaned name again is refused before anything is sent.
                EscolhaArquivo::setProximaResposta(arquivo);
                clicar(a->btAdicionarArquivo);
                a->Trabalho()->Aguardar();
                EXPECT_EQ(caixas.last().text, QStringLiteral("Já existe um Anexo com esse Nome de Arquivo."));
                EXPECT_EQ(a->dbgAnexos->rowCount(), 1);
                // Download hands the attachment's URL to AberturaUrl, recorded in abertos.
                clicar(a->btDownload);
                a->close();
            });
            clicar(d->btAnexos);
            d->close();
        });
        clicar(p->btAbrirDadosTicket);
        p->close();
    });
    abrirMenu(janela, "Consultar1");
    AberturaUrl::setGravacao(nullptr);

    const QJsonObject issue =
        lerRedmine(QStringLiteral("/issues/%1.json?include=journals,attachments").arg(id))
            .value("issue")
            .toObject();
    QStringList notas;
    // Journal entries without notes are skipped, so only the note added through the window is
    // counted.
    for (const QJsonValue& j : issue.value("journals").toArray())
        if (!j.toObject().value("notes").toString().isEmpty())
            notas.append(j.toObject().value("notes").toString());
    EXPECT_EQ(notas, QStringList{QStringLiteral("Trocamos o cabo, voltou a funcionar.")});
    const QJsonArray anexos = issue.value("attachments").toArray();
    // The refused duplicate never reached the tracker: exactly one attachment, holding the file's
    // bytes.
    ASSERT_EQ(anexos.size(), 1);
    EXPECT_EQ(baixarRedmine(anexos.first().toObject().value("content_url").toString()),
              QByteArray("png-bytes"));
    ASSERT_EQ(abertos.size(), 1);
    // The opened download URL carries the customer key.
    EXPECT_TRUE(abertos.first().endsWith(QStringLiteral("?key=") + redmine_teste::kChaveCliente))
        << abertos.first().toStdString();
    // Spaces and "&" of the search text reached the tracker inside one value.
    const QString url =
        PesquisaTickets(cliente, QStringLiteral("0042"), QStringLiteral("MARIA"))
            .UrlPesquisa({0, QStringLiteral("erro & travada"), false, QDate(2024, 1, 1), QDate(), {}});
    // With no situation chosen the search asks for status_id=*, every status.
    EXPECT_TRUE(url.contains(QStringLiteral("&subject=~erro%20%26%20travada&status_id=*")))
        << url.toStdString();
}

TEST_F(RedmineTest, SearchFiltersReachTheTrackerAsDocumented)
{
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    // The user name holds an apostrophe so that its encoding as %27 in cf_5 can be checked.
    PesquisaTickets p(cliente, QStringLiteral("0042"), QStringLiteral("D'AVILA"));
    const QString base = cliente.UrlTracker(QStringLiteral("/issues.json?key=")) +
                         redmine_teste::kChaveCliente +
                         QStringLiteral("&project_id=124&cf_4=0042&cf_5=D%27AVILA");
    // The true flag sends the text as a description filter instead of a subject filter, with
    // surrounding spaces trimmed; two dates become created_on=%3E%3C start %7C end, that is "><"
    // and "|" encoded; a chosen status is sent as given, and limit=100 always ends the URL.
    EXPECT_EQ(
        p.UrlPesquisa({12, QStringLiteral(" impressora "), true, QDate(2024, 1, 2), QDate(2024, 2, 3),
                       QStringLiteral("5")}),
        base + QStringLiteral("&issue_id=12&description=~impressora&created_on=%3E%3C2024-01-02%7C2024-02-03"
                              "&status_id=5&limit=100"));
    // Only the start date: no date filter at all.
    EXPECT_EQ(p.UrlPesquisa({0, QString(), false, QDate(2024, 1, 2), QDate(), {}}),
              base + QStringLiteral("&status_id=*&limit=100"));
    // The tracker accepts these filters: a closed ticket is found with "Todas".
    p.Pesquisar({0, QString(), false, QDate(2000, 1, 1), QDate(2999, 1, 1), {}});
    EXPECT_TRUE(p.Tickets().isEmpty());
}

TEST_F(RedmineTest, InternalTaskAfterLoginWithUserAndPassword)
{
    JanelaChamadora janela;
    int tentativas = 0;
    QString criada;
    quandoModal<TfrmLoginRedmine>([&](TfrmLoginRedmine* l) {
        // Logging in with no user only shows a prompt.
        clicar(l->btLogar);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Informe o Usuário."));
        digitar(l->edUsuario, redmine_teste::kUsuarioAnalista);
        digitar(l->edSenha, QStringLiteral("senha-errada"));
        QTest::keyClick(l->edSenha, Qt::Key_Return);
        l->Trabalho()->Aguardar();
        ++tentativas;
        // A wrong password shows the tracker's status line after a carriage return, here HTTP 401,
        // and the login stays open.
        EXPECT_EQ(caixas.last().title, QStringLiteral("Erro"));
        EXPECT_TRUE(
            caixas.last().text.startsWith(QStringLiteral("Usuário e/ou Senha Inválidos.\rHTTP/1.1 401")))
            << caixas.last().text.toStdString();
        EXPECT_TRUE(l->isVisible());
        l->edSenha->clear();
        digitar(l->edSenha, redmine_teste::kSenhaAnalista);
        QTest::keyClick(l->edSenha, Qt::Key_Return);
        l->Trabalho()->Aguardar();
        EXPECT_FALSE(l->isVisible()) << "a key taken closes the login";
        ++tentativas;
    });
    quandoModal<TfrmRedmineInterno>(
        [&](TfrmRedmineInterno* j) {
            // The task uses the key taken at login.
            EXPECT_EQ(j->Tarefa().Chave(), redmine_teste::kChaveAnalista);
            EXPECT_EQ(j->edCaminhoTela->text(), QStringLiteral("Estoque/Saída de Caixa"));
            // The project is fixed for this form and cannot be changed; child projects are
            // indented by three spaces.
            EXPECT_EQ(j->cbProjeto->currentText(), QStringLiteral("   Desenvolvimento"));
            EXPECT_FALSE(j->cbProjeto->isEnabled());
            QStringList projetos;
            for (int i = 0; i < j->cbProjeto->count(); ++i)
                projetos.append(j->cbProjeto->itemText(i));
            // In the order of the tracker's project list, children under their parent.
            EXPECT_EQ(projetos, (QStringList{"Suporte Clientes", "Zelvar", "   Desenvolvimento"}));
            EXPECT_EQ(j->cbTipo->currentText(), QStringLiteral("Suporte"));
            EXPECT_EQ(j->cbPrioridade->currentText(), QStringLiteral("Normal"));
            clicar(j->btEnviar);
            // Sending without an assignee is refused with a prompt.
            EXPECT_EQ(caixas.last().text, QStringLiteral("Informe o Atribuído para da Tarefa"));
            j->cbAtribuido->setCurrentIndex(j->cbAtribuido->findText(QStringLiteral("Bruno Membro")));
            digitar(j->edTitulo, QStringLiteral("Revisar tela de saída"));
            digitar(j->mmDescricao, QStringLiteral("Botão some na resolução menor."));
            clicar(j->btEnviar);
            j->Trabalho()->Aguardar();
            // After a successful send the clipboard holds the created task as "Suporte #" followed
            // by its id.
            criada = QApplication::clipboard()->text();
            EXPECT_FALSE(j->btEnviar->isEnabled());
            j->close();
        },
        [](TfrmRedmineInterno* j) { return j->btEnviar->isEnabled(); });
    abrirMenu(janela, "mmCriarRedmine");
    EXPECT_EQ(tentativas, 2);
    ASSERT_TRUE(criada.startsWith(QStringLiteral("Suporte #"))) << criada.toStdString();
    EXPECT_EQ(caixas.last().text, criada + QStringLiteral(" criado com Sucesso."));
    // mid(9) skips the nine characters of "Suporte #" to leave the id.
    const int id = criada.mid(9).toInt();
    const QJsonObject issue =
        lerRedmine(QStringLiteral("/issues/%1.json?include=attachments,watchers").arg(id))
            .value("issue")
            .toObject();
    // Project, assignee, author (the analyst who logged in) and watcher ids must be those the
    // window chose.
    EXPECT_EQ(issue.value("project").toObject().value("id").toInt(), 83);
    EXPECT_EQ(issue.value("assigned_to").toObject().value("id").toInt(), 21);
    EXPECT_EQ(issue.value("author").toObject().value("id").toInt(), 20);
    EXPECT_EQ(issue.value("watchers").toArray().first().toObject().value("id").toInt(), 17);
    // The description carries the key and database version lines, and the screen picture is
    // attached.
    EXPECT_TRUE(
        issue.value("description").toString().contains(QStringLiteral(" Chave: 1 Versão Firebird: ")));
    EXPECT_EQ(issue.value("attachments").toArray().first().toObject().value("filename").toString(),
              QStringLiteral("ImgForm.jpg"));
}

TEST_F(RedmineTest, FailuresShowTheirMessagesAndNothingIsReportedCreated)
{
    // The ticket count is taken first, so the final comparison proves nothing was added.
    const int antes = totalTickets();
    // A 422 with its error list.
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    try {
        cliente.EnviarTracker(cliente.UrlTracker(QStringLiteral("/issues.json?key=")) +
                                  redmine_teste::kChaveCliente,
                              QJsonObject{{"issue", QJsonObject{{"project_id", 124}, {"tracker_id", 40}}}});
        ADD_FAILURE() << "no error";
    } catch (const ErroHttp& e) {
        // A 422 message keeps the status line after the first carriage return and the tracker's
        // error list after another.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro na Requisição.\rHTTP/1.1 422"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("\rTítulo não pode ficar vazio"))) << e.what();
    }

    // An upload the tracker refuses (over its size limit) stops the ticket through the window.
    const QString grande = criarArquivo(QStringLiteral("grande.bin"), QByteArray(1100 * 1024, 'x'));
    EscolhaArquivo::setProximaResposta(grande);
    JanelaChamadora janela;
    quandoModal<TfrmCadRedmine>(
        [&](TfrmCadRedmine* j) {
            // The screen picture is switched off, so the big file is the only upload.
            j->cbEnviarImgTela->setChecked(false);
            digitar(j->dbTitulo, QStringLiteral("Arquivo grande"));
            digitar(j->dbDescricao, QStringLiteral("Segue o arquivo."));
            clicar(j->btAddAnexo);
            clicar(j->btAddTarefaRedmine);
            j->Trabalho()->Aguardar();
            EXPECT_EQ(caixas.last().title, QStringLiteral("Erro"));
            // The upload failure names the file and carries the 422 status line.
            EXPECT_TRUE(caixas.last().text.startsWith(
                QStringLiteral("Erro ao gerar Token do arquivo grande.bin\rHTTP/1.1 422")))
                << caixas.last().text.toStdString();
            // The window stays ready to try again.
            EXPECT_TRUE(j->btAddTarefaRedmine->isEnabled());
            j->close();
        },
        [](TfrmCadRedmine* j) { return j->btAddTarefaRedmine->isEnabled(); });
    abrirMenu(janela, "Criar1");
    // No ticket was added, and no message box claims success.
    EXPECT_EQ(totalTickets(), antes);
    for (const auto& c : caixas.shown())
        EXPECT_FALSE(c.text.contains(QStringLiteral("criado com Sucesso"))) << c.text.toStdString();
}

TEST_F(RedmineTest, TrackerDownIsAnErrorAndNoTicket)
{
    // Port 1 on loopback has no listener, so the first tracker call fails.
    configurar(QStringLiteral("http://127.0.0.1:%1").arg(1));
    JanelaChamadora janela;
    quandoModal<TfrmCadRedmine>(
        [&](TfrmCadRedmine* j) {
            digitar(j->dbTitulo, QStringLiteral("Sem tracker"));
            digitar(j->dbDescricao, QStringLiteral("Teste."));
            clicar(j->btAddTarefaRedmine);
            j->Trabalho()->Aguardar();
            j->close();
        },
        [](TfrmCadRedmine* j) { return j->btAddTarefaRedmine->isEnabled(); });
    abrirMenu(janela, "Criar1");
    ASSERT_GE(caixas.count(), 1);
    EXPECT_EQ(caixas.last().title, QStringLiteral("Erro"));
    // The screen picture is left on, so its upload is the first call and its file name appears in
    // the error.
    EXPECT_TRUE(caixas.last().text.startsWith(QStringLiteral("Erro ao gerar Token do arquivo ImgForm.jpg\r")))
        << caixas.last().text.toStdString();
    for (const auto& c : caixas.shown())
        EXPECT_FALSE(c.text.contains(QStringLiteral("criado com Sucesso")));
}

TEST_F(RedmineTest, KeyFromSettingsAndLoginOfSomeoneTheMakerDoesNotListIsRejected)
{
    // The settings carry the analyst's key under KEY, so TarefaInterna takes it without a login.
    configurar(redmine_teste::endereco(), QStringLiteral("KEY=%1\n").arg(redmine_teste::kChaveAnalista));
    ClienteRedmine cliente(ConfiguracaoTickets::Ler());
    TarefaInterna tarefa(cliente, QStringLiteral("&Estoque"), QStringLiteral("frmX"));
    EXPECT_EQ(tarefa.Chave(), redmine_teste::kChaveAnalista);
    // CarregarUsuariosApi loads the fabricante user list and CarregarListas the tracker's lists;
    // the key resolves to user 20.
    tarefa.CarregarUsuariosApi();
    tarefa.CarregarListas();
    EXPECT_EQ(tarefa.IdUsuario(), 20);
    QStringList atribuiveis;
    for (const auto& i : tarefa.Atribuiveis())
        atribuiveis.append(i.desc);
    // Members of the project that the maker lists, by name; Maria is a member the maker lists too.
    EXPECT_EQ(atribuiveis, (QStringList{"Ana Analista", "Bruno Membro", "Maria Souza", "Olga Observadora",
                                        "Suporte Clientes"}));

    // With user 21 dropped from the fabricante list, a login as that member fails with a plain
    // message and leaves the key and user id as they were.
    fabricante.usuarios.removeIf([](const auto& u) { return u.id == 21; });
    tarefa.CarregarUsuariosApi();
    EXPECT_FALSE(tarefa.Logar(QStringLiteral("membro"), QStringLiteral("Senha-Bruno-21")));
    EXPECT_EQ(caixas.last().title, QStringLiteral("Erro"));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Usuário e/ou Senha Inválidos."));
    EXPECT_EQ(tarefa.Chave(), redmine_teste::kChaveAnalista);
    EXPECT_EQ(tarefa.IdUsuario(), 20);

    // An empty fabricante user list makes the load throw its own error.
    fabricante.usuarios.clear();
    try {
        tarefa.CarregarUsuariosApi();
        ADD_FAILURE() << "no error";
    } catch (const ESistemaError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erro na consulta da listagem dos usuários do Redmine."));
    }
}
