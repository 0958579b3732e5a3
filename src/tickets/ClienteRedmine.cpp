/*
 * Sends the ticket windows' HTTP requests and turns every failure into an ErroHttp whose text
 * starts with a prefix the caller picks. Each request goes through executar, which rethrows
 * transport errors with that prefix and turns an unsuccessful answer into an error holding the
 * status line and the server's error list from motivoResposta. lerJson then parses the body. Every
 * GET builds its own HttpClient inside get, while tracker JSON sends and API user creation share
 * the member m_http. Uploads use their own client, which is limited by stalls rather than by total
 * time. API reads fetch a fresh bearer token from THttpQtx, and API user creation signs with the
 * daily token.
 */
#include "ClienteRedmine.h"

#include "RotinasTicket.h"
#include "THttpQtx.h"
#include "core/TextoRotinas.h"
#include "framework/ErroHttp.h"
#include "framework/HttpClient.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

// The User-Agent sent on tracker, upload and services requests; ConsultarApi sends only its
// Authorization header.
const QString ClienteRedmine::kAgente = QStringLiteral("Mozilla/3.0 (compatible; Indy Library)");

namespace {

// The GET prefix takes the label and then a carriage return, so the reason starts on its own line:
// rotulo "Login" gives "Erro na Requisição - Login\r" followed by the reason.
const QString kErroGet = QStringLiteral("Erro na Requisição - ");
const QString kErroEnvio = QStringLiteral("Erro na Requisição.\r");

// The status line, and the error list a Redmine 422 carries, so the user sees why.
QString motivoResposta(const HttpClient::Resposta& r)
{
    // The status line always comes first, then each string of "errors", then "error" and "message"
    // when they are strings. A body that is not a JSON object adds nothing, so only the status
    // line remains.
    QString motivo = QString::fromLatin1(r.linhaStatus);
    const QJsonObject json = QJsonDocument::fromJson(r.corpo).object();
    QStringList erros;
    for (const QJsonValue& e : json.value(QStringLiteral("errors")).toArray())
        erros.append(e.toString());
    if (json.value(QStringLiteral("error")).isString())
        erros.append(json.value(QStringLiteral("error")).toString());
    if (json.value(QStringLiteral("message")).isString())
        erros.append(json.value(QStringLiteral("message")).toString());
    if (!erros.isEmpty()) motivo += QLatin1Char('\r') + erros.join(QLatin1Char('\r'));
    return motivo;
}

QJsonObject lerJson(const HttpClient::Resposta& r, const QString& prefixo)
{
    // An empty or whitespace-only success body reads as an empty object instead of an error, so
    // callers see absent keys as default values.
    if (r.corpo.trimmed().isEmpty()) return {};
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo, &erro);
    // A body that parses but is an array or a scalar is rejected like malformed JSON. The error
    // keeps the answer's status.
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        throw ErroHttp(prefixo + QStringLiteral("Resposta inválida: ") + erro.errorString(),
                       erro.errorString(), int(r.status));
    return doc.object();
}

// Runs a request; a failure to connect or an answer other than success becomes an error
// with the caller's prefix.
HttpClient::Resposta executar(HttpClient& http, const HttpClient::Requisicao& r, const QString& prefixo)
{
    HttpClient::Resposta resposta;
    try {
        resposta = http.Executar(r);
    } catch (const ErroHttp& e) {
        // Transport failures keep their own error and only gain the caller's prefix.
        throw e.comPrefixo(prefixo);
    }
    if (!resposta.sucesso()) {
        const QString motivo = motivoResposta(resposta);
        // The reason is also stored apart from the prefixed text, together with the status, so
        // LogarTracker can rebuild the message and tell refusals from missing answers.
        throw ErroHttp(prefixo + motivo, motivo, int(resposta.status));
    }
    return resposta;
}

} // namespace

ClienteRedmine::ClienteRedmine(ConfiguracaoTickets configuracao)
    : m_cfg(std::move(configuracao)), m_http(std::make_unique<HttpClient>())
{
}

ClienteRedmine::~ClienteRedmine() = default;

QString ClienteRedmine::TokenDiario(const QString& valor) const
{
    // Derived from the value, the configured word and today's date, so the same value yields a
    // different token on another day. It is recomputed on each call.
    return RotinasTicket::TokenDiario(valor, m_cfg.palavraToken, QDate::currentDate());
}

QList<QByteArray> ClienteRedmine::cabecalhosTracker() const
{
    return {"Accept: text/html, */*", "User-Agent: " + kAgente.toLatin1(),
            "Content-Type: application/json;charset=utf-8"};
}

QJsonObject ClienteRedmine::get(const QByteArray& url, const QList<QByteArray>& cabecalhos,
                                const QString& rotulo, int tempoTotalMs)
{
    const QString prefixo = kErroGet + rotulo + QLatin1Char('\r');
    HttpClient http;
    // Zero or negative leaves the client's default limit; only ConsultarApi passes a limit (5000
    // ms).
    if (tempoTotalMs > 0) http.setTempoTotalMs(tempoTotalMs);
    HttpClient::Requisicao r;
    r.url = QString::fromLatin1(url);
    r.cabecalhos = cabecalhos;
    r.seguirRedirecionamentos = true;
    const HttpClient::Resposta resposta = executar(http, r, prefixo);
    return lerJson(resposta, prefixo);
}

QJsonObject ClienteRedmine::ConsultarTracker(const QString& url, const QString& rotulo)
{
    return get(RotinasTicket::CodificarUrl(url), cabecalhosTracker(), rotulo);
}

HttpClient::Resposta ClienteRedmine::enviarJsonTracker(const QByteArray& metodo, const QString& url,
                                                      const QJsonObject& corpo)
{
    HttpClient::Requisicao r;
    r.metodo = metodo;
    r.url = QString::fromLatin1(RotinasTicket::CodificarUrl(url));
    r.corpo = QJsonDocument(corpo).toJson(QJsonDocument::Compact);
    r.cabecalhos = cabecalhosTracker();
    r.seguirRedirecionamentos = true;
    // Uses the shared m_http, unlike get, which builds a client per call.
    return executar(*m_http, r, kErroEnvio);
}

QJsonObject ClienteRedmine::EnviarTracker(const QString& url, const QJsonObject& corpo)
{
    // POST answers are parsed. AtualizarTracker below discards the PUT answer, so an empty or
    // non-JSON body there does not fail.
    return lerJson(enviarJsonTracker("POST", url, corpo), kErroEnvio);
}

void ClienteRedmine::AtualizarTracker(const QString& url, const QJsonObject& corpo)
{
    enviarJsonTracker("PUT", url, corpo);
}

QString ClienteRedmine::EnviarArquivoTracker(const QString& chave, const QString& caminho,
                                             const QString& nomeArquivo)
{
    const QString prefixo =
        QStringLiteral("Erro ao gerar Token do arquivo ") + nomeArquivo + QLatin1Char('\r');
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroHttp(prefixo + arquivo.errorString(), arquivo.errorString());
    HttpClient::Requisicao r;
    r.metodo = "POST";
    // The key and the file name are encoded as query values, so a name holding spaces or "&" stays
    // one parameter.
    r.url = UrlTracker(QStringLiteral("/uploads.json?key=") + RotinasTicket::CodificarValor(chave) +
                       QStringLiteral("&filename=") + RotinasTicket::CodificarValor(nomeArquivo));
    // The whole file is read into memory as the request body.
    r.corpo = arquivo.readAll();
    r.cabecalhos = {"Accept: text/html, */*", "User-Agent: " + kAgente.toLatin1(),
                    "Content-Type: application/octet-stream"};
    r.seguirRedirecionamentos = true;
    // A large file on a slow line may take long: what ends it is a stall, not the clock.
    HttpClient envio;
    envio.setTempoTotalMs(0);
    envio.setTempoParadoS(kTempoParadoEnvioS);
    const HttpClient::Resposta resposta = executar(envio, r, prefixo);
    // Expects {"upload":{"token":...}}. A missing key at any level, or a body that is not JSON,
    // yields an empty string, which is thrown below as an error.
    const QString token = QJsonDocument::fromJson(resposta.corpo)
                              .object()
                              .value(QStringLiteral("upload"))
                              .toObject()
                              .value(QStringLiteral("token"))
                              .toString();
    if (token.isEmpty())
        throw ErroHttp(prefixo + QStringLiteral("Resposta sem token."), QStringLiteral("Resposta sem token."),
                       int(resposta.status));
    return token;
}

ClienteRedmine::UsuarioLogado ClienteRedmine::LogarTracker(const QString& usuario, const QString& senha)
{
    // HTTP Basic credentials: "user:password" in Base64, sent only on this request.
    const QString basico =
        QStringLiteral("Basic ") + TextoRotinas::CodificarBase64(usuario + QLatin1Char(':') + senha);
    QJsonObject json;
    try {
        json = get(RotinasTicket::CodificarUrl(UrlTracker(QStringLiteral("/users/current.json"))),
                   {"Accept: text/html, */*", "User-Agent: " + kAgente.toLatin1(),
                    "Content-Type: application/json;charset=utf-8", "Authorization: " + basico.toLatin1()},
                   QStringLiteral("Login"));
    } catch (const ErroHttp& e) {
        // An error with status 0 passes up unchanged. Any error carrying an HTTP status is
        // reported as a refused login with the server's reason.
        if (e.status() == 0) throw;
        throw ErroHttp(QStringLiteral("Usuário e/ou Senha Inválidos.\r") + e.motivo(), e.motivo(),
                       e.status());
    }
    const QJsonObject user = json.value(QStringLiteral("user")).toObject();
    // A success body without "user" gives id 0 and an empty key.
    return {user.value(QStringLiteral("id")).toInt(), user.value(QStringLiteral("api_key")).toString()};
}

QJsonObject ClienteRedmine::ConsultarApi(const QString& url, const QString& rotulo)
{
    // A token per call: the grant is cheap and a held one would outlive its window.
    THttpQtx qtx(m_cfg.servidorApi, m_cfg.clienteId, m_cfg.clienteSegredo);
    const QString token = qtx.ObterToken();
    // The API read is capped at 5000 ms in total, and the token goes only in the Authorization
    // header.
    return get(RotinasTicket::CodificarUrl(url), {"Authorization: Bearer " + token.toLatin1()}, rotulo, 5000);
}

void ClienteRedmine::CriarUsuarioApi(const QString& nome, const QString& sobrenome, const QString& email)
{
    HttpClient::Requisicao r;
    r.metodo = "POST";
    r.url = UrlApi(QStringLiteral("/v2/index.php/redmine/usuario"));
    // Form-encoded fields: the e-mail doubles as the user name, and every user created this way
    // gets the configured password.
    r.corpo = HttpClient::CodificarFormulario({{QStringLiteral("nome"), nome},
                                               {QStringLiteral("sobrenome"), sobrenome},
                                               {QStringLiteral("email"), email},
                                               {QStringLiteral("usuario"), email},
                                               {QStringLiteral("senha"), m_cfg.senhaUsuario}});
    r.cabecalhos = {"Content-Type: application/x-www-form-urlencoded", "Accept: text/html, */*",
                    "Token: " + TokenDiario(QStringLiteral("integracao")).toLatin1()};
    // The answer body is ignored; only a successful status matters.
    executar(*m_http, r, kErroEnvio);
}

QJsonObject ClienteRedmine::ConsultarServicos(const QString& url, const QString& rotulo)
{
    // No Content-Type header, since a GET carries no body.
    return get(RotinasTicket::CodificarUrl(url),
               {"Accept: text/html, */*", "User-Agent: " + kAgente.toLatin1()}, rotulo);
}
