/*
 * Gives each ticket test a workstation of its own: a temporary executable folder with a
 * Parametros.ini that points at two test databases, at the tracker the test chooses and at
 * FabricanteTeste, an in-process server that answers the maker's API and services routes.
 * FabricanteTeste's public fields let a test refuse a grant, delay an answer or fail a user
 * creation, and its counters and lists record what the code under test asked for. SetUp clears the
 * system singleton and any queued file choices, points the executable folder at the temporary one
 * and writes the configuration. A test that needs another tracker calls configurar again, which
 * rebuilds the singleton so the new file is read. TearDown reports the boxes a failed test showed
 * and undoes the folder and singleton settings.
 */
#pragma once

#include "core/RecordingMessageBoxes.h"
#include "core/TSistema.h"
#include "db/Win1252.h"
#include "platform/PlatformInfo.h"
#include "platform/RecordingCapturaTela.h"
#include "support/ServidorHttpRotas.h"
#include "support/TestDatabase.h"
#include "tickets/EscolhaArquivo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Values the test Redmine is seeded with (scripts/redmine/seed.rb).
namespace redmine_teste {
// Written as ChaveCliente in the configuration, and passed as key= when a test reads the test
// Redmine directly.
inline const QString kChaveCliente = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
// Appended as a KEY line by the tests that send internal tasks.
inline const QString kChaveAnalista = QStringLiteral("fedcba9876543210fedcba9876543210fedcba98");
inline const QString kUsuarioAnalista = QStringLiteral("analista");
inline const QString kSenhaAnalista = QStringLiteral("Senha-Analista-20");
// The tracker the test command started, empty when none.
inline QString endereco()
{
    // Empty when the variable is unset. EXIGIR_REDMINE then skips the test, and SetUp configures a
    // fixed local address as the tracker.
    return qEnvironmentVariable("GAVINET_TEST_REDMINE");
}
} // namespace redmine_teste

// The do/while(0) lets the macro stand as one statement after an unbraced if. GTEST_SKIP returns
// from the enclosing function, so the macro ends the test only when it is used in the test body
// itself.
#define EXIGIR_REDMINE()                                                                                     \
    do {                                                                                                     \
        if (redmine_teste::endereco().isEmpty())                                                             \
            GTEST_SKIP() << "no test Redmine: run scripts/test-redmine.sh start and export what it prints";  \
    } while (0)

// The maker's API and services hosts in one small server: token grant, the tracker's user
// list, user creation and the e-mail validation codes.
class FabricanteTeste
{
public:
    // A tracker user as the listing route returns it. The e-mail is sent both as login and as
    // mail, and a name filter matches against it.
    struct Usuario
    {
        int id;
        QString nome, sobrenome, email;
    };
    // Sets how the token route answers. Concede grants a numbered token. Erro answers 401 with an
    // error and a description. Mensagem answers 200 with only a message and no access_token.
    enum class Token
    {
        Concede,
        Erro,
        Mensagem
    };

    // The handler captures this. servidor is declared after every field atender reads, so those
    // fields are initialised before the server is built, and they outlive it when the object is
    // destroyed.
    FabricanteTeste() : servidor([this](const auto& r) { return atender(r); }) {}

    QString endereco() const { return servidor.endereco(); }

    // Read by atender on each token request, so a test may switch it between requests.
    Token token = Token::Concede;
    // Sent as expires_in with every granted token.
    int expiraEm = 3600;
    // Counts the grants and numbers the tokens: the first grant is tok-1, the second tok-2.
    int tokensConcedidos = 0;
    // The last entry is the requester named in the station's data, so removeLast leaves that
    // requester without a tracker user.
    QList<Usuario> usuarios = {
        {16, QStringLiteral("Suporte"), QStringLiteral("Clientes"), QStringLiteral("suporte@example.com")},
        {17, QStringLiteral("Olga"), QStringLiteral("Observadora"), QStringLiteral("olga@example.com")},
        {20, QStringLiteral("Ana"), QStringLiteral("Analista"), QStringLiteral("ana@example.com")},
        {21, QStringLiteral("Bruno"), QStringLiteral("Membro"), QStringLiteral("bruno@example.com")},
        {22, QStringLiteral("Maria"), QStringLiteral("Souza"),
         QStringLiteral("maria.goncalves@exemplo.com.br")}};
    // The only code the validation route accepts. Any other code gets success false, still with
    // status 200.
    QString codigoValido = QStringLiteral("482913");
    // One map per accepted creation, in arrival order: the five form fields plus the Token header.
    QList<QMap<QString, QString>> usuariosCriados;
    bool recusarCriacao = false; // user creation answers 500
    int esperaValidacaoMs = 0;   // a code's check waits this long before its answer
    int esperaListaMs = 0;       // the tracker's user list too
    int esperaCodigoMs = 0;      // a code's request too
    int esperaCriacaoMs = 0;     // a user's creation too (the user exists before the answer)
    // Public so tests can count its recorded requests by route.
    testing_support::ServidorHttpRotas servidor;

private:
    using R = testing_support::ServidorHttpRotas;
    // Builds a compact JSON body, with a default status of 200 OK.
    static R::Resposta json(const QJsonObject& o, int status = 200, QByteArray motivo = "OK")
    {
        return {status, motivo, "application/json; charset=utf-8",
                QJsonDocument(o).toJson(QJsonDocument::Compact)};
    }
    // Any bearer value that starts with tok- passes, so every token this server granted is
    // accepted whatever its number.
    bool autorizado(const R::Requisicao& r) const
    {
        return r.cabecalhos.value("authorization").startsWith("Bearer tok-");
    }
    // Picks the answer by route alone, except user creation, which also needs POST. Any other
    // route or method gets a 404. The Erro and Mensagem token modes answer before grant_type is
    // checked.
    R::Resposta atender(const R::Requisicao& r)
    {
        const QByteArray rota = r.rota();
        if (rota == "/v1/index.php/auth/token") {
            if (token == Token::Erro)
                return json({{"error", "invalid_client"}, {"error_description", "Cliente desconhecido."}},
                            401, "Unauthorized");
            if (token == Token::Mensagem) return json({{"message", "Serviço em manutenção."}});
            if (r.campoFormulario(QStringLiteral("grant_type")) != QLatin1String("client_credentials"))
                return json({{"error", "unsupported_grant_type"}, {"error_description", "grant_type"}}, 400,
                            "Bad Request");
            // Incremented before the token is built, so the count and the newest token's number
            // always agree.
            ++tokensConcedidos;
            return json(
                {{"access_token", QStringLiteral("tok-%1").arg(tokensConcedidos)}, {"expires_in", expiraEm}});
        }
        if (rota == "/v2/index.php/redmine/usuario/listar") {
            if (!autorizado(r)) return json({{"message", "Token inválido"}}, 401, "Unauthorized");
            // An empty name lists every user. Otherwise only a user whose e-mail equals the name
            // exactly is listed, so a name that matches nobody yields an empty users array, not an
            // error.
            const QString nome = r.parametro(QStringLiteral("name"));
            QJsonArray lista;
            for (const Usuario& u : usuarios)
                if (nome.isEmpty() || u.email == nome)
                    lista.append(QJsonObject{{"id", u.id},
                                             {"firstname", u.nome},
                                             {"lastname", u.sobrenome},
                                             {"login", u.email},
                                             {"mail", u.email}});
            R::Resposta resposta = json({{"users", lista}});
            resposta.esperaMs = esperaListaMs;
            return resposta;
        }
        if (rota == "/v2/index.php/redmine/usuario" && r.metodo == "POST") {
            // Refused before anything is recorded, so neither usuariosCriados nor usuarios
            // changes.
            if (recusarCriacao) return {500, "Internal Server Error", "text/plain", "falha ao criar o usuario"};
            QMap<QString, QString> campos;
            for (const char* c : {"nome", "sobrenome", "email", "usuario", "senha"})
                campos.insert(QString::fromLatin1(c), r.campoFormulario(QString::fromLatin1(c)));
            campos.insert(QStringLiteral("Token"), QString::fromLatin1(r.cabecalhos.value("token")));
            usuariosCriados.append(campos);
            // New ids are 100 plus the creations so far: the first created user gets 101, the
            // second 102. The user is listed before the delayed answer goes out, so a creation cut
            // short by the client still leaves the user in place.
            usuarios.append({100 + int(usuariosCriados.size()), campos[QStringLiteral("nome")],
                             campos[QStringLiteral("sobrenome")], campos[QStringLiteral("email")]});
            R::Resposta resposta{201, "Created", "application/json", "{}"};
            resposta.esperaMs = esperaCriacaoMs;
            return resposta;
        }
        // Always answers success, whatever e-mail is asked for, after esperaCodigoMs.
        if (rota == "/mail/index.php/email/solicitar/codigo") {
            R::Resposta resposta = json({{"success", true}, {"message", "Código enviado."}});
            resposta.esperaMs = esperaCodigoMs;
            return resposta;
        }
        if (rota == "/mail/index.php/email/validar/codigo") {
            // The code arrives as a parameter and is compared exactly with codigoValido.
            R::Resposta resposta = r.parametro(QStringLiteral("codigo")) == codigoValido
                                       ? json({{"success", true}, {"message", "Email validado."}})
                                       : json({{"success", false}, {"message", "Código de validação inválido."}});
            resposta.esperaMs = esperaValidacaoMs;
            return resposta;
        }
        return {404, "Not Found", "text/plain", "not found"};
    }
};

// One workstation for the ticket windows: its own executable folder and Parametros.ini
// (databases from sql/, the ticket hosts), the system services, recorded boxes and screen
// capture, the maker's hosts running.
class TicketsFixture : public ::testing::Test
{
protected:
    // The singleton is destroyed first so that nothing from an earlier test keeps its connections.
    // The executable folder is set before configurar, which writes Parametros.ini there for the
    // new instance to read.
    void SetUp() override
    {
        TSistema::DestruirInstancia();
        ASSERT_TRUE(m_dir.isValid());
        platform::PlatformInfo::setExecutableDirForTests(m_dir.path());
        EscolhaArquivo::limparRespostas();
        // Without a test Redmine a fixed local address is configured, so tests that use no tracker
        // still get a complete file.
        configurar(redmine_teste::endereco().isEmpty() ? QStringLiteral("http://127.0.0.1:9")
                                                       : redmine_teste::endereco());
    }

    void TearDown() override
    {
        // On failure, each box the test showed is reported, because its text often tells why the
        // code under test stopped.
        if (HasFailure())
            for (const auto& c : caixas.shown())
                ADD_FAILURE() << "box shown: " << c.title.toStdString() << ": " << c.text.toStdString();
        EscolhaArquivo::limparRespostas();
        TSistema::DestruirInstancia();
        platform::PlatformInfo::setExecutableDirForTests(QString());
    }

    // Rebuilds the station's configuration: both databases, the tracker, and the maker's server as
    // both the API and the services host. extra is appended after the [REDMINE] lines, so any keys
    // it carries land in that section.
    void configurar(const QString& tracker, const QString& extra = QString())
    {
        TSistema::DestruirInstancia();
        QString texto =
            QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n[CodigoDaEmpresa]"
                           "\nCodEmpresa=0042\n"
                           "[Paths]\nDB=%1\nACESSO=%2\nUSER=user.fdb\n"
                           "[REDMINE]\nServidor=%3\nServidorApi=%4\nServidorServicos=%4\n"
                           "ClienteId=cliente-de-teste\nClienteSegredo=segredo-de-teste\nChaveCliente=%5\n"
                           "PalavraToken=abcdef\nSenhaUsuario=senhadeteste\n")
                .arg(principal.location(), acesso.location(), tracker, fabricante.endereco(),
                     redmine_teste::kChaveCliente) +
            extra;
        // Done after extra is appended, so its lines get CRLF endings too.
        texto.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QFile f(m_dir.filePath(QStringLiteral("Parametros.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written as Windows-1252, so accented text in extra is stored in that encoding.
        f.write(db::Win1252::encode(texto));
        f.close();
        // Sistema() builds a fresh instance after the destroy above, and that instance reads the
        // file just written. The connections are created before they are configured.
        TSistema* s = Sistema();
        s->CriarConexoes();
        s->ConfigurarConexoes();
        s->setUsuarioLogado(QStringLiteral("MARIA"));
    }

    QString exeDir() const { return m_dir.path(); }

    // Files go to an anexos folder under the temporary one, created on demand, and an existing
    // file of the same name is overwritten. The returned path is what tests queue for
    // EscolhaArquivo.
    QString criarArquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = m_dir.filePath(QStringLiteral("anexos/") + nome);
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return caminho;
    }

    // Types the text key by key, accented letters included.
    static void digitar(QWidget* w, const QString& texto)
    {
        // Each character is sent as a key click with Key_unknown and the character as its text, so
        // letters missing from the keyboard map still reach the widget as typed text.
        for (const QChar c : texto)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Runs `acao` on the modal window of type T once `pronta` says so; gives up after 60 s.
    template <typename T>
    static void quandoModal(std::function<void(T*)> acao, std::function<bool(T*)> pronta = {})
    {
        // The timer has no parent. It is stopped and handed to deleteLater both on success and on
        // giving up.
        auto* timer = new QTimer;
        // Shared so that every copy of the lambda measures time from the same start.
        auto relogio = std::make_shared<QElapsedTimer>();
        relogio->start();
        QObject::connect(timer, &QTimer::timeout, [=] {
            auto* j = qobject_cast<T*>(QApplication::activeModalWidget());
            // After 60 s it closes whatever modal is active, even one of the wrong type, so a test
            // blocked in that modal's loop can return.
            if (relogio->elapsed() > 60000) {
                timer->stop();
                timer->deleteLater();
                if (auto* m = QApplication::activeModalWidget()) m->close();
                return;
            }
            // Keeps polling every 10 ms until the active modal is a T and pronta, when given,
            // accepts it.
            if (!j || (pronta && !pronta(j))) return;
            timer->stop();
            timer->deleteLater();
            // Guards the window, because acao may close or delete it.
            QPointer<T> janela(j);
            acao(j);
            // A failed expectation inside must not leave the test waiting on the window.
            if (janela && janela->isVisible()) janela->close();
        });
        timer->start(10);
    }

    // Declared first, so it is destroyed last, after the databases and servers that may use files
    // under it.
    QTemporaryDir m_dir;
    // The locations of these two databases go into the DB and ACESSO paths of the configuration.
    testing_support::TestDatabase principal{testing_support::TestDatabase::Kind::Principal};
    testing_support::TestDatabase acesso{testing_support::TestDatabase::Kind::Acesso};
    FabricanteTeste fabricante;
    // Installed as current for the fixture's lifetime, so boxes shown by the code under test are
    // recorded instead of displayed.
    RecordingMessageBoxes caixas{RecordingMessageBoxes::Install::AsCurrent};
    platform::RecordingCapturaTela captura;
};
