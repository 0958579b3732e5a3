/*
 * Tests the ticket requester and attachment rules against a fake HTTP host held by the fixture,
 * and inspects the requests that host records. Each test starts from SetUp(), which builds the
 * client and a CadastroTicket and loads the requester, so the expected name and e-mail are the
 * fixture's stored ones. Window tests wait on the window's worker before checking results.
 * Message-box answers are queued before the click that asks.
 */
#include "TicketsFixture.h"

#include "db/Connection.h"
#include "db/Query.h"
#include "framework/TdmIbAcesso.h"
#include "tickets/CadastroTicket.h"
#include "tickets/ClienteRedmine.h"
#include "tickets/ConfiguracaoTickets.h"
#include "tickets/RotinasTicket.h"
#include "tickets/TfrmCadRedmine.h"
#include "platform/TrabalhoSegundoPlano.h"
#include "tickets/TfrmDadosSolicitante.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

// The requester and attachment rules, with the maker's hosts only (no tracker needed).
class CadastroTicketTest : public TicketsFixture
{
protected:
    void SetUp() override
    {
        TicketsFixture::SetUp();
        cliente = std::make_unique<ClienteRedmine>(ConfiguracaoTickets::Ler());
        dm = std::make_unique<TdmIbAcesso>();
        // cadastro is declared after cliente and dm, so it is destroyed before the two objects it
        // was built from.
        cadastro =
            std::make_unique<CadastroTicket>(*cliente, *dm, QStringLiteral("0042"), QStringLiteral("MARIA"),
                                             QStringLiteral("&Estoque"), QStringLiteral("frmX"));
        cadastro->CarregarSolicitante();
    }
    int codigosPedidos() const
    {
        int n = 0;
        // Counts by route alone, ignoring the query, so every code request counts whatever its
        // parameters.
        for (const auto& r : fabricante.servidor.requisicoes())
            if (r.rota() == "/mail/index.php/email/solicitar/codigo") ++n;
        return n;
    }
    std::unique_ptr<ClienteRedmine> cliente;
    std::unique_ptr<TdmIbAcesso> dm;
    std::unique_ptr<CadastroTicket> cadastro;
};

TEST_F(CadastroTicketTest, RequesterIsReadWithTheTrackerUserOfTheEmail)
{
    const auto& s = cadastro->DadosSolicitante();
    EXPECT_EQ(s.nomeCompleto, QStringLiteral("Maria Antônia Gonçalves"));
    EXPECT_EQ(s.email, QStringLiteral("maria.goncalves@exemplo.com.br"));
    EXPECT_TRUE(s.emailValidado);
    EXPECT_EQ(s.idTracker, 22);
    // Two users for one e-mail is no match.
    fabricante.usuarios.append({30, QStringLiteral("Outra"), QStringLiteral("Maria"), s.email});
    EXPECT_EQ(cadastro->BuscarUsuarioTracker(s.email), 0);
    EXPECT_EQ(cadastro->BuscarUsuarioTracker(QString()), 0);
}

TEST_F(CadastroTicketTest, OnlyANewNameIsStoredWithoutAskingForACode)
{
    // Only an e-mail other than the validated one needs a code.
    EXPECT_FALSE(cadastro->PrecisaValidar(QStringLiteral("maria.goncalves@exemplo.com.br")));
    EXPECT_TRUE(cadastro->PrecisaValidar(QStringLiteral("outra@exemplo.com.br")));

    TfrmDadosSolicitante painel(nullptr, *cadastro);
    painel.show();
    // The panel splits the stored full name at its first space: Maria / Antônia Gonçalves.
    EXPECT_EQ(painel.edNomeSolicitante->text(), QStringLiteral("Maria"));
    EXPECT_EQ(painel.edSobrenomeSolicitante->text(), QStringLiteral("Antônia Gonçalves"));
    painel.edSobrenomeSolicitante->setText(QStringLiteral("A. Gonçalves"));
    QTest::mouseClick(painel.btGravarDadosSolicitante, Qt::LeftButton);
    // Saving runs on the panel's worker, and waiting for it makes the request count and the stored
    // name final before they are checked.
    painel.Trabalho()->Aguardar();
    EXPECT_EQ(codigosPedidos(), 0);
    EXPECT_EQ(painel.result(), QDialog::Accepted);
    // The new surname is joined back to the first name: Maria + A. Gonçalves.
    EXPECT_EQ(cadastro->DadosSolicitante().nomeCompleto, QStringLiteral("Maria A. Gonçalves"));
    // The tracker user exists already: none is created.
    EXPECT_TRUE(fabricante.usuariosCriados.isEmpty());
}

TEST_F(CadastroTicketTest, RequesterChecksComeInOrder)
{
    // Each call fails on the first blank field, in the order name, surname, e-mail; a single space
    // counts as blank.
    EXPECT_EQ(CadastroTicket::VerificarSolicitante(" ", "", ""),
              QStringLiteral("Informe o Nome do Solicitante."));
    EXPECT_EQ(CadastroTicket::VerificarSolicitante("A", " ", ""),
              QStringLiteral("Informe o Sobrenome do Solicitante."));
    EXPECT_EQ(CadastroTicket::VerificarSolicitante("A", "B", " "),
              QStringLiteral("Informe o Email do Solicitante."));
    EXPECT_TRUE(CadastroTicket::VerificarSolicitante("A", "B", "c@d").isEmpty());
}

TEST_F(CadastroTicketTest, RefusedCodeRequestShowsTheServiceMessageAndStoresNothing)
{
    // With 999999 the only accepted code, 123 is refused with the service's own message.
    fabricante.codigoValido = QStringLiteral("999999");
    const auto r = cadastro->ValidarCodigo(QStringLiteral("x@y.com"), QStringLiteral("123"));
    EXPECT_FALSE(r.sucesso);
    EXPECT_EQ(r.mensagem, QStringLiteral("Código de validação inválido."));
    const auto pedido = cadastro->SolicitarCodigo(QStringLiteral("x@y.com"), QStringLiteral("Xis Ipsilon"));
    EXPECT_TRUE(pedido.sucesso);
    // The code request is the last one recorded, and its token is the daily token for the e-mail
    // on today's date.
    const auto req = fabricante.servidor.requisicoes().last();
    EXPECT_EQ(req.parametro(QStringLiteral("nome")), QStringLiteral("Xis Ipsilon"));
    EXPECT_EQ(req.parametro(QStringLiteral("token")),
              RotinasTicket::TokenDiario(QStringLiteral("x@y.com"), QStringLiteral("abcdef"),
                                         QDate::currentDate()));
    // Neither call marks the e-mail validated.
    EXPECT_FALSE(cadastro->DadosSolicitante().emailValidado);
}

TEST_F(CadastroTicketTest, AttachmentsKeepOnePathOnceAndAskBeforeRemoving)
{
    TfrmCadRedmine janela(nullptr, QStringLiteral("0042"), QStringLiteral("MARIA"),
                          QStringLiteral("TfrmPrincipal"), QStringLiteral("&Estoque"));
    janela.FormShow();
    janela.Trabalho()->Aguardar(); // the requester's lookup runs on the window's worker
    ASSERT_TRUE(janela.btAddAnexo->isEnabled());
    const QString arquivo = criarArquivo(QStringLiteral("nota fiscal.pdf"), "x");
    // One queued answer per click, so the same file is chosen twice and kept once.
    EscolhaArquivo::setProximaResposta(arquivo);
    EscolhaArquivo::setProximaResposta(arquivo);
    QTest::mouseClick(janela.btAddAnexo, Qt::LeftButton);
    QTest::mouseClick(janela.btAddAnexo, Qt::LeftButton);
    ASSERT_EQ(janela.dbgAnexo->rowCount(), 1);
    // The listed name drops the space: nota fiscal.pdf becomes notafiscal.pdf.
    EXPECT_EQ(janela.dbgAnexo->item(0, 1)->text(), QStringLiteral("notafiscal.pdf"));
    // Refusing the confirmation keeps the row; the next click, answered yes, removes it.
    caixas.enqueueAnswer(false);
    QTest::mouseClick(janela.btExcluirAnexo, Qt::LeftButton);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Confirma a Exclusão do Arquivo selecionado?"));
    EXPECT_EQ(caixas.last().options, MessageBoxes::DefaultNo);
    EXPECT_EQ(janela.dbgAnexo->rowCount(), 1);
    caixas.enqueueAnswer(true);
    QTest::mouseClick(janela.btExcluirAnexo, Qt::LeftButton);
    EXPECT_EQ(janela.dbgAnexo->rowCount(), 0);
    // The send checks stop before any request.
    QTest::mouseClick(janela.btAddTarefaRedmine, Qt::LeftButton);
    // With no title entered, the first check's message is the one about the title.
    EXPECT_EQ(caixas.last().text, QStringLiteral("Informe o Título da Tarefa"));
}
