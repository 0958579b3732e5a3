#include "EnviarEmailFixture.h"
#include "controls/ProgressoTrabalho.h"
#include "controls/TProgresso.h"
#include "db/Query.h"
#include <QProgressBar>
#include "mail/EnviadorSmtp.h"
#include "mail/ErroSmtp.h"
#include "mail/EnvioEmail.h"
#include "support/TrabalhadoresVivos.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>

namespace {

// The SMTP sender's answer limit for one test, restored whatever the test's end.
class LimiteResposta
{
public:
    explicit LimiteResposta(int ms) : m_antes(EnviadorSmtp::TempoRespostaMs) { EnviadorSmtp::TempoRespostaMs = ms; }
    ~LimiteResposta() { EnviadorSmtp::TempoRespostaMs = m_antes; }
    LimiteResposta(const LimiteResposta&) = delete;
    LimiteResposta& operator=(const LimiteResposta&) = delete;

private:
    int m_antes;
};

class EnvioEmailSegundoPlanoTest : public EnviarEmailFixture
{
protected:
    // Three recipients on a server that answers each one late; returns once the first is
    // being sent.
    TfrmEnviarEmailPadrao& comecarEnvioLento()
    {
        Servidor::Opcoes opcoes;
        opcoes.esperaDestinatarioS = 120;
        iniciarServidor(opcoes);
        TfrmEnviarEmailPadrao& j = abrir();
        digitar({QStringLiteral("ana@cliente.example"), QStringLiteral("bruno@cliente.example"),
                 QStringLiteral("carla@cliente.example")});
        j.edAssunto->setText(QStringLiteral("Pedido"));
        QTest::mouseClick(j.btEnviarEmail, Qt::LeftButton);
        QTest::mouseClick(j.pfEnviarEmail()->btnEnviar, Qt::LeftButton);
        EXPECT_TRUE(ate([&] { return log().contains(QStringLiteral("   Enviando email para ana@cliente.example")); }))
            << log().join(QLatin1Char('\n')).toStdString();
        return j;
    }

    // Two recipients and a subject, on a server that keeps the first message at its end and
    // then says nothing for the given seconds.
    TfrmEnviarEmailPadrao& prepararEnvioCalado(int caladoS)
    {
        Servidor::Opcoes opcoes;
        opcoes.esperaAposDadosS = caladoS;
        iniciarServidor(opcoes);
        TfrmEnviarEmailPadrao& j = abrir();
        digitar({QStringLiteral("ana@cliente.example"), QStringLiteral("bruno@cliente.example")});
        j.edAssunto->setText(QStringLiteral("Pedido"));
        return j;
    }

    // The same, silent for two minutes, and the send started.
    TfrmEnviarEmailPadrao& comecarEnvioCalado()
    {
        TfrmEnviarEmailPadrao& j = prepararEnvioCalado(120);
        QTest::mouseClick(j.btEnviarEmail, Qt::LeftButton);
        QTest::mouseClick(j.pfEnviarEmail()->btnEnviar, Qt::LeftButton);
        return j;
    }
};

TEST_F(EnvioEmailSegundoPlanoTest, ASlowServerShowsTheProgressAndCancelarStopsWithNothingSent)
{
    TfrmEnviarEmailPadrao& j = comecarEnvioLento();
    PainelEnvioEmail* p = j.pfEnviarEmail();

    // The window's own loop keeps running: a timer of this thread fires while the server waits.
    bool disparou = false;
    QTimer::singleShot(0, [&] { disparou = true; });
    EXPECT_TRUE(ate([&] { return disparou; }));
    ASSERT_NE(j.Progresso()->Exibicao(), nullptr);
    QLabel* rotulo = j.Progresso()->Exibicao()->Rotulo();
    ASSERT_NE(rotulo, nullptr);
    EXPECT_TRUE(ate([&] { return rotulo->text().startsWith(QStringLiteral("Enviando email para ana@cliente.example (1 de 3)")); }))
        << rotulo->text().toStdString();
    EXPECT_FALSE(p->pnBotoes->isVisible()) << "the sheet covers the panel";
    EXPECT_FALSE(p->btnEnviar->isEnabled()) << "a second press would send twice";
    // It repaints: the sheet draws over the panel with the text.
    EXPECT_FALSE(p->grab().isNull());

    TWQButton* cancelar = j.Progresso()->btCancelar();
    ASSERT_NE(cancelar, nullptr);
    EXPECT_EQ(cancelar->text(), QStringLiteral("Cancelar"));
    QTest::mouseClick(cancelar, Qt::LeftButton);
    aguardarEnvio();

    EXPECT_TRUE(servidor->mensagens().isEmpty()) << "a cancelled message must not arrive";
    EXPECT_TRUE(log().contains(QStringLiteral(
        "Envio cancelado pelo usuário. Não enviados: ana@cliente.example, bruno@cliente.example, carla@cliente.example")))
        << log().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log().filter(QStringLiteral("Email enviado com sucesso")).isEmpty());
    ASSERT_GT(caixas.count(), 0);
    EXPECT_EQ(caixas.last().text,
              QStringLiteral("Envio cancelado: 0 email(s) enviado(s), 0 com falha, 3 não enviado(s)."));
    caixas.clear();
    EXPECT_EQ(j.Progresso()->Exibicao(), nullptr);
    EXPECT_TRUE(p->pnBotoes->isVisible());
    EXPECT_TRUE(p->btFechar->isVisible());
    EXPECT_TRUE(p->btnEnviar->isEnabled());
    EXPECT_EQ(p->btnEnviar->text(), QStringLiteral("Enviar Emails"));
}

TEST_F(EnvioEmailSegundoPlanoTest, ClosingTheWindowMidSendCancelsItAndLeavesNoThread)
{
    comecarEnvioLento();
    EXPECT_TRUE(trabalhadoresVivosChegamA(1));
    janela.reset();
    EXPECT_TRUE(trabalhadoresVivosChegamA(0));
    EXPECT_TRUE(servidor->mensagens().isEmpty());
    EXPECT_TRUE(caixas.shown().isEmpty()) << "a closed window tells nothing";
}

// Closed while the server holds the message and has not answered: the window first says the
// message may have been sent, then closes; it does not wait for the server's silence to end.
TEST_F(EnvioEmailSegundoPlanoTest, ClosingTheWindowAfterTheMessagesEndTellsItMayHaveBeenSentFirst)
{
    const LimiteResposta limite(300000);
    TfrmEnviarEmailPadrao& j = comecarEnvioCalado();
    ASSERT_TRUE(ate([&] { return servidor->mensagens().size() == 1; }));

    EXPECT_FALSE(j.close()) << "the close waits for the send";
    EXPECT_TRUE(j.isVisible());
    ASSERT_TRUE(ate([&] { return !j.isVisible(); }));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text,
              QStringLiteral("Envio cancelado: 0 email(s) enviado(s), 1 pode(m) ter sido enviado(s) "
                             "(ana@cliente.example), 0 com falha, 1 não enviado(s)."));
    caixas.clear();
    EXPECT_EQ(servidor->mensagens().size(), 1);
}

TEST_F(EnvioEmailSegundoPlanoTest, AMissingSharedAccountPasswordIsAnErrorNamingTheKey)
{
    iniciarServidor();
    secaoEmail(QStringLiteral("ContaCompartilhada=%1\n").arg(kUsuario));
    TfrmEnviarEmailPadrao& j = abrir();
    digitar({QStringLiteral("ana@cliente.example")});
    j.edAssunto->setText(QStringLiteral("Pedido"));
    enviar();
    EXPECT_TRUE(servidor->mensagens().isEmpty());
    ASSERT_GT(caixas.count(), 0);
    EXPECT_EQ(caixas.last().kind, MessageBoxes::Kind::Error);
    EXPECT_TRUE(caixas.last().text.startsWith(
        QStringLiteral("A chave SenhaContaCompartilhada da seção [Email] do Parametros.ini não foi informada")))
        << caixas.last().text.toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Nenhum email foi enviado.")));
    caixas.clear();
}

TEST_F(EnvioEmailSegundoPlanoTest, ErrosEmailThatCannotBeWrittenIsToldAfterTheMessagesHandedOver)
{
    // A folder in the file's place: the list of failures cannot be written.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("ErrosEmail.txt")));
    TfrmEnviarEmailPadrao& j = abrir();
    digitar({QStringLiteral("ana@cliente.example"), QStringLiteral("semarroba")});
    j.edAssunto->setText(QStringLiteral("Pedido"));
    QTest::mouseClick(j.btEnviarEmail, Qt::LeftButton);
    QTest::mouseClick(j.pfEnviarEmail()->rbOutlook, Qt::LeftButton);
    QTest::mouseClick(j.pfEnviarEmail()->btnEnviar, Qt::LeftButton);
    aguardarEnvio();

    ASSERT_EQ(programaEmail.messages().size(), 1);
    EXPECT_FALSE(log().contains(QStringLiteral("Nenhum email foi enviado.")));
    ASSERT_EQ(caixas.count(), 2);
    EXPECT_EQ(caixas.shown()[0].text,
              QStringLiteral("1 email(s) entregue(s) ao programa de email do computador, que faz o envio."));
    EXPECT_EQ(caixas.shown()[1].kind, MessageBoxes::Kind::Error);
    EXPECT_TRUE(caixas.shown()[1].text.startsWith(
        QStringLiteral("1 email(s) não foram entregues ao programa de email (semarroba).\nNão foi possível gravar ")))
        << caixas.shown()[1].text.toStdString();
    caixas.clear();
}

// The server stores the message at its final "." and answers late. "Cancelar" in that wait
// cannot know whether it is kept: the message is listed as possibly sent, and the next press
// of "Enviar Emails" sends it again only when the user says so.
TEST_F(EnvioEmailSegundoPlanoTest, AMessageCutAfterItsEndIsPossiblySentAndGoesAgainOnlyWhenAsked)
{
    // The answer's limit is longer than the server's silence: only "Cancelar" itself can end
    // the wait before the server confirms the message.
    const LimiteResposta limite(300000);
    TfrmEnviarEmailPadrao& j = comecarEnvioCalado();
    ASSERT_TRUE(ate([&] { return servidor->mensagens().size() == 1; }));
    QTest::mouseClick(j.Progresso()->btCancelar(), Qt::LeftButton);
    aguardarEnvio();

    EXPECT_TRUE(log().contains(QStringLiteral("   Email para ana@cliente.example pode ter sido enviado: a mensagem saiu "
                                              "inteira e o envio foi cancelado antes da resposta do servidor.")))
        << log().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log().filter(QStringLiteral("Falha no envio para ana")).isEmpty());
    ASSERT_GT(caixas.count(), 0);
    EXPECT_EQ(caixas.last().text,
              QStringLiteral("Envio cancelado: 0 email(s) enviado(s), 1 pode(m) ter sido enviado(s) "
                             "(ana@cliente.example), 0 com falha, 1 não enviado(s)."));
    caixas.clear();

    // The next send asks first; told no, it leaves that address out.
    caixas.enqueueAnswer(false);
    QTest::mouseClick(j.pfEnviarEmail()->btnEnviar, Qt::LeftButton);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().kind, MessageBoxes::Kind::Question);
    EXPECT_TRUE(caixas.last().text.startsWith(QStringLiteral("O email para ana@cliente.example pode ter sido enviado")))
        << caixas.last().text.toStdString();
    ASSERT_TRUE(ate([&] { return servidor->mensagens().size() == 2; }));
    QTest::mouseClick(j.Progresso()->btCancelar(), Qt::LeftButton);
    aguardarEnvio();
    QStringList destinos;
    for (const QJsonObject& m : servidor->mensagens())
        destinos.append(m[QStringLiteral("rcpt_tos")].toArray().at(0).toString());
    EXPECT_EQ(destinos, (QStringList{"ana@cliente.example", "bruno@cliente.example"}));
    EXPECT_TRUE(log().contains(QStringLiteral("   Não reenviado (pode ter sido enviado antes): ana@cliente.example")));
    caixas.clear();
}

// A server that goes silent after the message's end holds a recipient only for the answer's
// limit; that message may have been sent and the rest are listed as not sent.
TEST_F(EnvioEmailSegundoPlanoTest, AServerSilentAfterTheMessageEndsTheSendAfterTheAnswersLimit)
{
    const LimiteResposta limite(1000);
    prepararEnvioCalado(600);
    enviar();

    EXPECT_EQ(servidor->mensagens().size(), 1);
    EXPECT_EQ(log().filter(QStringLiteral("   Email para ana@cliente.example pode ter sido enviado: a mensagem saiu "
                                          "inteira e o servidor não confirmou"))
                  .size(),
              1)
        << log().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Envio interrompido. Não enviados: bruno@cliente.example")));
    ASSERT_GT(caixas.count(), 0);
    EXPECT_EQ(caixas.last().kind, MessageBoxes::Kind::Error);
    EXPECT_TRUE(caixas.last().text.startsWith(
        QStringLiteral("O servidor não confirmou o email para ana@cliente.example, que pode ter sido enviado")))
        << caixas.last().text.toStdString();
    caixas.clear();
}

// A CertificadoCA file that is not a certificate is named as such, not blamed on the
// server's certificate.
TEST_F(EnvioEmailSegundoPlanoTest, ACertificateFileThatCannotBeReadIsNamedAsTheFault)
{
    Servidor::Opcoes opcoes;
    opcoes.modo = Servidor::Modo::TlsImplicito;
    iniciarServidor(opcoes);
    const QString falso = criarArquivo(QStringLiteral("ca.pem"), "nada de certificado aqui");
    ConfiguracaoSmtp cfg;
    cfg.Host = QStringLiteral("127.0.0.1");
    cfg.Porta = servidor->porta();
    cfg.Ssl = true;
    cfg.CertificadoCA = falso;
    EnviadorSmtp enviador(cfg);
    try {
        enviador.Enviar(QStringLiteral("loja@fabrica.example"), QStringLiteral("ana@cliente.example"), "Subject: x\r\n\r\nx\r\n");
        ADD_FAILURE() << "sent";
    } catch (const ErroSmtp& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("não pôde ser lido como certificado: ") + falso))
            << e.message().toStdString();
    }
    EXPECT_TRUE(servidor->mensagens().isEmpty());
}

struct CasoEndereco
{
    const char* nome;
    bool smtpUtf8;
    QString digitado;
    QString envelope; // what the server received; empty: refused
};

class EnderecoForaAsciiTest : public EnviarEmailFixture, public ::testing::WithParamInterface<CasoEndereco>
{
};

// Letters outside ASCII go as the server allows, or the refusal names the address; never "?".
TEST_P(EnderecoForaAsciiTest, GoesOutAsTheServerAllowsOrIsRefusedNamingTheAddress)
{
    const CasoEndereco& c = GetParam();
    Servidor::Opcoes opcoes;
    opcoes.smtpUtf8 = c.smtpUtf8;
    iniciarServidor(opcoes);
    TfrmEnviarEmailPadrao& j = abrir();
    digitar({c.digitado});
    j.edAssunto->setText(QStringLiteral("Pedido"));
    enviar();
    const QList<QJsonObject> recebidas = servidor->mensagens();
    if (c.envelope.isEmpty()) {
        EXPECT_TRUE(recebidas.isEmpty());
        const QString erro = log().filter(QStringLiteral("   ERRO: ")).join(QLatin1Char('\n'));
        EXPECT_TRUE(erro.contains(c.digitado) && erro.contains(QStringLiteral("SMTPUTF8"))) << erro.toStdString();
        caixas.clear();
        return;
    }
    ASSERT_EQ(recebidas.size(), 1) << log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(recebidas[0][QStringLiteral("rcpt_tos")].toArray().at(0).toString(), c.envelope);
    const QString para = recebidas[0][QStringLiteral("headers")].toObject()[QStringLiteral("To")].toString();
    EXPECT_EQ(para, c.envelope);
    EXPECT_FALSE(para.contains(QLatin1Char('?')));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EnderecoForaAsciiTest,
    ::testing::Values(
        CasoEndereco{"DominioAcentuado", false, QStringLiteral("ana@calçados.example"),
                     QStringLiteral("ana@xn--calados-wxa.example")},
        CasoEndereco{"NomeAcentuadoComSmtpUtf8", true, QStringLiteral("joão@cliente.example"),
                     QStringLiteral("joão@cliente.example")},
        CasoEndereco{"NomeAcentuadoSemSmtpUtf8", false, QStringLiteral("joão@cliente.example"), QString()}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
