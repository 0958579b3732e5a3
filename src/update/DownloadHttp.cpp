/*
 * Fetches one URL into a local file with libcurl, on the calling thread. Baixar sets up a
 * QSaveFile and an easy handle whose three callbacks share one Transferencia: gravar writes the
 * body and keeps its first bytes, cabecalho keeps the last status line and content type, and
 * progresso relays progress and can abort. After the transfer the outcome is checked in order
 * (cancel, write failure, transport error, status, empty or short body, a page where a list is
 * expected). Any refusal throws ErroDownload, and only a transfer that passes every check is
 * committed over the destination.
 */
#include "DownloadHttp.h"

#include "ErroDownload.h"
#include "TUpdateService.h"
#include "platform/ProxyAmbiente.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// Starts transfer errors; the carriage return separates this prefix from the detail that follows
// it.
const QString kPrefixoErro = QStringLiteral("Erro na Requisição.") + QLatin1Char('\r');

void iniciarCurl()
{
    // curl_global_init runs once per process, whichever thread downloads first.
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared by the three callbacks of one transfer; it lives on Baixar's stack for the whole
// curl_easy_perform call.
struct Transferencia
{
    QSaveFile* arquivo;
    TUpdateService* servico;
    bool falhaGravacao = false;
    bool cancelada = false;
    QByteArray linhaStatus;
    QByteArray contentType;
    QByteArray inicio; // the body's first bytes, to tell a page from a list
    qint64 recebidos = 0;
};

// Returning fewer bytes than given makes libcurl abort with a write error; the flag lets Baixar
// report it as a disk failure instead.
size_t gravar(char* dados, size_t tamanho, size_t quantos, void* usuario)
{
    auto* t = static_cast<Transferencia*>(usuario);
    const auto n = static_cast<qint64>(tamanho * quantos);
    if (t->arquivo->write(dados, n) != n) {
        t->falhaGravacao = true;
        return 0;
    }
    // Keeps only the first 64 body bytes: a first chunk of 100 bytes stores 64; a first chunk of
    // 10 stores 10 and the next chunk adds up to 54.
    if (t->inicio.size() < 64) t->inicio.append(dados, qMin<qint64>(n, 64 - t->inicio.size()));
    t->recebidos += n;
    return tamanho * quantos;
}

size_t cabecalho(char* dados, size_t tamanho, size_t quantos, void* usuario)
{
    const QByteArray linha = QByteArray(dados, static_cast<qsizetype>(tamanho * quantos)).trimmed();
    auto* t = static_cast<Transferencia*>(usuario);
    // Each response of a redirect chain starts with a status line, so clearing the type here
    // leaves only the final response's headers.
    if (linha.startsWith("HTTP/")) {
        t->linhaStatus = linha;
        t->contentType.clear();
    } else if (linha.toLower().startsWith("content-type:")) {
        // 13 is the length of "content-type:"; the value is lower-cased for the html test in
        // Baixar.
        t->contentType = linha.mid(13).trimmed().toLower();
    }
    return tamanho * quantos;
}

int progresso(void* usuario, curl_off_t total, curl_off_t recebido, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transferencia*>(usuario);
    if (!t->servico->OnProgress(total, recebido)) {
        t->cancelada = true;
        // A non-zero return makes libcurl stop the transfer.
        return 1;
    }
    return 0;
}

} // namespace

bool DownloadHttp::EsperaLista(const QString& arquivo)
{
    // Case is ignored: "LISTA.CSV" expects a list too.
    const QString sufixo = QFileInfo(arquivo).suffix().toLower();
    return sufixo == QLatin1String("csv") || sufixo == QLatin1String("txt");
}

void DownloadHttp::Baixar(const QString& url, const QString& arquivoDestino, TUpdateService& servico)
{
    iniciarCurl();
    // Writes go to a temporary file; leaving this function without commit, a throw included,
    // discards it and keeps the old destination.
    QSaveFile arquivo(arquivoDestino);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw ErroDownload(QStringLiteral("Não foi possível gravar \"%1\": %2")
                               .arg(QDir::toNativeSeparators(arquivoDestino), arquivo.errorString()));

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) throw ErroDownload(kPrefixoErro + QStringLiteral("Não foi possível iniciar o cliente HTTP."));
    // The header list must outlive curl_easy_perform, since libcurl uses it during the transfer;
    // the unique_ptr frees it on every exit.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> cabecalhos(nullptr, &curl_slist_free_all);
    // A proxy or server cache must not hand back yesterday's table.
    curl_slist* lista = curl_slist_append(nullptr, "Cache-Control: no-cache");
    lista = curl_slist_append(lista, "Pragma: no-cache");
    cabecalhos.reset(lista);

    Transferencia t{&arquivo, &servico, false, false, {}, {}, {}, 0};
    // Zeroed so that erro[0] tells whether libcurl wrote a message.
    char erro[CURL_ERROR_SIZE] = {};
    const QByteArray endereco = url.toUtf8();
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, endereco.constData());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &gravar);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &cabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &progresso);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    // Status 400 and above ends the transfer with CURLE_HTTP_RETURNED_ERROR, reported below with
    // the server's status line.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kTempoConexaoMs));
    // Together with kTempoParadoS: less than 1 byte a second for 60 seconds aborts the transfer.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(kTempoParadoS));
    // Keeps libcurl from using signals for its timeouts, as needed when it runs off the main
    // thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The environment's proxy, as for any program on the station; loopback goes direct.
    const QByteArray semProxy = platform::ProxyAmbiente::SemProxy();
    curl_easy_setopt(h, CURLOPT_NOPROXY, semProxy.constData());

    const CURLcode codigo = curl_easy_perform(h);
    // Cancel and write failure are checked before the code, since both also end in a libcurl error
    // and must be reported as themselves.
    if (t.cancelada) throw ErroDownload(kPrefixoErro + QStringLiteral("Download cancelado."));
    if (t.falhaGravacao)
        throw ErroDownload(QStringLiteral("Não foi possível gravar \"%1\": %2")
                               .arg(QDir::toNativeSeparators(arquivoDestino), arquivo.errorString()));
    if (codigo != CURLE_OK) {
        QString motivo = erro[0] ? QString::fromLocal8Bit(erro) : QString::fromUtf8(curl_easy_strerror(codigo));
        // An HTTP error reads as the server's line, e.g. "HTTP/1.1 404 Not Found", rather than
        // libcurl's generic text.
        if (codigo == CURLE_HTTP_RETURNED_ERROR && !t.linhaStatus.isEmpty())
            motivo = QString::fromLatin1(t.linhaStatus);
        throw ErroDownload(kPrefixoErro + motivo + QStringLiteral(" (%1)").arg(url));
    }
    // Read only after a successful perform, so a 3xx that was not followed is caught by the test
    // below.
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // file:// and the like answer 0; anything else outside 2xx is not the file.
    if (status != 0 && (status < 200 || status >= 300))
        throw ErroDownload(kPrefixoErro + QString::fromLatin1(t.linhaStatus) + QStringLiteral(" (%1)").arg(url));
    // What is not the file never replaces the good copy.
    const auto recusar = [&](const QString& motivo) {
        throw ErroDownload(kPrefixoErro + motivo + QStringLiteral(" (%1)").arg(url));
    };
    // A 204 or a zero-byte body is refused even under a 2xx status, so an empty answer never
    // replaces the file.
    if (status == 204 || t.recebidos == 0)
        recusar(QStringLiteral("O servidor não enviou o arquivo (resposta vazia, %1).")
                    .arg(QString::fromLatin1(t.linhaStatus.isEmpty() ? QByteArray("sem status") : t.linhaStatus)));
    // -1 means no announced length and skips the check; 1000 announced with 600 received is
    // refused as "600 de 1000".
    curl_off_t anunciado = -1;
    curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &anunciado);
    if (anunciado >= 0 && t.recebidos < anunciado)
        recusar(QStringLiteral("Arquivo incompleto: %1 de %2 bytes.").arg(t.recebidos).arg(anunciado));
    if (EsperaLista(arquivoDestino)) {
        // Leading whitespace is dropped and case folded: "  <!DOCTYPE html>" becomes "<!doctype
        // html>", which matches the test below.
        const QByteArray comeco = t.inicio.trimmed().left(15).toLower();
        if (t.contentType.contains("html") || comeco.startsWith("<!doctype") || comeco.startsWith("<html") ||
            comeco.startsWith("<?xml"))
            recusar(QStringLiteral("O servidor respondeu uma página no lugar do arquivo (%1).")
                        .arg(QString::fromLatin1(t.contentType.isEmpty() ? QByteArray("HTML") : t.contentType)));
    }
    // Only here does the temporary file replace the destination.
    if (!arquivo.commit())
        throw ErroDownload(QStringLiteral("Não foi possível gravar \"%1\": %2")
                               .arg(QDir::toNativeSeparators(arquivoDestino), arquivo.errorString()));
}
