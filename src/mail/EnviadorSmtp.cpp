#include "EnviadorSmtp.h"

#include "ErroSmtp.h"
#include "platform/TrabalhoSegundoPlano.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void iniciarCurl()
{
    // Global set-up is not thread safe; done once, before the first handle.
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Leitura
{
    const QByteArray* dados = nullptr;
    qsizetype posicao = 0;
};

size_t ler(char* destino, size_t tamanho, size_t quantos, void* usuario)
{
    auto* l = static_cast<Leitura*>(usuario);
    const qsizetype n =
        std::min<qsizetype>(static_cast<qsizetype>(tamanho * quantos), l->dados->size() - l->posicao);
    memcpy(destino, l->dados->constData() + l->posicao, static_cast<size_t>(n));
    l->posicao += n;
    return static_cast<size_t>(n);
}

// The server's last answer, so that an error carries its own words ("550 ... refused").
int depurar(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* usuario)
{
    if (tipo == CURLINFO_HEADER_IN) {
        const QByteArray linha = QByteArray(dados, static_cast<qsizetype>(tamanho)).trimmed();
        if (!linha.isEmpty()) *static_cast<QByteArray*>(usuario) = linha;
    }
    return 0;
}

// Errors after which no other message can go either.
bool fatal(CURLcode codigo)
{
    switch (codigo) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_NOT_BUILT_IN:
    case CURLE_OUT_OF_MEMORY:
    // A server that stopped answering would hold every next recipient the same way.
    case CURLE_OPERATION_TIMEDOUT:
        return true;
    default:
        return false;
    }
}

} // namespace

// libcurl waits for the server's answer to the message's end without calling the progress
// callback, so "Cancelar" would wait out the answer's limit. The sockets are opened and closed
// here, under one lock, and cutting them (shutdown, never close: libcurl still owns them)
// ends that wait at once.
struct EnviadorSmtp::Soquetes
{
    std::mutex trava;
    std::set<curl_socket_t> abertos;

    static curl_socket_t abrir(void* dados, curlsocktype, curl_sockaddr* endereco)
    {
        auto* s = static_cast<Soquetes*>(dados);
        const curl_socket_t fd = ::socket(endereco->family, endereco->socktype | SOCK_CLOEXEC, endereco->protocol);
        if (fd != CURL_SOCKET_BAD) {
            std::lock_guard<std::mutex> g(s->trava);
            s->abertos.insert(fd);
        }
        return fd;
    }
    static int fechar(void* dados, curl_socket_t fd)
    {
        auto* s = static_cast<Soquetes*>(dados);
        std::lock_guard<std::mutex> g(s->trava);
        s->abertos.erase(fd);
        return ::close(fd);
    }
    void cortar()
    {
        std::lock_guard<std::mutex> g(trava);
        for (const curl_socket_t fd : abertos)
            ::shutdown(fd, SHUT_RDWR);
    }
};

EnviadorSmtp::EnviadorSmtp(ConfiguracaoSmtp configuracao)
    : m_cfg(std::move(configuracao)), m_soquetes(std::make_unique<Soquetes>())
{
    iniciarCurl();
    m_curl = curl_easy_init();
    if (!m_curl)
        throw ErroSmtp(QStringLiteral("Não foi possível iniciar a biblioteca de envio (libcurl)."), true);
}

EnviadorSmtp::~EnviadorSmtp()
{
    // Ends the SMTP session (QUIT) and closes the connection; a cancelled send does not wait
    // for the server's goodbye.
    if (platform::TrabalhoSegundoPlano::CanceladoAqui()) m_soquetes->cortar();
    curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

void EnviadorSmtp::Enviar(const QString& de, const QString& para, const QByteArray& mensagem)
{
    CURL* h = static_cast<CURL*>(m_curl);
    curl_easy_reset(h);
    const QByteArray url = m_cfg.Url().toUtf8();
    const QByteArray remetente = '<' + de.toUtf8() + '>';
    const QByteArray destino = '<' + para.toUtf8() + '>';
    const QByteArray usuario = m_cfg.Usuario.toUtf8();
    const QByteArray senha = m_cfg.Senha.toUtf8();
    const QByteArray ca = m_cfg.CertificadoCA.toLocal8Bit();
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcpt(
        curl_slist_append(nullptr, destino.constData()), &curl_slist_free_all);
    Leitura leitura{&mensagem, 0};
    QByteArray ultimaResposta;
    char erro[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // Implicit TLS for smtps; otherwise STARTTLS whenever the server offers it.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(m_cfg.Ssl ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_SSLVERSION, m_cfg.VersaoTlsMinima());
    if (!ca.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    if (m_cfg.Autenticar != 0) {
        curl_easy_setopt(h, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, senha.constData());
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, remetente.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ler);
    curl_easy_setopt(h, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mensagem.size()));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &depurar);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &ultimaResposta);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConfiguracaoSmtp::kTempoConexaoMs));
    // No total limit (a large attachment on a slow line takes its time): a stalled upload
    // and a silent server are what end a recipient.
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(std::max(1, TempoRespostaMs / 1000)));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(kTempoParadoS));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A name lookup stuck in the system's resolver does not hold the end of the request (a
    // window's close waits for it otherwise).
#if LIBCURL_VERSION_NUM >= 0x075700
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    // "Cancelar" cuts the session before the message's end: the server then drops it.
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &platform::TrabalhoSegundoPlano::ProgressoCurl);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &Soquetes::abrir);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, m_soquetes.get());
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &Soquetes::fechar);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, m_soquetes.get());

    CURLcode codigo = CURLE_OK;
    {
        Soquetes* soquetes = m_soquetes.get();
        const platform::TrabalhoSegundoPlano::Corte corte([soquetes] { soquetes->cortar(); });
        codigo = curl_easy_perform(h);
    }
    if (codigo == CURLE_OK) return;
    // Every byte of the message was handed over: its end may have reached the server, which
    // then keeps it whether or not its answer arrives.
    const bool mensagemInteira = leitura.posicao >= mensagem.size();
    // A connection cut by "Cancelar" fails as the transport; it is the cancellation all the same.
    if (codigo == CURLE_ABORTED_BY_CALLBACK || platform::TrabalhoSegundoPlano::CanceladoAqui()) {
        // The connection is left mid-message; the next one starts afresh.
        // Dropped without its QUIT: a silent server would hold that one too.
        m_soquetes->cortar();
        curl_easy_cleanup(h);
        m_curl = curl_easy_init();
        if (mensagemInteira) throw ErroEnvioIncerto();
        throw platform::ErroCancelado();
    }
    if (mensagemInteira && (codigo == CURLE_OPERATION_TIMEDOUT || codigo == CURLE_RECV_ERROR ||
                            codigo == CURLE_SEND_ERROR || codigo == CURLE_GOT_NOTHING)) {
        // Dropped without its QUIT: a silent server would hold that one too.
        m_soquetes->cortar();
        curl_easy_cleanup(h);
        m_curl = curl_easy_init();
        throw ErroSmtp(QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(codigo)), true, true);
    }
    QString texto = QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(codigo));
    if (!ultimaResposta.isEmpty() && !ultimaResposta.startsWith("2") && !ultimaResposta.startsWith("3"))
        texto += QStringLiteral(" (servidor: ") + QString::fromUtf8(ultimaResposta) + QLatin1Char(')');
    const auto foraAscii = [](const QString& t) {
        for (QChar c : t)
            if (c.unicode() > 0x7f) return true;
        return false;
    };
    if (codigo == CURLE_SSL_CACERT_BADFILE)
        texto += QStringLiteral(" O arquivo de CertificadoCA (seção [Email] do Parametros.ini) não pôde ser lido "
                                "como certificado: %1.")
                     .arg(m_cfg.CertificadoCA);
    else if (codigo == CURLE_PEER_FAILED_VERIFICATION)
        texto += m_cfg.CertificadoCA.isEmpty()
                     ? QStringLiteral(" O certificado do servidor não é de uma autoridade em que este computador "
                                      "confia: para um servidor de email interno, informe o certificado da sua "
                                      "autoridade em Parametros.ini, seção [Email], chave CertificadoCA.")
                     : QStringLiteral(" O certificado do servidor não confere com o de CertificadoCA (seção [Email] "
                                      "do Parametros.ini): %1.")
                           .arg(m_cfg.CertificadoCA);
    if (foraAscii(para) || foraAscii(de))
        texto += QStringLiteral(" O endereço %1 tem letras fora do ASCII, que este servidor não aceita (SMTPUTF8).")
                     .arg(foraAscii(para) ? para : de);
    throw ErroSmtp(texto, fatal(codigo));
}
