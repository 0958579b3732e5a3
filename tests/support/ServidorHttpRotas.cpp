/*
 * Runs a small HTTP server for tests on a free loopback port. A background thread accepts one
 * connection at a time, reads one request, records it, picks a response and writes it with
 * Connection: close. The response comes from the handler if one is set, otherwise from the route
 * table keyed by the exact path including its query, otherwise a 404. Tests share routes, the
 * handler and the recorded requests with the thread through m_trava. Responses can be split into
 * pieces, delayed before each piece and cut short, and clients that hang up during a wait are
 * counted as abandoned.
 */
#include "ServidorHttpRotas.h"

#include <QUrl>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

// Poll step for every wait loop; it also bounds how quickly m_parar is noticed.
constexpr int kEsperaMs = 20;
// The serve loop ends on its own after two minutes even if the server is never destroyed.
constexpr auto kVidaMaxima = std::chrono::seconds(120);

// Returns false until the blank line after the headers and the whole Content-Length body have
// arrived; a missing or non-numeric length counts as 0. For example, headers ending at fim=40 with
// length 5 need 49 bytes.
bool lerRequisicao(const QByteArray& dados, ServidorHttpRotas::Requisicao& r)
{
    const qsizetype fim = dados.indexOf("\r\n\r\n");
    if (fim < 0) return false;
    const QList<QByteArray> linhas = dados.left(fim).split('\n');
    const QList<QByteArray> inicio = linhas.value(0).trimmed().split(' ');
    r.cabecalhos.clear();
    for (const QByteArray& linha : linhas.mid(1)) {
        const qsizetype sep = linha.indexOf(':');
        if (sep > 0) r.cabecalhos.insert(linha.left(sep).trimmed().toLower(), linha.mid(sep + 1).trimmed());
    }
    const qsizetype tamanho = r.cabecalhos.value("content-length").toLongLong();
    if (dados.size() < fim + 4 + tamanho) return false;
    r.metodo = inicio.value(0);
    r.caminho = inicio.value(1);
    r.corpo = dados.mid(fim + 4, tamanho);
    return true;
}

// Only the value has + turned into a space. A pair with no = gives indexOf -1, so left(-1) makes
// the whole pair the name and mid(0) makes it the value. An absent name yields an empty string.
QString valorDe(const QByteArray& consulta, const QString& nome)
{
    for (const QByteArray& par : consulta.split('&')) {
        const qsizetype igual = par.indexOf('=');
        if (QUrl::fromPercentEncoding(par.left(igual)) == nome)
            return QUrl::fromPercentEncoding(QByteArray(par.mid(igual + 1)).replace('+', ' '));
    }
    return {};
}

// Port 0 in the result lets bind choose a free port.
sockaddr_in enderecoLocal()
{
    sockaddr_in e{};
    e.sin_family = AF_INET;
    e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return e;
}

} // namespace

QString ServidorHttpRotas::Requisicao::parametro(const QString& nome) const
{
    // The path keeps its query string, so parameters are read from after the first ?.
    const qsizetype q = caminho.indexOf('?');
    return q < 0 ? QString() : valorDe(caminho.mid(q + 1), nome);
}

QString ServidorHttpRotas::Requisicao::campoFormulario(const QString& nome) const
{
    return valorDe(corpo, nome);
}

ServidorHttpRotas::ServidorHttpRotas()
{
    iniciar();
}

ServidorHttpRotas::ServidorHttpRotas(Tratador tratador) : m_tratador(std::move(tratador))
{
    iniciar();
}

ServidorHttpRotas::ServidorHttpRotas(const Resposta& paraTodas)
    : m_tratador([paraTodas](const Requisicao&) { return paraTodas; })
{
    iniciar();
}

// On any socket failure it returns without starting the thread.
void ServidorHttpRotas::iniciar()
{
    m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in e = enderecoLocal();
    socklen_t tamanho = sizeof(e);
    if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr*>(&e), sizeof(e)) != 0 ||
        ::listen(m_escuta, 16) != 0 || ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&e), &tamanho) != 0)
        return;
    m_porta = ntohs(e.sin_port);
    m_thread = std::thread([this] { servir(); });
}

ServidorHttpRotas::~ServidorHttpRotas()
{
    // The loops in servir and atender check this at each kEsperaMs step, so join waits for the
    // current step to finish.
    m_parar = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_escuta >= 0) ::close(m_escuta);
}

void ServidorHttpRotas::definir(const QByteArray& caminho, const Resposta& resposta)
{
    std::lock_guard trava(m_trava);
    m_rotas.insert(caminho, resposta);
}

void ServidorHttpRotas::definirTratador(Tratador tratador)
{
    std::lock_guard trava(m_trava);
    m_tratador = std::move(tratador);
}

QList<ServidorHttpRotas::Requisicao> ServidorHttpRotas::requisicoes() const
{
    std::lock_guard trava(m_trava);
    return m_requisicoes;
}

void ServidorHttpRotas::limpar()
{
    std::lock_guard trava(m_trava);
    m_requisicoes.clear();
}

quint16 ServidorHttpRotas::portaRecusada()
{
    // Bound but never listening: the system refuses every connection to it.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in e = enderecoLocal();
    socklen_t tamanho = sizeof(e);
    ::bind(s, reinterpret_cast<sockaddr*>(&e), sizeof(e));
    ::getsockname(s, reinterpret_cast<sockaddr*>(&e), &tamanho);
    ::close(s);
    return ntohs(e.sin_port);
}

// Every request is recorded before it is answered, even one that ends in a 404, and a handler
// takes precedence over all routes.
ServidorHttpRotas::Resposta ServidorHttpRotas::responder(const Requisicao& r)
{
    std::lock_guard trava(m_trava);
    m_requisicoes.append(r);
    if (m_tratador) return m_tratador(r);
    const auto rota = m_rotas.constFind(r.caminho);
    if (rota != m_rotas.constEnd()) return *rota;
    return erro(404, "Not Found", "<html><body><h1>404 Not Found</h1></body></html>");
}

void ServidorHttpRotas::servir()
{
    const auto fim = std::chrono::steady_clock::now() + kVidaMaxima;
    // Serves one connection at a time, so a slow atender delays every later client waiting in the
    // listen backlog.
    while (!m_parar && std::chrono::steady_clock::now() < fim) {
        pollfd p{m_escuta, POLLIN, 0};
        if (::poll(&p, 1, kEsperaMs) <= 0) continue;
        const int conexao = ::accept(m_escuta, nullptr, nullptr);
        if (conexao < 0) continue;
        atender(conexao);
        ::close(conexao);
    }
}

void ServidorHttpRotas::atender(int conexao)
{
    QByteArray recebido;
    Requisicao r;
    // A client has 10 seconds to send a full request. On timeout, hangup or stop, the connection
    // is closed with no answer.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_parar && !lerRequisicao(recebido, r)) {
        if (std::chrono::steady_clock::now() > limite) return;
        pollfd p{conexao, POLLIN, 0};
        if (::poll(&p, 1, kEsperaMs) <= 0) continue;
        char buffer[4096];
        const ssize_t lidos = ::recv(conexao, buffer, sizeof(buffer), 0);
        if (lidos <= 0) return;
        recebido.append(buffer, lidos);
    }
    if (m_parar) return;
    const Resposta resposta = responder(r);

    auto enviar = [&](const QByteArray& dados) {
        for (qsizetype enviado = 0; enviado < dados.size();) {
            const ssize_t n = ::send(conexao, dados.constData() + enviado, dados.size() - enviado, MSG_NOSIGNAL);
            if (n <= 0) return false;
            enviado += n;
        }
        return true;
    };
    // Content-Length always announces the full body, even when cortarApos shortens what is sent.
    QByteArray cabecalho = "HTTP/1.1 " + QByteArray::number(resposta.status) + ' ' + resposta.motivo + "\r\n";
    cabecalho += "Content-Type: " + resposta.contentType + "\r\n";
    cabecalho += "Content-Length: " + QByteArray::number(resposta.corpo.size()) + "\r\n";
    cabecalho += "Connection: close\r\n\r\n";
    if (!enviar(cabecalho)) return;

    const QByteArray corpo = resposta.cortarApos >= 0 ? resposta.corpo.left(resposta.cortarApos) : resposta.corpo;
    const int pedacos = std::max(1, resposta.pedacos);
    // Piece size rounds up: a 10-byte body in 3 pieces gives size 4, sent as 4, 4 and 2 bytes. An
    // empty body sends no piece and waits for nothing.
    const qsizetype tamanhoPedaco = (corpo.size() + pedacos - 1) / pedacos;
    for (qsizetype inicio = 0; inicio < corpo.size(); inicio += tamanhoPedaco) {
        // Waits up to esperaMs before each piece in kEsperaMs steps; for 50 ms, the steps start at
        // 0, 20 and 40, for up to about 60 ms.
        for (int esperado = 0; esperado < resposta.esperaMs; esperado += kEsperaMs) {
            if (m_parar) return;
            // A client that hung up shows as a readable socket with nothing to read.
            pollfd p{conexao, POLLIN, 0};
            if (::poll(&p, 1, kEsperaMs) > 0) {
                char c;
                if (::recv(conexao, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
                    ++m_abandonadas;
                    return;
                }
            }
        }
        // A failed send also counts the client as abandoned.
        if (!enviar(corpo.mid(inicio, tamanhoPedaco))) {
            ++m_abandonadas;
            return;
        }
    }
    // The peer sees the connection end; with a cut body, before the announced length.
}

} // namespace testing_support
