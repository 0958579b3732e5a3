/*
 * Obtains an access token from the maker's API by a client-credentials POST and caches it until
 * the injected clock passes the expiry the answer gave. Errors in the JSON body are checked before
 * the HTTP status, because a refusal comes with its own words.
 */
#include "THttpQtx.h"

#include "core/ESistemaError.h"
#include "framework/ErroHttp.h"
#include "framework/HttpClient.h"

#include <QJsonDocument>
#include <QJsonObject>

const QString THttpQtx::kCaminhoToken = QStringLiteral("/v1/index.php/auth/token");
const QString THttpQtx::kPrefixoErro = QStringLiteral("Erro ao gerar o Token da Zelvar Sistemas");

THttpQtx::THttpQtx(const QString& servidor, const QString& clienteId, const QString& clienteSegredo,
                   std::shared_ptr<HttpClient> http)
    : m_servidor(servidor), m_clienteId(clienteId), m_clienteSegredo(clienteSegredo), m_http(std::move(http)),
      m_relogio([] { return QDateTime::currentDateTime(); })
{
    // With no shared client given, one is made here, so m_http is never null in ObterToken.
    if (!m_http) m_http = std::make_shared<HttpClient>();
}

THttpQtx::~THttpQtx() = default;

QString THttpQtx::ObterToken()
{
    if (!m_token.isEmpty() && m_relogio() <= m_expiracao) return m_token;
    // Cleared before the request, so any throw below leaves no token held.
    m_token.clear();

    HttpClient::Requisicao r;
    r.metodo = "POST";
    r.url = m_servidor + kCaminhoToken;
    r.cabecalhos = {"Accept: application/json", "Content-Type: application/x-www-form-urlencoded"};
    r.corpo =
        HttpClient::CodificarFormulario({{QStringLiteral("grant_type"), QStringLiteral("client_credentials")},
                                         {QStringLiteral("client_id"), m_clienteId},
                                         {QStringLiteral("client_secret"), m_clienteSegredo}});
    const HttpClient::Resposta resposta = m_http->Executar(r);
    const QJsonObject json = QJsonDocument::fromJson(resposta.corpo).object();
    // A refusal comes as JSON, often with a 4xx status: its words say more than the status.
    if (json.contains(QStringLiteral("error")))
        throw ESistemaError(kPrefixoErro + QStringLiteral("\r\r") +
                            json.value(QStringLiteral("error_description")).toString());
    if (json.contains(QStringLiteral("message")))
        throw ESistemaError(kPrefixoErro + QStringLiteral("\r\r") +
                            json.value(QStringLiteral("message")).toString());
    // Reached only when the body carried neither error nor message.
    if (!resposta.sucesso()) {
        const QString linha = QString::fromLatin1(resposta.linhaStatus);
        throw ErroHttp(QStringLiteral("Erro na Requisição - Token\r") + linha, linha, int(resposta.status));
    }
    const QString token = json.value(QStringLiteral("access_token")).toString();
    if (token.isEmpty()) throw ESistemaError(kPrefixoErro + QStringLiteral("\r\rResposta sem access_token."));
    // Expiry is measured from the clock after the answer: expires_in 3600 keeps the token for an
    // hour, while a missing expires_in reads as 0, so the next call at a later time asks again.
    m_expiracao = m_relogio().addSecs(json.value(QStringLiteral("expires_in")).toVariant().toLongLong());
    m_token = token;
    return m_token;
}
