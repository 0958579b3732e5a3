/*
 * Sends HTTP requests through a fresh libcurl easy handle on each call. Executar builds the handle
 * from a Requisicao, gathers the body and header lines into a Resposta through the two callbacks,
 * and turns transfer failures into ErroHttp and a callback abort into ErroCancelado.
 * PostarFormulario builds a form-encoded POST on top of it and treats an unsuccessful answer as an
 * ErroHttp carrying the status. DecodificarCorpo turns the body into text by the charset in its
 * Content-Type. Global libcurl set-up runs once per process, before the first handle.
 */
#include "HttpClient.h"

#include "ErroHttp.h"
#include "db/Win1252.h"
#include "platform/ProxyAmbiente.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <QStringDecoder>
#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// The trailing carriage return puts the reason on its own line under the prefix in the error box.
const QString kPrefixoErro = QStringLiteral("Erro na Requisição.") + QLatin1Char('\r');

void iniciarCurl()
{
    // Global set-up is not thread safe; done once, before the first handle.
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using Resposta = HttpClient::Resposta;

size_t receberCorpo(char* dados, size_t tamanho, size_t quantos, void* usuario)
{
    // Returning any count other than the full size would make libcurl abort the transfer with a
    // write error.
    static_cast<Resposta*>(usuario)->corpo.append(dados, static_cast<qsizetype>(tamanho * quantos));
    return tamanho * quantos;
}

size_t receberCabecalho(char* dados, size_t tamanho, size_t quantos, void* usuario)
{
    auto* r = static_cast<Resposta*>(usuario);
    const QByteArray linha = QByteArray(dados, static_cast<qsizetype>(tamanho * quantos)).trimmed();
    // An interim answer (100 Continue) comes first; the final one replaces what it said.
    if (linha.startsWith("HTTP/")) {
        r->linhaStatus = linha;
        r->contentType.clear();
    } else if (linha.toLower().startsWith("content-type:")) {
        // 13 is the length of "content-type:", so only the value is kept.
        r->contentType = linha.mid(13).trimmed();
    }
    return tamanho * quantos;
}

} // namespace

// Fields keep their order and both names and values are percent-encoded: a field "a b" with value
// "x&y" gives "a%20b=x%26y"; no fields give an empty body.
QByteArray HttpClient::CodificarFormulario(const Campos& campos)
{
    QByteArray corpo;
    for (const auto& [nome, valor] : campos) {
        if (!corpo.isEmpty()) corpo.append('&');
        corpo.append(QUrl::toPercentEncoding(nome)).append('=').append(QUrl::toPercentEncoding(valor));
    }
    return corpo;
}

QString HttpClient::DecodificarCorpo(const QByteArray& corpo, const QByteArray& contentType)
{
    QByteArray charset;
    for (const QByteArray& parte : contentType.split(';')) {
        const QByteArray p = parte.trimmed();
        // The last charset parameter wins and quotes are dropped: `text/html;
        // charset="ISO-8859-1"` gives iso-8859-1 and so Latin-1.
        if (p.toLower().startsWith("charset=")) charset = p.mid(8).trimmed().toLower().replace('"', "");
    }
    if (charset.isEmpty() || charset == "utf-8" || charset == "utf8") return QString::fromUtf8(corpo);
    if (charset == "windows-1252" || charset == "cp1252") return db::Win1252::decode(corpo);
    if (charset == "iso-8859-1" || charset == "latin1") return QString::fromLatin1(corpo);
    QStringDecoder decoder(charset.constData());
    // A charset QStringDecoder does not know falls back to UTF-8 rather than failing.
    return decoder.isValid() ? decoder.decode(corpo) : QString::fromUtf8(corpo);
}

HttpClient::Resposta HttpClient::Executar(const Requisicao& requisicao)
{
    iniciarCurl();
    // The owning pointer frees the handle on every exit, including the throws below.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) throw ErroHttp(kPrefixoErro + QStringLiteral("Não foi possível iniciar o cliente HTTP."));
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> cabecalhos(nullptr, &curl_slist_free_all);
    curl_slist* lista = nullptr;
    for (const QByteArray& linha : requisicao.cabecalhos)
        lista = curl_slist_append(lista, linha.constData());
    // No "Expect: 100-continue" round trip: bodies here are small or the server reads them anyway.
    lista = curl_slist_append(lista, "Expect:");
    // The header list must outlive curl_easy_perform, so ownership passes to a holder that frees
    // it at the end of the call.
    cabecalhos.reset(lista);

    const QByteArray endereco = requisicao.url.toUtf8();
    Resposta resposta;
    char erro[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, endereco.constData());
    // PUT is sent as a POST whose method name is overridden, so its body goes out the same way;
    // any other method but GET only gets its name, with no body.
    if (requisicao.metodo == "POST" || requisicao.metodo == "PUT") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // libcurl does not copy the POSTFIELDS data, so the request body must stay alive until the
        // transfer ends, which holds because requisicao is borrowed for the whole call.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, requisicao.corpo.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(requisicao.corpo.size()));
        if (requisicao.metodo == "PUT") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
    } else if (requisicao.metodo != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, requisicao.metodo.constData());
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &receberCorpo);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &receberCabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &resposta);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_tempoConexaoMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(m_tempoTotalMs));
    if (m_tempoParadoS > 0) {
        // A transfer that stays below 1 byte per second for m_tempoParadoS seconds is aborted as a
        // time-out; at 0 no such limit is set.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_tempoParadoS));
    }
    // Keeps libcurl from using signals for its time-outs, which is required when requests run on
    // threads other than the main one.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A name lookup stuck in the system's resolver does not hold the end of the request (a
    // window's close waits for it otherwise).
#if LIBCURL_VERSION_NUM >= 0x075700
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
#endif
    if (requisicao.seguirRedirecionamentos) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    }
    // The environment's proxy, as the downloads and any program on the station use it;
    // loopback addresses go direct.
    const QByteArray semProxy = platform::ProxyAmbiente::SemProxy();
    curl_easy_setopt(h, CURLOPT_NOPROXY, semProxy.constData());
    // On a window's background worker, "Cancelar" cuts the request.
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &platform::TrabalhoSegundoPlano::ProgressoCurl);
    // Without turning progress on, libcurl never calls the transfer-info callback and the cancel
    // would have no effect.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    platform::TrabalhoSegundoPlano::PararSeCancelado();
    const CURLcode codigo = curl_easy_perform(h);
    // libcurl returns this code when the progress callback asks to stop, so it is reported as a
    // cancellation, not as a failed request.
    if (codigo == CURLE_ABORTED_BY_CALLBACK) throw platform::ErroCancelado();
    if (codigo != CURLE_OK) {
        const QString motivo =
            erro[0] ? QString::fromLocal8Bit(erro) : QString::fromUtf8(curl_easy_strerror(codigo));
        ErroHttp falha(kPrefixoErro + motivo, motivo);
        // These codes all fail before anything reaches the server, so ErroHttp::recusado() can
        // treat the request as surely not acted on.
        falha.setNaoEnviado(codigo == CURLE_UNSUPPORTED_PROTOCOL || codigo == CURLE_URL_MALFORMAT ||
                            codigo == CURLE_COULDNT_RESOLVE_PROXY || codigo == CURLE_COULDNT_RESOLVE_HOST ||
                            codigo == CURLE_COULDNT_CONNECT || codigo == CURLE_SSL_CONNECT_ERROR);
        throw falha;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &resposta.status);
    // When no status line was captured, one is made from the numeric status, such as "HTTP 200".
    if (resposta.linhaStatus.isEmpty()) resposta.linhaStatus = "HTTP " + QByteArray::number(resposta.status);
    return resposta;
}

QString HttpClient::PostarFormulario(const QString& url, const Campos& campos)
{
    Requisicao r;
    r.metodo = "POST";
    r.url = url;
    r.corpo = CodificarFormulario(campos);
    r.cabecalhos = {"Content-Type: application/x-www-form-urlencoded", "Accept: application/json, text/html, */*"};
    const Resposta resposta = Executar(r);
    // The status line becomes both the message and the reason, and the status goes along so the
    // caller's ErroHttp can tell a refusal from a gateway error.
    if (!resposta.sucesso()) {
        const QString linha = QString::fromLatin1(resposta.linhaStatus);
        throw ErroHttp(kPrefixoErro + linha, linha, static_cast<int>(resposta.status));
    }
    return resposta.texto();
}
