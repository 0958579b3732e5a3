/*
 * Drives the e-mail window through its own widgets, end to end. EnviarEmailFixture provides a
 * local SMTP test server that reports each accepted message as JSON, plus helpers to type
 * recipients, press toolbar buttons, send and read the log. It also records every message box in
 * caixas. DialogosEmail hooks replace the file, colour, link and lookup dialogs, so no real dialog
 * waits for input. The tests cover the MIME layout of a full message, both TLS modes, failures
 * before and during sending and the log lines they leave, the order of the form checks, filling
 * the list from lookups and tables, the desktop mail program route, the TOleOutLook field checks,
 * editor formatting, the report route and where the window opens.
 */
#include "EnviarEmailFixture.h"
#include <QScreen>
#include "core/ESistemaError.h"
#include "db/ClientDataSet.h"
#include "mail/CampoTextoEmail.h"
#include "mail/TOleOutLook.h"

#include "mail/ImagensEmail.h"

#include "mail/ListaDestinatarios.h"
#include "lookup/TfrmFind.h"
#include "lookup/TfrmPesquisaNegocio.h"
#include "lookup/TfrmPesquisaPadrao.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>

namespace {

// An empty subclass, so the fixture's tests get their own suite name.
class EnviarEmailTest : public EnviarEmailFixture
{
};

// A client, a refused address between two good ones, two pictures in the body and a file with a
// long accented name: each good recipient gets the whole message, the refused one is logged.
TEST_F(EnviarEmailTest, EachRecipientGetsTheWholeMessageAndARefusedOneIsLoggedBetween)
{
    Servidor::Opcoes opcoes;
    // The server answers this recipient with a refusal, so it lands between two accepted ones in
    // send order.
    opcoes.recusar = {QStringLiteral("bruno@recusado.example")};
    Servidor& s = iniciarServidor(opcoes);
    TfrmEnviarEmailPadrao& j = abrir();
    // Typed in mixed case; the list lower-cases them, and the checks below use the lower-case
    // forms.
    digitar({QStringLiteral("Carla@Cliente.example"), QStringLiteral("bruno@recusado.example"),
             QStringLiteral("ana@cliente.example")});

    // Page 1 holds the subject and the HTML editor.
    j.pcPaginas->setCurrentIndex(1);
    const QString assunto = QStringLiteral("Relatório de produção — março");
    teclar(j.edAssunto, assunto);
    CampoTextoEmail* campo = j.Editor()->Campo();
    campo->setFocus();
    teclar(campo, QStringLiteral("Segue o relatório"));
    QTest::keyClick(campo, Qt::Key_Return);
    const QString vermelha = criarImagem(QStringLiteral("logo vermelho.png"), Qt::red);
    const QString azul = criarImagem(QStringLiteral("azul.png"), Qt::blue);
    for (const QString& img : {vermelha, azul}) {
        // Each round captures a different file, so the two clicks insert two distinct pictures in
        // that order.
        DialogosEmail::EscolherImagem = [img](QWidget*) { return img; };
        clicarFerramenta(QStringLiteral("Inserir Imagem"));
    }
    // The attachment holds NUL bytes, a 0xff byte and a line made of a single dot, the SMTP
    // end-of-data mark, so only correct encoding lets it arrive byte for byte.
    const QByteArray pdf = "%PDF-1.4\n" + QByteArray(5000, '\0') + QByteArray("\x01\xff\r\n.\r\n", 7);
    // A long accented name, so the Content-Disposition filename has to be split into RFC 2231
    // sections.
    const QString nomeAnexo = QStringLiteral("Relatório de Produção março 2026 — versão final do mês.pdf");
    const QString anexo = criarArquivo(nomeAnexo, pdf);
    DialogosEmail::EscolherAnexo = [anexo](QWidget*) { return anexo; };
    QTest::mouseClick(j.btProcurarArquivo, Qt::LeftButton);
    EXPECT_EQ(j.feArquivo->text(), anexo);

    enviar();

    const QList<QJsonObject> recebidas = s.mensagens();
    // Two messages: bruno was refused, and each accepted recipient gets a copy of their own.
    ASSERT_EQ(recebidas.size(), 2);
    // The accepted recipients in send order, which is alphabetical, as the log lines below
    // confirm.
    const QStringList destinos{QStringLiteral("ana@cliente.example"),
                               QStringLiteral("carla@cliente.example")};
    QSet<QString> ids;
    for (int i = 0; i < 2; ++i) {
        const QJsonObject& m = recebidas[i];
        SCOPED_TRACE(destinos[i].toStdString());
        // Exactly one RCPT per message, so no recipient sees the others.
        EXPECT_EQ(m[QStringLiteral("rcpt_tos")].toArray(), QJsonArray{destinos[i]});
        EXPECT_EQ(m[QStringLiteral("mail_from")].toString(), kRemetente);
        EXPECT_EQ(m[QStringLiteral("login")].toString(), kUsuario);
        const QJsonObject h = m[QStringLiteral("headers")].toObject();
        EXPECT_EQ(h[QStringLiteral("Subject")].toString(), assunto);
        // The To header names only this copy's recipient.
        EXPECT_EQ(h[QStringLiteral("To")].toString(), destinos[i]);
        EXPECT_EQ(h[QStringLiteral("From")].toString(),
                  kNomeRemetente + QStringLiteral(" <") + kRemetente + QLatin1Char('>'));
        EXPECT_EQ(h[QStringLiteral("Reply-To")].toString(), h[QStringLiteral("From")].toString());
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d "
                                              "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} "
                                              "\\d\\d:\\d\\d:\\d\\d [+-]\\d{4}$"))
                .match(h[QStringLiteral("Date")].toString())
                .hasMatch())
            << h[QStringLiteral("Date")].toString().toStdString();
        // The id is collected so that the set size after the loop proves each copy got its own
        // Message-ID.
        const QString id = h[QStringLiteral("Message-ID")].toString();
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^<[0-9a-f-]{36}@calcados\\.example>$")).match(id).hasMatch())
            << id.toStdString();
        ids.insert(id);
        EXPECT_EQ(h[QStringLiteral("MIME-Version")].toString(), QStringLiteral("1.0"));

        // The content types in the order tiposDasPartes walks them: the mixed wrapper with the
        // PDF, the related group with the two pictures, and the alternative pair of plain text and
        // HTML.
        EXPECT_EQ(tiposDasPartes(m),
                  (QStringList{QStringLiteral("multipart/mixed"), QStringLiteral("application/pdf"),
                               QStringLiteral("multipart/related"), QStringLiteral("image/png"),
                               QStringLiteral("image/png"), QStringLiteral("multipart/alternative"),
                               QStringLiteral("text/plain"), QStringLiteral("text/html")}));
        const QJsonObject arquivo = parte(m, QStringLiteral("application/pdf"));
        EXPECT_EQ(arquivo[QStringLiteral("disposition")].toString(), QStringLiteral("attachment"));
        EXPECT_EQ(arquivo[QStringLiteral("filename")].toString(), nomeAnexo);
        // RFC 2231 in sections for readers that know it, an encoded word for those that do not.
        const QJsonObject cru = arquivo[QStringLiteral("raw_headers")].toObject();
        EXPECT_TRUE(
            cru[QStringLiteral("Content-Type")].toString().contains(QStringLiteral("name=\"=?UTF-8?B?")))
            << cru[QStringLiteral("Content-Type")].toString().toStdString();
        EXPECT_TRUE(cru[QStringLiteral("Content-Disposition")].toString().contains(
            QStringLiteral("filename*0*=UTF-8''Relat%C3%B3rio")))
            << cru[QStringLiteral("Content-Disposition")].toString().toStdString();
        // Decoded attachment bytes must match the source exactly, including the NULs and the dot
        // line.
        EXPECT_EQ(bytes(arquivo), pdf);

        const QString html = parte(m, QStringLiteral("text/html"))[QStringLiteral("text")].toString();
        EXPECT_TRUE(html.contains(QStringLiteral("Segue o relatório")));
        // arquivos is the fixture's temporary folder; any path from it in the HTML would mean a
        // picture was not rewritten to a cid.
        EXPECT_FALSE(html.contains(arquivos.path())) << "a local path left in the body";
        for (int n = 0; n < 2; ++n) {
            const QJsonObject img = parte(m, QStringLiteral("image/png"), n);
            // The same six-digit ids that ImagensEmail hands out: the first inserted picture is
            // 000001.
            const QString cid = QStringLiteral("00000%1").arg(n + 1);
            EXPECT_EQ(img[QStringLiteral("content_id")].toString(),
                      QLatin1Char('<') + cid + QLatin1Char('>'));
            EXPECT_EQ(img[QStringLiteral("disposition")].toString(), QStringLiteral("inline"));
            EXPECT_TRUE(html.contains(QStringLiteral("cid:") + cid)) << cid.toStdString();
            QFile f(n == 0 ? vermelha : azul);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Each picture part carries the bytes of its own file, in insertion order: red first,
            // then blue.
            EXPECT_EQ(bytes(img), f.readAll());
        }
        // The first picture keeps its file name, space included, as the part's filename.
        EXPECT_EQ(parte(m, QStringLiteral("image/png"))[QStringLiteral("filename")].toString(),
                  QStringLiteral("logo vermelho.png"));
        EXPECT_TRUE(parte(m, QStringLiteral("text/plain"))[QStringLiteral("text")].toString().contains(
            QStringLiteral("Segue o relatório")));
        // The plain text part must not carry the placeholder character that stands for an inline
        // picture.
        EXPECT_FALSE(parte(m, QStringLiteral("text/plain"))[QStringLiteral("text")].toString().contains(
            QChar::ObjectReplacementCharacter));
        // The page is the root of the related group, named by its "start".
        const QString relacionado =
            parte(m, QStringLiteral("multipart/related"))[QStringLiteral("raw_content_type")].toString();
        // The alternative part's content_id includes its angle brackets, and the start parameter
        // must quote it the same way.
        const QString raiz =
            parte(m, QStringLiteral("multipart/alternative"))[QStringLiteral("content_id")].toString();
        EXPECT_TRUE(relacionado.contains(QStringLiteral("start=\"") + raiz + QLatin1Char('"')))
            << relacionado.toStdString();
    }
    // Two copies, two distinct ids.
    EXPECT_EQ(ids.size(), 2);

    const QString porta = QString::number(s.porta());
    const QStringList l = log();
    // Nine lines at least: the connect line, two per recipient plus an ERRO line for the refused
    // one, then the summary.
    ASSERT_GE(l.size(), 9) << l.join(QLatin1Char('\n')).toStdString();
    // Without TLS the log shows the plain smtp scheme, the loopback address and the server's port.
    EXPECT_EQ(l[0], QStringLiteral("Conectando ao servidor smtp://127.0.0.1:%1...").arg(porta));
    EXPECT_EQ(l[1], QStringLiteral("   Enviando email para ana@cliente.example"));
    EXPECT_EQ(l[2], QStringLiteral("   Email enviado com sucesso para ana@cliente.example"));
    EXPECT_EQ(l[3], QStringLiteral("   Enviando email para bruno@recusado.example"));
    EXPECT_EQ(l[4], QStringLiteral("   Falha no envio para bruno@recusado.example"));
    // The error line must carry the server's reply code, not a generic text.
    EXPECT_TRUE(l[5].startsWith(QStringLiteral("   ERRO: ")) && l[5].contains(QStringLiteral("550")))
        << l[5].toStdString();
    EXPECT_EQ(l[6], QStringLiteral("   Enviando email para carla@cliente.example"));
    EXPECT_EQ(l[7], QStringLiteral("   Email enviado com sucesso para carla@cliente.example"));
    // The summary counts 2 sent, 1 failed and 0 never tried.
    EXPECT_EQ(l[8], QStringLiteral("Envio concluído: 2 enviado(s), 1 com falha, 0 não enviado(s)."));
    // After the run the button is usable again and has its idle label back.
    EXPECT_TRUE(j.pfEnviarEmail()->btnEnviar->isEnabled());
    EXPECT_EQ(j.pfEnviarEmail()->btnEnviar->text(), QStringLiteral("Enviar Emails"));
    // A partial failure is reported only in the log, with no message box.
    EXPECT_EQ(caixas.count(), 0);
}

TEST_F(EnviarEmailTest, PlainMessageWithoutAttachmentOrPicturesIsOneAlternativeGroup)
{
    Servidor& s = iniciarServidor();
    TfrmEnviarEmailPadrao& j = abrir();
    digitar({QStringLiteral("ana@cliente.example")});
    j.edAssunto->setText(QStringLiteral("Aviso"));
    j.DefinirMensagem(
        QStringLiteral("<p>Bom dia, <b>Ana</b>.</p><img src=\"https://www.example.com/logo.png\">"));
    enviar();
    const QList<QJsonObject> recebidas = s.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(tiposDasPartes(recebidas[0]),
              (QStringList{QStringLiteral("multipart/alternative"), QStringLiteral("text/plain"),
                           QStringLiteral("text/html")}));
    const QString html = parte(recebidas[0], QStringLiteral("text/html"))[QStringLiteral("text")].toString();
    EXPECT_TRUE(html.contains(QStringLiteral("https://www.example.com/logo.png")));
    // The plain part drops the bold tags but keeps their text.
    EXPECT_TRUE(parte(recebidas[0], QStringLiteral("text/plain"))[QStringLiteral("text")].toString().contains(
        QStringLiteral("Bom dia, Ana.")));
}

TEST_F(EnviarEmailTest, ImplicitTlsAndStartTlsBothEncryptTheSession)
{
    // Each mode gets a fresh server and window; resetting janela at the end of the round lets the
    // next abrir start clean.
    for (const auto modo : {Servidor::Modo::TlsImplicito, Servidor::Modo::StartTls}) {
        SCOPED_TRACE(modo == Servidor::Modo::TlsImplicito ? "implicit" : "starttls");
        Servidor::Opcoes opcoes;
        opcoes.modo = modo;
        Servidor& s = iniciarServidor(opcoes);
        // Makes the test server's certificate trusted, so the handshake succeeds in both modes.
        confiarNoServidor();
        TfrmEnviarEmailPadrao& j = abrir();
        digitar({QStringLiteral("ana@cliente.example")});
        j.edAssunto->setText(QStringLiteral("Seguro"));
        enviar();
        const QList<QJsonObject> recebidas = s.mensagens();
        ASSERT_EQ(recebidas.size(), 1) << log().join(QLatin1Char('\n')).toStdString();
        // The server saw the session encrypted, and the login happened inside it.
        EXPECT_TRUE(recebidas[0][QStringLiteral("tls")].toBool());
        EXPECT_EQ(recebidas[0][QStringLiteral("login")].toString(), kUsuario);
        // Implicit TLS is logged with the smtps scheme, STARTTLS with the plain smtp scheme, since
        // it upgrades later.
        EXPECT_TRUE(log()[0].contains(modo == Servidor::Modo::TlsImplicito ? QStringLiteral("smtps://")
                                                                           : QStringLiteral("smtp://")));
        janela.reset();
    }
}

// An internal server offering STARTTLS with a certificate this machine does not trust (SSL not
// "S"): the send is refused with a message naming the setting that makes it trusted.
TEST_F(EnviarEmailTest, AnUntrustedCertificateOnStartTlsNamesTheCertificateSetting)
{
    Servidor::Opcoes opcoes;
    opcoes.modo = Servidor::Modo::StartTls;
    // confiarNoServidor is not called here, so the certificate stays untrusted.
    Servidor& s = iniciarServidor(opcoes);
    TfrmEnviarEmailPadrao& j = abrir();
    digitar({QStringLiteral("ana@cliente.example")});
    j.edAssunto->setText(QStringLiteral("Interno"));
    enviar();
    // Nothing arrives when the handshake is refused.
    EXPECT_TRUE(s.mensagens().isEmpty());
    ASSERT_GT(caixas.count(), 0);
    EXPECT_EQ(caixas.last().kind, MessageBoxes::Kind::Error);
    // The error names the configuration section and key to set, so the user knows where to fix it.
    EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("seção [Email], chave CertificadoCA")))
        << caixas.last().text.toStdString();
    caixas.clear();
}

// What goes wrong before or while sending: a clear line in the log, and only what the server
// accepted is reported as sent.
struct CasoFalha
{
    // Also picks the server mode: names starting with "Certificado" run the server with implicit
    // TLS.
    const char* nome;
    // Runs after the window is open and two recipients are typed, just before sending; it breaks
    // one thing.
    std::function<void(EnviarEmailFixture&, TfrmEnviarEmailPadrao&)> preparar;
    QStringList linhas; // expected in the log, in this order (each a part of one line)
    // How many messages the server must accept; the count of success lines in the log must match
    // it.
    int recebidas;
    // Whether the last message box must be an error.
    bool caixaErro;
};

// The using declarations re-expose fixture members as public, so preparar lambdas holding only the
// fixture can reach them through a cast.
class EnviarEmailFalhaTest : public EnviarEmailFixture, public ::testing::WithParamInterface<CasoFalha>
{
public:
    using EnviarEmailFixture::criarArquivo;
    using EnviarEmailFixture::parametro;
    using EnviarEmailFixture::servidor;
};

TEST_P(EnviarEmailFalhaTest, TheLogSaysWhatFailedAndNothingUnsentIsReportedSent)
{
    const CasoFalha& c = GetParam();
    Servidor::Opcoes opcoes;
    // Implicit TLS without confiarNoServidor gives the untrusted-certificate case.
    if (QString::fromLatin1(c.nome).startsWith(QLatin1String("Certificado")))
        opcoes.modo = Servidor::Modo::TlsImplicito;
    Servidor& s = iniciarServidor(opcoes);
    TfrmEnviarEmailPadrao& j = abrir();
    digitar({QStringLiteral("ana@cliente.example"), QStringLiteral("carla@cliente.example")});
    j.edAssunto->setText(QStringLiteral("Teste"));
    c.preparar(*this, j);
    enviar();

    const QStringList l = log();
    // Fragments are matched in order: each search starts after the previous match.
    int desde = 0;
    for (const QString& esperada : c.linhas) {
        int achada = -1;
        for (int i = desde; i < l.size() && achada < 0; ++i)
            if (l[i].contains(esperada)) achada = i;
        EXPECT_GE(achada, 0) << "missing: " << esperada.toStdString() << "\nlog:\n"
                             << l.join(QLatin1Char('\n')).toStdString();
        // A missing fragment leaves achada at -1, so desde drops back to 0 and the next fragment
        // is searched from the top.
        desde = achada + 1;
    }
    EXPECT_EQ(s.mensagens().size(), c.recebidas);
    // Counting success lines guards against a message reported sent that the server never
    // accepted.
    const int enviados = static_cast<int>(l.filter(QStringLiteral("Email enviado com sucesso")).size());
    EXPECT_EQ(enviados, c.recebidas) << "a message reported sent that the server never accepted";
    EXPECT_EQ(caixas.count() > 0 && caixas.last().kind == MessageBoxes::Kind::Error, c.caixaErro);
    // Clearing the boxes keeps the expected error from counting against later checks.
    if (c.caixaErro) caixas.clear();
    // Whatever failed, the send button must be usable again with its idle label.
    EXPECT_TRUE(j.pfEnviarEmail()->btnEnviar->isEnabled());
    EXPECT_EQ(j.pfEnviarEmail()->btnEnviar->text(), QStringLiteral("Enviar Emails"));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EnviarEmailFalhaTest,
    ::testing::Values(
        CasoFalha{"EnderecoSemArroba",
                  [](EnviarEmailFixture& f, TfrmEnviarEmailPadrao& j) {
                      (void)f;
                      // Added through the window's method, so the bad address reaches the send
                      // loop and fails there, between the two good ones. With two copies sent, no
                      // error box is shown.
                      j.AdicionarEmail(QStringLiteral("bruno.cliente.example"), QStringLiteral("Manual"));
                  },
                  {QStringLiteral("   Email enviado com sucesso para ana@cliente.example"),
                   QStringLiteral("   Falha no envio para bruno.cliente.example"),
                   QStringLiteral("   ERRO: Endereço de email inválido: bruno.cliente.example"),
                   QStringLiteral("   Email enviado com sucesso para carla@cliente.example"),
                   QStringLiteral("Envio concluído: 2 enviado(s), 1 com falha, 0 não enviado(s).")},
                  2,
                  false},
        CasoFalha{"AnexoInexistente",
                  [](EnviarEmailFixture&, TfrmEnviarEmailPadrao& j) {
                      // The path is wrapped in quotes; the error shows it without them, so they
                      // are removed before the existence check, which fails before any connection.
                      j.feArquivo->setText(QStringLiteral("\"/nao/existe/relatorio.pdf\""));
                  },
                  {QStringLiteral("   ERRO: O arquivo anexo não existe: /nao/existe/relatorio.pdf"),
                   QStringLiteral("Nenhum email foi enviado.")},
                  0,
                  true},
        CasoFalha{"SenhaRecusada",
                  [](EnviarEmailFixture&, TfrmEnviarEmailPadrao& j) {
                      // The server refuses the login: the first recipient fails, the run stops and
                      // the second is listed as not sent.
                      j.pfEnviarEmail()->edSenha->setText(QStringLiteral("errada"));
                  },
                  {QStringLiteral("   Falha no envio para ana@cliente.example"),
                   QStringLiteral("   ERRO: Login denied"),
                   QStringLiteral("Envio interrompido. Não enviados: carla@cliente.example"),
                   QStringLiteral("Envio concluído: 0 enviado(s), 1 com falha, 1 não enviado(s).")},
                  0,
                  true},
        CasoFalha{"ServidorParado",
                  [](EnviarEmailFixture& f, TfrmEnviarEmailPadrao&) {
                      // The server stops after the window has read its settings, so the connection
                      // itself fails.
                      static_cast<EnviarEmailFalhaTest&>(f).servidor->parar();
                  },
                  {QStringLiteral("   Falha no envio para ana@cliente.example"), QStringLiteral("   ERRO: "),
                   QStringLiteral("Envio interrompido. Não enviados: carla@cliente.example")},
                  0,
                  true},
        CasoFalha{"ImagemInexistente",
                  [](EnviarEmailFixture&, TfrmEnviarEmailPadrao& j) {
                      // A local picture that does not exist stops the send before any message is
                      // built.
                      j.DefinirMensagem(QStringLiteral("<p>Logo:</p><img src=\"/nao/existe/logo.png\">"));
                  },
                  {QStringLiteral("   ERRO: A imagem da mensagem não existe: /nao/existe/logo.png"),
                   QStringLiteral("Nenhum email foi enviado.")},
                  0,
                  true},
        CasoFalha{
            "PortaNaoNumerica",
            [](EnviarEmailFixture& f, TfrmEnviarEmailPadrao&) {
                // A non-numeric port in the parameter table is reported with the group and key it
                // came from.
                static_cast<EnviarEmailFalhaTest&>(f).parametro(
                    QStringLiteral("SMTP"), QStringLiteral("PORTA"), QStringLiteral("25a"));
            },
            {QStringLiteral("   ERRO: '25a' não é um número inteiro válido (parâmetro PORTA do grupo SMTP)."),
             QStringLiteral("Nenhum email foi enviado.")},
            0,
            true},
        CasoFalha{"CertificadoNaoConfiavel",
                  [](EnviarEmailFixture&, TfrmEnviarEmailPadrao&) {},
                  {QStringLiteral("   Falha no envio para ana@cliente.example"),
                   QStringLiteral("certificate"),
                   QStringLiteral("Envio interrompido. Não enviados: carla@cliente.example")},
                  0,
                  true}),
    [](const auto& info) { return std::string(info.param.nome); });

// The form checks run in this order: password, recipients, subject. Spaces alone count as empty,
// and each failing check stops the send.
TEST_F(EnviarEmailTest, MissingPasswordRecipientsOrSubjectWarnInThatOrderAndSendNothing)
{
    Servidor& s = iniciarServidor();
    TfrmEnviarEmailPadrao& j = abrir();
    PainelEnvioEmail* p = j.pfEnviarEmail();
    // The panel shows the stored password when the window opens.
    EXPECT_EQ(p->edSenha->text(), kSenha);
    p->edSenha->setText(QStringLiteral("   "));
    enviar();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Informe a Senha do SMTP."));
    p->edSenha->setText(kSenha);
    QTest::mouseClick(p->btnEnviar, Qt::LeftButton);
    EXPECT_EQ(caixas.last().text, QStringLiteral("O campo Enviar Para deve ser preenchido!"));
    digitar({QStringLiteral("ana@cliente.example")});
    j.edAssunto->setText(QStringLiteral("  "));
    QTest::mouseClick(p->btnEnviar, Qt::LeftButton);
    EXPECT_EQ(caixas.last().text, QStringLiteral("O campo Assunto deve ser preenchido!"));
    // Three checks, three boxes, all warnings, and the log stays empty because no send started.
    EXPECT_EQ(caixas.count(), 3);
    for (const auto& c : caixas.shown())
        EXPECT_EQ(c.kind, MessageBoxes::Kind::Warning);
    caixas.clear();
    EXPECT_TRUE(s.mensagens().isEmpty());
    EXPECT_TRUE(p->mmLog->toPlainText().isEmpty());
}

TEST_F(EnviarEmailTest, RecipientsComeFromThePickersAndTheTablesOnceEach)
{
    // Besides the demo suppliers (two with an address, two without).
    sql(QStringLiteral("insert into FORNECEDOR (CODIGO, NOME, E_MAIL) values (1, 'Couros Sul', 'Compras@CourosSul.example')"));
    sql(QStringLiteral("insert into FORNECEDOR (CODIGO, NOME, E_MAIL) values (2, 'Solados', '')"));
    sql(QStringLiteral("insert into FORNECEDOR (CODIGO, NOME, E_MAIL) values (3, 'Sem email', null)"));
    sql(QStringLiteral("insert into FORNECEDOR (CODIGO, NOME, E_MAIL) values (4, 'Fivelas', 'fivelas@metal.example')"));
    TfrmEnviarEmailPadrao& j = abrir();
    DialogosEmail::SelecionarCliente = [](QWidget*) { return QStringLiteral("Loja.Centro@Cliente.example"); };
    DialogosEmail::SelecionarRepresentante = [](QWidget*) { return QStringLiteral("rep@vendas.example"); };
    DialogosEmail::SelecionarFornecedor = [](QWidget*) {
        return QString();
    }; // lookup closed without a choice
    QTest::mouseClick(j.btCliente, Qt::LeftButton);
    // The same client twice adds one row.
    QTest::mouseClick(j.btCliente, Qt::LeftButton);
    QTest::mouseClick(j.btRepresentante, Qt::LeftButton);
    // The hook returns an empty string, as when the lookup is closed, so nothing is added.
    QTest::mouseClick(j.btFornecedor, Qt::LeftButton);
    // A case variant of an address already listed, and an empty entry: neither adds a row.
    digitar({QStringLiteral("LOJA.CENTRO@cliente.example"), QString()});
    // With the checkbox ticked, the supplier button adds every supplier that has an address, the
    // demo ones included.
    QTest::mouseClick(j.ckSelecionarTodos, Qt::LeftButton);
    QTest::mouseClick(j.btFornecedor, Qt::LeftButton);
    // The checkbox clears itself after one use.
    EXPECT_FALSE(j.ckSelecionarTodos->isChecked());

    ListaDestinatarios* l = j.cdsEmails();
    // The rows are alphabetical and lower-cased; the demo suppliers add the soladosns and
    // curtumefrancano addresses.
    EXPECT_EQ(l->Enderecos(),
              (QStringList{QStringLiteral("compras@courossul.example"), QStringLiteral("fivelas@metal.example"),
                           QStringLiteral("loja.centro@cliente.example"), QStringLiteral("pedidos@soladosns.example"),
                           QStringLiteral("rep@vendas.example"), QStringLiteral("vendas@curtumefrancano.example")}));
    EXPECT_EQ(l->Tipo(0), QStringLiteral("Fornecedor"));
    EXPECT_EQ(l->Tipo(2), QStringLiteral("Cliente"));
    EXPECT_EQ(l->Tipo(3), QStringLiteral("Fornecedor"));
    EXPECT_EQ(l->Tipo(4), QStringLiteral("Representante"));

    // "Remover Endereço" removes the current row of the grid.
    QTest::mouseClick(j.dbgEmails->viewport(), Qt::LeftButton, {},
                      j.dbgEmails->visualRect(l->index(1, 0)).center());
    QTest::mouseClick(j.btRemover, Qt::LeftButton);
    EXPECT_FALSE(l->Enderecos().contains(QStringLiteral("fivelas@metal.example")));
    // Six rows less the removed one leaves five.
    EXPECT_EQ(l->Quantidade(), 5);

    // A column the database lacks: the server's message, and the list as it was.
    sql(QStringLiteral("alter table REPRESENTANTE drop EMAIL_RE"));
    QTest::mouseClick(j.ckSelecionarTodos, Qt::LeftButton);
    QTest::mouseClick(j.btRepresentante, Qt::LeftButton);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().kind, MessageBoxes::Kind::Error);
    EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("EMAIL_RE"))) << caixas.last().text.toStdString();
    caixas.clear();
    // The list keeps its five rows, and the checkbox is cleared even though the load failed.
    EXPECT_EQ(l->Quantidade(), 5);
    EXPECT_FALSE(j.ckSelecionarTodos->isChecked());
}

// The buttons open the real lookups on the demo data: a client through the client lookup, a
// supplier through the generic search, a representative through the field-list search. A
// chosen row without an address and a lookup closed without a choice add nothing.
TEST_F(EnviarEmailTest, RecipientButtonsOpenTheLookupsAndAddTheChosenRowsAddress)
{
    TfrmEnviarEmailPadrao& j = abrir();
    ListaDestinatarios* l = j.cdsEmails();

    auto cliente = [&](const QString& nome) {
        // noProximoModal runs the callback on the next modal dialog, while the button click below
        // is still waiting for it.
        noProximoModal([nome](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Procura por Clientes"));
            auto* f = qobject_cast<TfrmPesquisaNegocio*>(d);
            ASSERT_NE(f, nullptr);
            f->edPesquisa->setFocus();
            teclar(f->edPesquisa, nome);
            QTest::keyClick(f->edPesquisa, Qt::Key_Return);
            // The search must narrow to a single client before it is confirmed.
            ASSERT_EQ(f->cdsConsulta->recordCount(), 1);
            QTest::mouseClick(f->btnOk, Qt::LeftButton);
        });
        QTest::mouseClick(j.btCliente, Qt::LeftButton);
    };
    cliente(QStringLiteral("QUENTE"));
    // This client has no address on file, so confirming it adds nothing.
    cliente(QStringLiteral("AVILA")); // no address on file
    EXPECT_EQ(l->Enderecos(), QStringList{QStringLiteral("contato@lojapequente.example")});

    noProximoModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Procura por Fornecedor"));
        auto* f = qobject_cast<TfrmFind*>(d);
        ASSERT_NE(f, nullptr);
        // Three search fields; index 1 is the supplier name.
        EXPECT_EQ(f->cboProcura->count(), 3);
        f->cboProcura->setCurrentIndex(1); // "Fornecedor"
        f->edtProcura->setFocus();
        teclar(f->edtProcura, QStringLiteral("SOLADOS"));
        QTest::mouseClick(f->btnProcura, Qt::LeftButton);
        ASSERT_EQ(f->cdsProcura->recordCount(), 1);
        QTest::mouseClick(f->btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(j.btFornecedor, Qt::LeftButton);

    noProximoModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Pesquisa por Representante"));
        auto* f = qobject_cast<TfrmPesquisaPadrao*>(d);
        ASSERT_NE(f, nullptr);
        // The generic search returns COD_RE codes; the window then reads the address for each
        // chosen code.
        EXPECT_EQ(f->CampoRetorno(), QStringLiteral("COD_RE"));
        teclar(f->edPesquisa, QStringLiteral("ANA"));
        QTest::mouseClick(f->btnPesquisar, Qt::LeftButton);
        ASSERT_EQ(f->cdsPesquisa->recordCount(), 1);
        QTest::mouseClick(f->btGravar, Qt::LeftButton);
        // The chosen representative's code, comma-free because one row was picked.
        EXPECT_EQ(f->CodigosSelecionados, QStringLiteral("2"));
    });
    QTest::mouseClick(j.btRepresentante, Qt::LeftButton);

    // Closed without a choice.
    noProximoModal([](QDialog* d) { d->reject(); });
    QTest::mouseClick(j.btRepresentante, Qt::LeftButton);

    // One address per lookup that returned one, in alphabetical order.
    EXPECT_EQ(l->Enderecos(),
              (QStringList{QStringLiteral("ana.paula@anapaulavendas.example"),
                           QStringLiteral("contato@lojapequente.example"), QStringLiteral("pedidos@soladosns.example")}));
    EXPECT_EQ(l->Tipo(0), QStringLiteral("Representante"));
    EXPECT_EQ(l->Tipo(1), QStringLiteral("Cliente"));
    EXPECT_EQ(l->Tipo(2), QStringLiteral("Fornecedor"));
    // The grid shows the same three rows as the list.
    EXPECT_EQ(j.dbgEmails->model()->rowCount(), 3);
    EXPECT_TRUE(caixas.shown().isEmpty());
}

TEST_F(EnviarEmailTest, DesktopRouteHandsEachMessageToTheMailProgramAndListsFailuresInErrosEmail)
{
    TfrmEnviarEmailPadrao& j = abrir();
    // Four recipients: one the fake mail program will refuse, and one with no at sign.
    digitar({QStringLiteral("ana@cliente.example"), QStringLiteral("bruno@cliente.example"),
             QStringLiteral("carla@cliente.example"), QStringLiteral("semarroba")});
    programaEmail.refuse(QStringLiteral("bruno@cliente.example"));
    j.edAssunto->setText(QStringLiteral("Pedido"));
    j.DefinirMensagem(QStringLiteral("<p>Segue o <b>pedido</b>.</p>"));
    const QString anexo = criarArquivo(QStringLiteral("pedido.pdf"), "%PDF-1.4\n");
    j.feArquivo->setText(anexo);
    // This button opens the send panel; the radio button then picks the desktop mail program
    // route.
    QTest::mouseClick(j.btEnviarEmail, Qt::LeftButton);
    QTest::mouseClick(j.pfEnviarEmail()->rbOutlook, Qt::LeftButton);
    // This route does not ask for the SMTP password, so an empty one must not block it.
    j.pfEnviarEmail()->edSenha->clear(); // not needed for this route
    QTest::mouseClick(j.pfEnviarEmail()->btnEnviar, Qt::LeftButton);
    aguardarEnvio();

    // Only the two good recipients reach the mail program, in list order.
    ASSERT_EQ(programaEmail.messages().size(), 2);
    EXPECT_EQ(programaEmail.messages()[0].to, QStringLiteral("ana@cliente.example"));
    EXPECT_EQ(programaEmail.messages()[1].to, QStringLiteral("carla@cliente.example"));
    for (const auto& m : programaEmail.messages()) {
        EXPECT_EQ(m.subject, QStringLiteral("Pedido"));
        // The body goes over as plain text, with the bold tags removed.
        EXPECT_EQ(m.body.trimmed(), QStringLiteral("Segue o pedido."));
        // The attachment path is handed over as it is, for the mail program to attach.
        EXPECT_EQ(m.attachments, QStringList{anexo});
    }
    QFile erros(m_dir.filePath(QStringLiteral("ErrosEmail.txt")));
    ASSERT_TRUE(erros.open(QIODevice::ReadOnly));
    // Each failure, refused or invalid, is written to ErrosEmail.txt in the fixture's folder, one
    // per line with CRLF, in list order.
    EXPECT_EQ(erros.readAll(), QByteArray("bruno@cliente.example\r\nsemarroba\r\n"));
    EXPECT_TRUE(log().contains(QStringLiteral("   Falha no envio para bruno@cliente.example")));
    // Two boxes: the count of messages handed over, then a warning about the failures.
    ASSERT_EQ(caixas.count(), 2);
    // Handed over, not sent: the mail program does the sending.
    EXPECT_EQ(caixas.shown()[0].text,
              QStringLiteral("2 email(s) entregue(s) ao programa de email do computador, que faz o envio."));
    EXPECT_EQ(caixas.shown()[1].kind, MessageBoxes::Kind::Warning);
    caixas.clear();
}

// One TOleOutLook case: what preparar breaks, and the exact error text expected.
struct CasoLista
{
    const char* nome;
    std::function<void(TOleOutLook&)> preparar;
    QString erro;
};

class TOleOutLookTest : public ::testing::TestWithParam<CasoLista>
{
};

TEST_P(TOleOutLookTest, AMissingListOrFieldIsNamedInTheError)
{
    // A list with the three named string fields, so the setup is valid until preparar breaks one
    // item.
    db::ClientDataSet lista;
    QList<db::FieldDef> campos;
    for (const char* nome : {"DESTINO", "ASSUNTO", "MENSAGEM"}) {
        db::FieldDef f;
        f.name = QString::fromLatin1(nome);
        f.type = db::FieldType::String;
        f.size = 255;
        campos.append(f);
    }
    lista.createDataSet(campos);
    TOleOutLook envio;
    envio.DataSet = &lista;
    envio.CampoDestinatario = QStringLiteral("DESTINO");
    envio.CampoAssunto = QStringLiteral("ASSUNTO");
    envio.CampoCorpo = QStringLiteral("MENSAGEM");
    GetParam().preparar(envio);
    try {
        envio.Enviar();
        // Reaching this line means Enviar returned without the expected error.
        ADD_FAILURE() << "no error";
    } catch (const ESistemaError& e) {
        // Only ESistemaError is caught; any other exception fails the test outside this block.
        EXPECT_EQ(e.message(), GetParam().erro);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TOleOutLookTest,
    ::testing::Values(
        CasoLista{"SemLista", [](TOleOutLook& e) { e.DataSet = nullptr; },
                  QStringLiteral("Lista de emails não informada.")},
        CasoLista{"SemDestinatario", [](TOleOutLook& e) { e.CampoDestinatario.clear(); },
                  QStringLiteral("Nome do campo \"Destinatario\" não informado.")},
        CasoLista{"SemAssunto", [](TOleOutLook& e) { e.CampoAssunto.clear(); },
                  QStringLiteral("Nome do campo \"Assunto\" não informado.")},
        CasoLista{"SemCorpo", [](TOleOutLook& e) { e.CampoCorpo = QStringLiteral(" "); },
                  QStringLiteral("Nome do campo \"Corpo\" não informado.")},
        CasoLista{"DestinatarioAusente", [](TOleOutLook& e) { e.CampoDestinatario = QStringLiteral("PARA"); },
                  QStringLiteral("Campo destinatário \"PARA\" não encontrado.")},
        CasoLista{"CorpoAusente", [](TOleOutLook& e) { e.CampoCorpo = QStringLiteral("TEXTO"); },
                  QStringLiteral("Campo corpo \"TEXTO\" não encontrado.")},
        CasoLista{"AnexoAusente", [](TOleOutLook& e) { e.CampoAnexo = QStringLiteral("ANEXO"); },
                  QStringLiteral("Campo anexo \"ANEXO\" não encontrado.")}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace

namespace {

TEST_F(EnviarEmailTest, ToolbarFormatsTheSelectionAndPastedPicturesBecomeFiles)
{
    TfrmEnviarEmailPadrao& j = abrir();
    j.pcPaginas->setCurrentIndex(1);
    CampoTextoEmail* campo = j.Editor()->Campo();
    campo->setFocus();
    QTest::keyClicks(campo, QStringLiteral("Pedido urgente"));
    // Ctrl+A selects all the text, so each formatting button applies to the whole line.
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    clicarFerramenta(QStringLiteral("Negrito"));
    clicarFerramenta(QStringLiteral("Sublinhado"));
    DialogosEmail::EscolherCor = [](QWidget*, const QColor&) { return QColor(200, 0, 0); };
    clicarFerramenta(QStringLiteral("Selecione a cor para o Texto"));
    // An invalid colour stands for a cancelled dialog, so the red set before stays.
    DialogosEmail::EscolherCor = [](QWidget*, const QColor&) { return QColor(); }; // cancelled: no change
    clicarFerramenta(QStringLiteral("Selecione a cor para o Texto"));
    j.Editor()->cbTamanho->setCurrentIndex(4);
    // setCurrentIndex does not emit activated, since Qt sends it only on user choice, so it is
    // emitted here by hand.
    emit j.Editor()->cbTamanho->activated(4); // "Grande", HTML size 6
    QString html = j.MensagemHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:700"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("text-decoration: underline")));
    EXPECT_TRUE(html.contains(QStringLiteral("color:#c80000")));
    // The "Grande" entry must come out as 24pt in the HTML.
    EXPECT_TRUE(html.contains(QStringLiteral("font-size:24pt")));
    EXPECT_EQ(EditorHtmlEmail::kTamanhos.size(), 6);
    // The mapping from list index to HTML size is not linear: index 3 gives 5.
    EXPECT_EQ(EditorHtmlEmail::TamanhoHtml(0), 1);
    EXPECT_EQ(EditorHtmlEmail::TamanhoHtml(3), 5);

    // Ctrl+End moves the caret past the text, so the link is inserted rather than replacing the
    // selection.
    QTest::keyClick(campo, Qt::Key_End, Qt::ControlModifier);
    DialogosEmail::DigitarLink = [](QWidget*) {
        return QStringLiteral("https://www.example.com/pedido?id=7&x=1");
    };
    clicarFerramenta(QStringLiteral("Hiperlink"));
    EXPECT_TRUE(
        j.MensagemHtml().contains(QStringLiteral("href=\"https://www.example.com/pedido?id=7&amp;x=1\"")));
    clicarFerramenta(QStringLiteral("Desfazer"));
    // One undo removes the whole link.
    EXPECT_FALSE(j.MensagemHtml().contains(QStringLiteral("href=")));

    // A picture pasted from the clipboard is saved as a file the sender can attach.
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::green);
    // setMimeData hands ownership of the object to the clipboard, so it is not deleted here.
    auto* dados = new QMimeData;
    dados->setImageData(img);
    QApplication::clipboard()->setMimeData(dados);
    clicarFerramenta(QStringLiteral("Colar ..."));
    // Reescrever lists only local picture paths, so finding one proves the pasted picture was
    // saved to a file.
    const ImagensEmail::Resultado r = ImagensEmail::Reescrever(j.MensagemHtml());
    ASSERT_EQ(r.imagens.size(), 1) << j.MensagemHtml().toStdString();
    // The saved file reads back with the pasted colour.
    EXPECT_TRUE(QImage(r.imagens[0].Caminho).pixelColor(5, 5) == QColor(Qt::green));
}

TEST_F(EnviarEmailTest, TheReportManagersRouteOpensTheWindowFilledIn)
{
    const QString anexo = criarArquivo(QStringLiteral("export.pdf"), "%PDF-1.4\n");
    // EnviarRelatorio opens a modal window and blocks, so the checks are queued to run inside its
    // event loop; clicking btFechar lets the call return.
    QTimer::singleShot(0, [anexo] {
        TfrmEnviarEmailPadrao* j = TfrmEnviarEmailPadrao::frmEnviarEmailPadrao();
        ASSERT_NE(j, nullptr);
        EXPECT_TRUE(j->isModal());
        EXPECT_EQ(j->edAssunto->text(), QStringLiteral("Enviar Relatório"));
        EXPECT_EQ(j->feArquivo->text(), anexo);
        EXPECT_TRUE(j->MensagemHtml().contains(QStringLiteral("Relatório em Anexo...")));
        EXPECT_EQ(j->GrupoParametros(), QStringLiteral("SMTP"));
        QTest::mouseClick(j->btFechar, Qt::LeftButton);
    });
    TfrmEnviarEmailPadrao::EnviarRelatorio(nullptr, QStringLiteral("Enviar Relatório"),
                                           QStringLiteral("Relatório em Anexo..."), anexo);
    // Once the window is closed, the static accessor no longer returns it.
    EXPECT_EQ(TfrmEnviarEmailPadrao::frmEnviarEmailPadrao(), nullptr);
}

} // namespace

#include "framework/TParamItem.h"
#include "framework/TParametro.h"
#include "framework/TfrmParametrosFormulario.h"

namespace {

// The demo database's settings: a local server without login, only the port moved to a free one.
TEST_F(EnviarEmailTest, DemoSettingsSendThroughALocalServerWithoutLogin)
{
    // A server with default options asks for no login; it replaces the fixture's server.
    servidor = std::make_unique<Servidor>(Servidor::Opcoes{}); // no login asked
    ASSERT_TRUE(servidor->iniciado()) << servidor->erro().toStdString();
    // The demo data turns authentication off.
    EXPECT_EQ(valor(QStringLiteral(
                        "select VALOR_PA from PARAM where GRUPO_PA = 'SMTP' and PARAM_PA = 'AUTENTICAR'"))
                  .asString(),
              QStringLiteral("0"));
    // Only the port changes, to the one this server took.
    parametro(QStringLiteral("SMTP"), QStringLiteral("PORTA"), QString::number(servidor->porta()));
    TfrmEnviarEmailPadrao& j = abrir();
    digitar({QStringLiteral("ana@cliente.example")});
    j.edAssunto->setText(QStringLiteral("Demo"));
    enviar();
    const QList<QJsonObject> recebidas = servidor->mensagens();
    ASSERT_EQ(recebidas.size(), 1) << log().join(QLatin1Char('\n')).toStdString();
    // No login was made, as the demo settings ask.
    EXPECT_TRUE(recebidas[0][QStringLiteral("login")].isNull());
    // The sender comes from the demo parameters.
    EXPECT_EQ(recebidas[0][QStringLiteral("mail_from")].toString(),
              QStringLiteral("vendas@calcados.example"));
}

// The window's parameters panel lists the nine entries of the catalogue's SMTP group.
TEST_F(EnviarEmailTest, ItsParametersPanelListsTheSmtpEntries)
{
    TfrmEnviarEmailPadrao& j = abrir();
    // The panel is built for the window's object name, so it lists the parameters tied to this
    // window.
    TfrmParametrosFormulario painel(&j, j.objectName());
    QStringList nomes;
    for (TParamItem* i : painel.Itens()) {
        EXPECT_EQ(i->Parametro()->Grupo, QStringLiteral("SMTP"));
        nomes.append(i->Parametro()->Nome);
    }
    // Sorted first, because the test does not rely on the order of Itens.
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("AUTENTICAR"), QStringLiteral("EMAIL_REMETENTE"),
                                  QStringLiteral("HOST"), QStringLiteral("NOME_REMETENTE"),
                                  QStringLiteral("PORTA"), QStringLiteral("SENHA"), QStringLiteral("SSL"),
                                  QStringLiteral("USUARIO"), QStringLiteral("VERSAO_SSL")}));
}

} // namespace

// Opened from a window at the screen's top (a report preview where no window manager placed
// it), the e-mail window stays wholly on the screen; opened from one with room around, it is
// centred on that window, not on the main window.
TEST_F(EnviarEmailTest, TheWindowOpensOnItsOwnerAndOnTheScreen)
{
    QWidget principal;
    // A short window at the screen's top-left, as a preview with no window manager placement would
    // sit.
    principal.setGeometry(0, 0, 400, 60);
    principal.show();
    // Set as the main form, so the next check can show the e-mail window is placed by its owner,
    // not by the main window.
    Sistema()->setFormPrincipal(&principal);
    {
        // Built and destroyed inside the block; only its top-left corner is checked against the
        // available area.
        TfrmEnviarEmailPadrao janela(&principal);
        const QRect area = principal.screen()->availableGeometry();
        EXPECT_GE(janela.y(), area.top());
        EXPECT_GE(janela.x(), area.left());
    }
    const QRect area = principal.screen()->availableGeometry();
    // The centring check runs only on a screen at least this large; smaller screens skip it.
    if (area.width() >= 668 && area.height() >= 578) {
        QWidget preview;
        // A 200 by 100 preview centred in the available area, leaving room on every side.
        preview.setGeometry(area.center().x() - 100, area.center().y() - 50, 200, 100);
        preview.show();
        TfrmEnviarEmailPadrao janela(&preview);
        // Within a pixel: halves of odd sizes round.
        EXPECT_NEAR(janela.geometry().center().x(), preview.geometry().center().x(), 1);
        EXPECT_NEAR(janela.geometry().center().y(), preview.geometry().center().y(), 1);
    }
    // principal is about to go out of scope, so the main form pointer is cleared for the tests
    // that follow.
    Sistema()->setFormPrincipal(nullptr);
}
