#include "HttpClient.h"

#include "ErroHttp.h"
#include "db/Win1252.h"

#include <QStringDecoder>
#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

const QString kPrefixoErro = QStringLiteral("Erro na Requisição.") + QLatin1Char('\r');

void iniciarCurl()
{
    // Global set-up is not thread safe; done once, before the first handle.
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Resposta
{
    QByteArray corpo;
    QByteArray linhaStatus;
    QByteArray contentType;
};

size_t receberCorpo(char* dados, size_t tamanho, size_t quantos, void* usuario)
{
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
        r->contentType = linha.mid(13).trimmed();
    }
    return tamanho * quantos;
}

} // namespace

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
        if (p.toLower().startsWith("charset=")) charset = p.mid(8).trimmed().toLower().replace('"', "");
    }
    if (charset.isEmpty() || charset == "utf-8" || charset == "utf8") return QString::fromUtf8(corpo);
    if (charset == "windows-1252" || charset == "cp1252") return db::Win1252::decode(corpo);
    if (charset == "iso-8859-1" || charset == "latin1") return QString::fromLatin1(corpo);
    QStringDecoder decoder(charset.constData());
    return decoder.isValid() ? decoder.decode(corpo) : QString::fromUtf8(corpo);
}

QString HttpClient::PostarFormulario(const QString& url, const Campos& campos)
{
    iniciarCurl();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) throw ErroHttp(kPrefixoErro + QStringLiteral("Não foi possível iniciar o cliente HTTP."));
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> cabecalhos(nullptr, &curl_slist_free_all);
    curl_slist* lista = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    lista = curl_slist_append(lista, "Accept: application/json, text/html, */*");
    // No "Expect: 100-continue" round trip for a small form.
    lista = curl_slist_append(lista, "Expect:");
    cabecalhos.reset(lista);

    const QByteArray endereco = url.toUtf8();
    const QByteArray corpo = CodificarFormulario(campos);
    Resposta resposta;
    char erro[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, endereco.constData());
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, corpo.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(corpo.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &receberCorpo);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &receberCabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &resposta);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_tempoConexaoMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(m_tempoTotalMs));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The service is reached directly; a proxy from the environment would be a surprise.
    curl_easy_setopt(h, CURLOPT_PROXY, "");

    const CURLcode codigo = curl_easy_perform(h);
    if (codigo != CURLE_OK) {
        const QString motivo =
            erro[0] ? QString::fromLocal8Bit(erro) : QString::fromUtf8(curl_easy_strerror(codigo));
        throw ErroHttp(kPrefixoErro + motivo);
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        const QString linha = resposta.linhaStatus.isEmpty() ? QStringLiteral("HTTP %1").arg(status)
                                                             : QString::fromLatin1(resposta.linhaStatus);
        throw ErroHttp(kPrefixoErro + linha);
    }
    return DecodificarCorpo(resposta.corpo, resposta.contentType);
}
