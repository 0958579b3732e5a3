/*
 * Checks the ticket text helpers of RotinasTicket, the window capture of ImagemTela, and the HTTP
 * pieces THttpQtx and ClienteRedmine against local HTTP servers. The capture and client tests run
 * on TicketsFixture and use its captura, fabricante, configurar, exeDir and criarArquivo members.
 * The cliente helper builds a ClienteRedmine from ConfiguracaoTickets::Ler on every call, so
 * settings written beforehand are the ones it reads. Error cases catch ESistemaError or ErroHttp
 * and usually compare only the message up to its first carriage return, leaving the transport
 * detail after it unchecked.
 */
#include "TicketsFixture.h"

#include "core/ESistemaError.h"
#include "core/TextoRotinas.h"
#include "framework/ErroHttp.h"
#include "tickets/ClienteRedmine.h"
#include "tickets/ConfiguracaoTickets.h"
#include "tickets/ImagemTela.h"
#include "tickets/RotinasTicket.h"
#include "tickets/THttpQtx.h"

#include <QImageReader>
#include <QWidget>

using testing_support::ServidorHttpRotas;

// The expected digest input joins, without separators, the year, the first argument, the two-digit
// month, the second argument and the two-digit day; the 03 and 07 of the first case show the zero
// padding, and the second case shows the first argument is kept as written, symbols included.
TEST(RotinasTicketTest, DailyTokenDigestsYearValueMonthWordAndDay)
{
    EXPECT_EQ(
        RotinasTicket::TokenDiario(QStringLiteral("integracao"), QStringLiteral("abcdef"), QDate(2024, 3, 7)),
        TextoRotinas::ResumoHex(QStringLiteral("2024integracao03abcdef07")));
    EXPECT_EQ(
        RotinasTicket::TokenDiario(QStringLiteral("a@b.c"), QStringLiteral("qwerty"), QDate(2025, 12, 31)),
        TextoRotinas::ResumoHex(QStringLiteral("2025a@b.c12qwerty31")));
}

// Cleaning drops the folder, removes every space (doubled ones too), turns accented letters into
// their plain letter and keeps the extension, so "açúcar e café.png" becomes "acucarecafe.png"; a
// drive-letter path is split the same way as a Unix one.
TEST(RotinasTicketTest, FileNamesAreCleanedForUpload)
{
    const struct
    {
        const char* caminho;
        const char* nome;
    } casos[] = {
        {"/tmp/x/Relatório de  Vendas Março.pdf", "RelatoriodeVendasMarco.pdf"},
        {"/tmp/ImgForm.jpg", "ImgForm.jpg"},
        {"C:/Docs/açúcar e café.png", "acucarecafe.png"},
    };
    // Streaming the path into the expectation names the failing case in the test output.
    for (const auto& c : casos)
        EXPECT_EQ(RotinasTicket::NomeArquivoLimpo(QString::fromUtf8(c.caminho)), QString::fromUtf8(c.nome))
            << c.caminho;
}

// The fields are taken by position, so a trailing Z is ignored and no zone shift is applied; a
// date alone gives midnight, and an empty string gives an invalid QDateTime.
TEST(RotinasTicketTest, TrackerDatesAreReadByPositionWithoutTimeZone)
{
    EXPECT_EQ(RotinasTicket::LerDataTracker(QStringLiteral("2024-02-29T23:59:58Z")),
              QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    EXPECT_EQ(RotinasTicket::LerDataTracker(QStringLiteral("2024-02-29")),
              QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_FALSE(RotinasTicket::LerDataTracker(QString()).isValid());
}

// Only the exact block (blank line, heading line, picture line, all with CRLF) is removed,
// together with the blank line before it, leaving "Texto"; the same words on one line separated by
// a space are left untouched.
TEST(RotinasTicketTest, PictureReferenceIsRemovedOnlyWhereItStandsExactly)
{
    EXPECT_EQ(RotinasTicket::RemoverReferenciaImagem(
                  QStringLiteral("Texto\r\n\r\nImagem da Tela:\r\n![](ImgForm.jpg)")),
              QStringLiteral("Texto"));
    const QString outra = QStringLiteral("Imagem da Tela: ![](ImgForm.jpg)");
    EXPECT_EQ(RotinasTicket::RemoverReferenciaImagem(outra), outra);
}

// CodificarUrl percent-encodes spaces and non-ASCII characters as their UTF-8 bytes (é becomes
// %C3%A9) but keeps the separators : / ? = & as they are.
TEST(RotinasTicketTest, UrlsKeepSeparatorsAndEncodeWhatAUrlCannotHold)
{
    EXPECT_EQ(RotinasTicket::CodificarUrl(QStringLiteral("http://h:3000/a b.json?x=é ç&y=1")),
              QByteArray("http://h:3000/a%20b.json?x=%C3%A9%20%C3%A7&y=1"));
    // A value with separators stays one value.
    EXPECT_EQ(RotinasTicket::CodificarValor(QStringLiteral("a&b=c d+e")),
              QStringLiteral("a%26b%3Dc%20d%2Be"));
    // A value encoded first keeps its %26 when the whole URL passes through CodificarUrl, so an
    // existing percent sign is not encoded a second time.
    EXPECT_EQ(
        RotinasTicket::CodificarUrl(QStringLiteral("http://h/?q=") + RotinasTicket::CodificarValor("a&b c")),
        QByteArray("http://h/?q=a%26b%20c"));
}

// An empty subclass gives the capture tests their own suite name while sharing the TicketsFixture
// setup.
class ImagemTelaTest : public TicketsFixture
{
};

// The capture records the window's full 1200 x 600 area, while the saved JPEG is scaled to 900
// wide with the same ratio: 600 * 900 / 1200 = 450.
TEST_F(ImagemTelaTest, CallingWindowWiderThan900IsScaledAndSavedAsJpeg)
{
    QWidget janela;
    janela.setGeometry(50, 40, 1200, 600);
    ASSERT_TRUE(ImagemTela::CapturarJanela(&janela));
    ASSERT_EQ(captura.areas().size(), 1);
    EXPECT_EQ(captura.areas().first().size(), QSize(1200, 600));
    QImageReader leitor(ImagemTela::Caminho());
    EXPECT_EQ(leitor.format(), QByteArray("jpeg"));
    EXPECT_EQ(leitor.size(), QSize(900, 450));
    EXPECT_EQ(ImagemTela::Caminho(), exeDir() + QStringLiteral("/IMG_TELA/ImgForm.jpg"));
    // The height is truncated, not rounded: 333 * 900 / 901 is about 332.6, which gives 332; an
    // image 900 wide or narrower is returned at its own size.
    EXPECT_EQ(ImagemTela::Reduzir(QImage(901, 333, QImage::Format_RGB32)).size(), QSize(900, 332));
    EXPECT_EQ(ImagemTela::Reduzir(QImage(640, 480, QImage::Format_RGB32)).size(), QSize(640, 480));
}

// A plain file named IMG_TELA takes the folder's path, so the folder cannot be created and
// CapturarJanela returns false.
TEST_F(ImagemTelaTest, NoPictureWhenTheFolderCannotBeMade)
{
    QFile bloqueio(exeDir() + QStringLiteral("/IMG_TELA"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    QWidget janela;
    janela.resize(300, 200);
    EXPECT_FALSE(ImagemTela::CapturarJanela(&janela));
}

// setCurrent(nullptr) sets aside the fixture's recording capture so that current() composes the
// program's real windows; it is put back before the first ASSERT, so a failing check cannot leave
// it changed for later tests.
TEST_F(ImagemTelaTest, ProgramWindowsAreComposedAtTheirPlaces)
{
    platform::CapturaTela::setCurrent(nullptr);
    QWidget janela;
    janela.setGeometry(10, 10, 200, 100);
    janela.setStyleSheet(QStringLiteral("background: rgb(255, 0, 0)"));
    janela.setAutoFillBackground(true);
    janela.show();
    const QImage imagem = platform::CapturaTela::current().Capturar(QRect(0, 0, 300, 200));
    platform::CapturaTela::setCurrent(&captura);
    ASSERT_EQ(imagem.size(), QSize(300, 200));
    // The red window placed at 10,10 with size 200 x 100 covers pixel (100, 50); pixel (250, 150)
    // lies outside every window and reads black.
    EXPECT_EQ(QColor(imagem.pixel(100, 50)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(imagem.pixel(250, 150)), QColor(Qt::black));
}

class ClienteApiTest : public TicketsFixture
{
protected:
    // Reads the settings again on each call, so it sees whatever configurar or the test last
    // wrote.
    ClienteRedmine cliente() { return ClienteRedmine(ConfiguracaoTickets::Ler()); }
};

// configurar writes complete settings first; Parametros.ini is then overwritten with only the
// section and Servidor, so ServidorApi is missing and Ler throws an error that names that key.
TEST_F(ClienteApiTest, MissingSettingIsNamed)
{
    configurar(QStringLiteral("http://127.0.0.1:9"));
    QString texto = QStringLiteral("[REDMINE]\r\nServidor=http://x\r\n");
    QFile f(exeDir() + QStringLiteral("/Parametros.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto.toLatin1());
    f.close();
    try {
        ConfiguracaoTickets::Ler();
        FAIL() << "no error";
    } catch (const ESistemaError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Configuração dos tickets incompleta: informe [REDMINE] ServidorApi em "
                                 "Parametros.ini."));
    }
}

// The clock is injected through setRelogio, and agora is captured by reference, so advancing it
// changes what qtx sees: 3600 s later the first token is still returned, and at 3601 s a new grant
// is requested.
TEST_F(ClienteApiTest, TokenIsHeldUntilItsExpiryThenRenewed)
{
    THttpQtx qtx(fabricante.endereco(), QStringLiteral("id"), QStringLiteral("segredo"));
    QDateTime agora(QDate(2024, 5, 1), QTime(10, 0));
    qtx.setRelogio([&] { return agora; });
    EXPECT_EQ(qtx.ObterToken(), QStringLiteral("tok-1"));
    agora = agora.addSecs(3600);
    EXPECT_EQ(qtx.ObterToken(), QStringLiteral("tok-1"));
    agora = agora.addSecs(1);
    EXPECT_EQ(qtx.ObterToken(), QStringLiteral("tok-2"));
    // The first recorded request is the grant itself, a form-encoded POST that carries client_id
    // and client_secret and asks for JSON.
    const auto pedido = fabricante.servidor.requisicoes().first();
    EXPECT_EQ(pedido.cabecalhos.value("accept"), QByteArray("application/json"));
    EXPECT_EQ(pedido.cabecalhos.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(pedido.campoFormulario(QStringLiteral("client_id")), QStringLiteral("id"));
    EXPECT_EQ(pedido.campoFormulario(QStringLiteral("client_secret")), QStringLiteral("segredo"));
}

// One THttpQtx serves both cases; each refused grant must throw the fixed heading, two carriage
// returns and the service's own text, and must leave Token() empty so the next call asks again.
TEST_F(ClienteApiTest, RefusedGrantGivesTheServicesWordsAndEmptiesTheToken)
{
    THttpQtx qtx(fabricante.endereco(), QStringLiteral("id"), QStringLiteral("segredo"));
    const struct
    {
        FabricanteTeste::Token modo;
        QString texto;
    } casos[] = {
        {FabricanteTeste::Token::Erro,
         QStringLiteral("Erro ao gerar o Token da Zelvar Sistemas\r\rCliente desconhecido.")},
        {FabricanteTeste::Token::Mensagem,
         QStringLiteral("Erro ao gerar o Token da Zelvar Sistemas\r\rServiço em manutenção.")},
    };
    for (const auto& c : casos) {
        // Setting fabricante.token before the call chooses which kind of refusal the grant
        // endpoint answers with.
        fabricante.token = c.modo;
        try {
            qtx.ObterToken();
            ADD_FAILURE() << "no error";
        } catch (const ESistemaError& e) {
            EXPECT_EQ(e.message(), c.texto);
        }
        EXPECT_TRUE(qtx.Token().isEmpty());
    }
}

// configurar points the tracker at port 9 on loopback, where nothing listens, while API calls
// still reach fabricante; so the user list succeeds and every tracker call fails.
TEST_F(ClienteApiTest, UserListCarriesTheBearerTokenAndEveryFailureSaysErroNaRequisicao)
{
    configurar(QStringLiteral("http://127.0.0.1:9"));
    ClienteRedmine c = cliente();
    // The e-mail is encoded by CodificarValor on its own and appended after UrlApi has built the
    // base address.
    const QJsonObject r =
        c.ConsultarApi(c.UrlApi(QStringLiteral("/v2/index.php/redmine/usuario/listar?name=")) +
                           RotinasTicket::CodificarValor(QStringLiteral("ana@example.com")),
                       QStringLiteral("Pesquisa Usuário"));
    ASSERT_EQ(r.value(QStringLiteral("users")).toArray().size(), 1);
    // The request that lists users carries the token obtained from the grant as a Bearer header.
    EXPECT_EQ(fabricante.servidor.requisicoes().last().cabecalhos.value("authorization"),
              QByteArray("Bearer tok-1"));

    // Nothing listens on the tracker's port: every kind of request says so in its own words.
    try {
        c.ConsultarTracker(c.UrlTracker(QStringLiteral("/issues.json?key=k")),
                           QStringLiteral("Pesquisa Tickets"));
        ADD_FAILURE() << "no error";
    } catch (const ErroHttp& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro na Requisição - Pesquisa Tickets\r")))
            << e.what();
    }
    try {
        c.EnviarTracker(c.UrlTracker(QStringLiteral("/issues.json?key=k")), {});
        ADD_FAILURE() << "no error";
    } catch (const ErroHttp& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro na Requisição.\r"))) << e.what();
    }
    // The upload needs an existing file, so a three-byte file is created first; its failure
    // message names the file given as the third argument.
    const QString arquivo = criarArquivo(QStringLiteral("a.txt"), "abc");
    try {
        c.EnviarArquivoTracker(QStringLiteral("k"), arquivo, QStringLiteral("a.txt"));
        ADD_FAILURE() << "no error";
    } catch (const ErroHttp& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao gerar Token do arquivo a.txt\r")))
            << e.what();
    }
}

// The route server answers 201 Created; EnviarTracker must treat it as success and return the
// parsed body. The URL is passed whole, so the configured tracker address plays no part here.
TEST_F(ClienteApiTest, CreatedAnswerIsSuccessAndTrackerHeadersAreSent)
{
    ServidorHttpRotas tracker([](const ServidorHttpRotas::Requisicao&) {
        return ServidorHttpRotas::Resposta{201, "Created", "application/json",
                                            R"({"issue":{"id":7,"tracker":{"id":40,"name":"Atendimento"}}})"};
    });
    ClienteRedmine c = cliente();
    const QJsonObject r = c.EnviarTracker(tracker.endereco() + QStringLiteral("/issues.json?key=k"),
                                          QJsonObject{{"issue", QJsonObject{}}});
    EXPECT_EQ(r.value(QStringLiteral("issue")).toObject().value(QStringLiteral("id")).toInt(), 7);
    const auto pedido = tracker.requisicoes().first();
    EXPECT_EQ(pedido.metodo, QByteArray("POST"));
    // Besides the fixed user agent, the body must be the compact JSON of the object and be
    // labelled as UTF-8 JSON.
    EXPECT_EQ(pedido.cabecalhos.value("user-agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    EXPECT_EQ(pedido.cabecalhos.value("content-type"), QByteArray("application/json;charset=utf-8"));
    EXPECT_EQ(pedido.corpo, QByteArray(R"({"issue":{}})"));
}

// CriarUsuarioApi posts to the fabricante service, which records each creation; the Token field
// must be today's daily token built from the same two arguments as the first test.
TEST_F(ClienteApiTest, ServiceCodesAndUserCreationCarryTheDailyToken)
{
    ClienteRedmine c = cliente();
    c.CriarUsuarioApi(QStringLiteral("Zé"), QStringLiteral("Ninguém"), QStringLiteral("ze@x.com"));
    ASSERT_EQ(fabricante.usuariosCriados.size(), 1);
    const auto& criado = fabricante.usuariosCriados.first();
    EXPECT_EQ(criado.value(QStringLiteral("nome")), QStringLiteral("Zé"));
    EXPECT_EQ(criado.value(QStringLiteral("usuario")), QStringLiteral("ze@x.com"));
    EXPECT_EQ(criado.value(QStringLiteral("senha")), QStringLiteral("senhadeteste"));
    EXPECT_EQ(criado.value(QStringLiteral("Token")),
              RotinasTicket::TokenDiario(QStringLiteral("integracao"), QStringLiteral("abcdef"),
                                         QDate::currentDate()));
}

namespace {

// The tracker's hosts carry keys: an address without a scheme is read as https. Their
// requests, like the version log's, go through the environment's proxy as the downloads do;
// loopback addresses go direct.
TEST_F(ClienteApiTest, AHostWithoutSchemeIsHttpsAndRequestsUseTheEnvironmentsProxy)
{
    EXPECT_EQ(ConfiguracaoTickets::NormalizarServidor(QStringLiteral("tracker.example.com:3000/")),
              QStringLiteral("https://tracker.example.com:3000"));
    EXPECT_EQ(ConfiguracaoTickets::NormalizarServidor(QStringLiteral("http://tracker.example.com")),
              QStringLiteral("http://tracker.example.com"));

    // The route server acts as the proxy and answers any request with an empty issue list.
    testing_support::ServidorHttpRotas proxy(testing_support::ServidorHttpRotas::json("{\"issues\":[]}"));
    // Both the values and whether each variable was set are saved, so the environment can be
    // restored exactly.
    const QByteArray antesProxy = qgetenv("http_proxy");
    const bool tinhaProxy = qEnvironmentVariableIsSet("http_proxy");
    const QByteArray antesSem = qgetenv("no_proxy");
    const bool tinhaSem = qEnvironmentVariableIsSet("no_proxy");
    qputenv("http_proxy", proxy.endereco().toUtf8());
    // Clearing no_proxy makes sure nothing exempts the tracker host from the proxy.
    qunsetenv("no_proxy");
    // The configured tracker is loopback, but the URL passed below is absolute and points at a
    // host under the reserved .invalid domain, which never resolves, so an answer can only come
    // through the proxy.
    configurar(QStringLiteral("http://127.0.0.1:9"));
    ClienteRedmine c = cliente();
    QJsonObject resposta;
    EXPECT_NO_THROW(resposta = c.ConsultarTracker(QStringLiteral("http://tracker.gavinet.invalid/issues.json?key=k"),
                                                  QStringLiteral("Consulta")));
    // The environment is restored before any ASSERT, so a failure here cannot leave the proxy set
    // for later tests.
    if (tinhaProxy)
        qputenv("http_proxy", antesProxy);
    else
        qunsetenv("http_proxy");
    if (tinhaSem) qputenv("no_proxy", antesSem);
    ASSERT_EQ(proxy.requisicoes().size(), 1);
    // A client talking to an HTTP proxy sends the full URL as the request target, so the recorded
    // path is the whole tracker address with its key.
    EXPECT_EQ(proxy.requisicoes()[0].caminho, QByteArray("http://tracker.gavinet.invalid/issues.json?key=k"));
    EXPECT_TRUE(resposta.contains(QStringLiteral("issues")));
}

} // namespace
