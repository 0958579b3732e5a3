/*
 * Downloads the NCM list from a JSON web service and turns it into "code;description" lines in the
 * form LerLinhaLista reads. TodasAsPaginas requests page 1 to learn the page count, then the
 * remaining pages in order. Each page goes through CorpoRequisicao, then postar (a blocking
 * libcurl POST), then LerResposta, which appends the usable entries. Network failures and non-2xx
 * replies become ErroHttp, a cancel becomes ErroCancelado, and a malformed reply becomes
 * ESistemaError.
 */
#include "ServicoNcmOmie.h"

#include "core/ESistemaError.h"
#include "core/TSistema.h"
#include "core/TextoRotinas.h"
#include "framework/ErroHttp.h"
#include "platform/ProxyAmbiente.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>

const QString ServicoNcmOmie::kServidorPadrao = QStringLiteral("https://app.omie.com.br");
const QString ServicoNcmOmie::kCaminho = QStringLiteral("/api/v1/produtos/ncm/");
const QString ServicoNcmOmie::kAppKeyPadrao = QStringLiteral("00000000000");
const QString ServicoNcmOmie::kAppSecretPadrao = QStringLiteral("00000000000000000000000000000000");

namespace {

// Every ErroHttp message starts with this prefix, then a carriage return, then the cause.
const QString kPrefixoErro = QStringLiteral("Erro na Requisição.") + QLatin1Char('\r');

struct Resposta
{
    QByteArray corpo;
    QByteArray linhaStatus;
};

// libcurl write callback: appends each chunk to the body. Returning the full size tells libcurl
// the data was taken; anything less would abort the transfer.
size_t receber(char* dados, size_t tamanho, size_t quantos, void* usuario)
{
    static_cast<Resposta*>(usuario)->corpo.append(dados, static_cast<qsizetype>(tamanho * quantos));
    return tamanho * quantos;
}

// Called once per header line. The last status line received is the one kept.
size_t cabecalho(char* dados, size_t tamanho, size_t quantos, void* usuario)
{
    const QByteArray linha = QByteArray(dados, static_cast<qsizetype>(tamanho * quantos)).trimmed();
    if (linha.startsWith("HTTP/")) static_cast<Resposta*>(usuario)->linhaStatus = linha;
    return tamanho * quantos;
}

} // namespace

QString ServicoNcmOmie::ServidorConfigurado()
{
    QString servidor = TSistema::LerIni(QStringLiteral("Omie"), QStringLiteral("Servidor")).trimmed();
    if (servidor.isEmpty() || servidor == QLatin1String("ERRO")) return kServidorPadrao;
    while (servidor.endsWith(QLatin1Char('/')))
        servidor.chop(1);
    if (!servidor.contains(QStringLiteral("://"))) servidor.prepend(QStringLiteral("https://"));
    return servidor;
}

ServicoNcmOmie::ServicoNcmOmie(QString servidor, QString appKey, QString appSecret)
    : m_servidor(std::move(servidor)), m_appKey(std::move(appKey)), m_appSecret(std::move(appSecret))
{
    if (m_appKey.isEmpty()) m_appKey = kAppKeyPadrao;
    if (m_appSecret.isEmpty()) m_appSecret = kAppSecretPadrao;
}

QByteArray ServicoNcmOmie::CorpoRequisicao(const QString& appKey, const QString& appSecret, int pagina)
{
    // Pages count from 1 with 50 records each, and param is sent as a one-element array.
    QJsonObject param{{QStringLiteral("nPagina"), pagina}, {QStringLiteral("nRegPorPagina"), 50}};
    QJsonObject corpo{{QStringLiteral("call"), QStringLiteral("ListarNCM")},
                      {QStringLiteral("app_key"), appKey},
                      {QStringLiteral("app_secret"), appSecret},
                      {QStringLiteral("param"), QJsonArray{param}}};
    return QJsonDocument(corpo).toJson(QJsonDocument::Compact);
}

QString ServicoNcmOmie::LimparDescricao(const QString& descricao)
{
    QString d = TextoRotinas::RemoverAcentosEspeciais(descricao);
    // A line break or other control character would break the line, or the list's import.
    for (QChar& c : d)
        if (c.unicode() < 0x20) c = QLatin1Char(' ');
    // Removing ";" keeps the description from adding a field to the line. For example, "A-B; C"
    // becomes "AB C".
    for (const char* tirar : {"--", "-", "=", ";"})
        d.remove(QLatin1String(tirar));
    return d.toUpper();
}

int ServicoNcmOmie::LerResposta(const QByteArray& resposta, QStringList& linhas)
{
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(resposta, &erro);
    // A reply that is not a JSON object, or lacks the list or the page count, throws. A bad entry
    // inside the list is only skipped.
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        throw ESistemaError(QStringLiteral("Resposta inválida do serviço de NCM: %1")
                                .arg(erro.error != QJsonParseError::NoError ? erro.errorString()
                                                                            : QStringLiteral("não é um objeto")));
    const QJsonObject obj = doc.object();
    if (!obj.value(QStringLiteral("listaNCM")).isArray() || !obj.value(QStringLiteral("nTotPaginas")).isDouble())
        throw ESistemaError(
            QStringLiteral("Resposta inválida do serviço de NCM: faltam \"listaNCM\" ou \"nTotPaginas\"."));
    for (const QJsonValue& v : obj.value(QStringLiteral("listaNCM")).toArray()) {
        const QJsonObject ncm = v.toObject();
        // Dots are removed, so "8471.30.12" becomes "84713012". Only 4- or 8-character codes other
        // than 00000000 go on.
        const QString codigo = ncm.value(QStringLiteral("cCodigo")).toString().remove(QLatin1Char('.'));
        if ((codigo.size() != 4 && codigo.size() != 8) || codigo == QLatin1String("00000000")) continue;
        // Only digits make a code; anything else would stop the import of the list at that line.
        if (std::any_of(codigo.cbegin(), codigo.cend(), [](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); }))
            continue;
        linhas.append(codigo + QLatin1Char(';') + LimparDescricao(ncm.value(QStringLiteral("cDescricao")).toString()));
    }
    return obj.value(QStringLiteral("nTotPaginas")).toInt();
}

int ServicoNcmOmie::Pagina(int pagina, QStringList& linhas)
{
    return LerResposta(postar(CorpoRequisicao(m_appKey, m_appSecret, pagina)), linhas);
}

QStringList ServicoNcmOmie::TodasAsPaginas(const std::function<void(int, int)>& aoLerPagina)
{
    QStringList linhas;
    const int total = Pagina(1, linhas);
    if (aoLerPagina) aoLerPagina(1, total);
    // With a total of 3, pages 2 and 3 follow page 1, each reported as (page, total). A total of 0
    // or 1 makes no further request.
    for (int p = 2; p <= total; ++p) {
        platform::TrabalhoSegundoPlano::PararSeCancelado();
        Pagina(p, linhas);
        if (aoLerPagina) aoLerPagina(p, total);
    }
    return linhas;
}

QByteArray ServicoNcmOmie::postar(const QByteArray& corpo)
{
    static std::once_flag uma;
    // curl_global_init is not thread-safe and must run once per process; call_once ensures that
    // even when two downloads start together.
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // The handle and the header list are freed by their unique_ptrs on every path, including the
    // throws below.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) throw ErroHttp(kPrefixoErro + QStringLiteral("Não foi possível iniciar o cliente HTTP."));
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> cabecalhos(nullptr, &curl_slist_free_all);
    curl_slist* lista = curl_slist_append(nullptr, "Content-Type: application/json;charset=utf-8");
    lista = curl_slist_append(lista, "Accept: text/html, */*");
    // An empty "Expect:" stops libcurl from sending "Expect: 100-continue" and waiting for the
    // server's go-ahead before the body.
    lista = curl_slist_append(lista, "Expect:");
    cabecalhos.reset(lista);

    const QByteArray endereco = (m_servidor + kCaminho).toUtf8();
    Resposta resposta;
    // corpo and this buffer must stay alive through curl_easy_perform, because libcurl uses them
    // by pointer.
    char erro[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, endereco.constData());
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, corpo.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(corpo.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &receber);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &cabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &resposta);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(TempoTotalMs));
    // Keeps libcurl's timeouts from using signals, which it needs when a transfer runs off the
    // main thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The environment's proxy, as for any program on the station; loopback goes direct.
    const QByteArray semProxy = platform::ProxyAmbiente::SemProxy();
    curl_easy_setopt(h, CURLOPT_NOPROXY, semProxy.constData());
    // "Cancelar" on the window's worker cuts the request.
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &platform::TrabalhoSegundoPlano::ProgressoCurl);
    // Progress callbacks are off by default; without this line, the cancel hook above is never
    // called.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    const CURLcode codigo = curl_easy_perform(h);
    // This code arises from a callback returning non-zero, so it is reported as a cancel, not a
    // network failure.
    if (codigo == CURLE_ABORTED_BY_CALLBACK) throw platform::ErroCancelado();
    if (codigo != CURLE_OK)
        throw ErroHttp(kPrefixoErro +
                       (erro[0] ? QString::fromLocal8Bit(erro) : QString::fromUtf8(curl_easy_strerror(codigo))));
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // Any non-2xx status fails. For example, a 500 whose body has {"faultstring":"X"} yields the
    // status line, " - X", after the prefix.
    if (status < 200 || status >= 300) {
        QString texto = resposta.linhaStatus.isEmpty() ? QStringLiteral("HTTP %1").arg(status)
                                                       : QString::fromLatin1(resposta.linhaStatus);
        // The service says why in a JSON fault.
        const QJsonObject falha = QJsonDocument::fromJson(resposta.corpo).object();
        const QString motivo = falha.value(QStringLiteral("faultstring")).toString();
        if (!motivo.isEmpty()) texto += QStringLiteral(" - ") + motivo;
        throw ErroHttp(kPrefixoErro + texto);
    }
    return resposta.corpo;
}
