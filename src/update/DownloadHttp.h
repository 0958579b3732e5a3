#pragma once

#include <QString>

class TUpdateService;

// One HTTP GET into a local file, through libcurl, in the calling thread. The body goes to
// a temporary file beside the destination, which replaces the destination only when the
// transfer ended whole with a success status: a refused, failed, cut or cancelled download
// leaves the previous file as it was. Caches are asked not to answer.
class DownloadHttp
{
public:
    // Throws ErroDownload with the transport's or server's message. An answer that is not the
    // file is refused too: an empty body (204 included), a redirect that was not followed, a
    // body shorter than its announced length, or a page where a list (.csv, .txt) is expected.
    // The environment's proxy is used; loopback addresses go direct.
    static void Baixar(const QString& url, const QString& arquivoDestino, TUpdateService& servico);
    static bool EsperaLista(const QString& arquivo);

    static constexpr int kTempoConexaoMs = 15000;
    // A transfer that moves less than one byte a second for this long is given up.
    static constexpr int kTempoParadoS = 60;
};
