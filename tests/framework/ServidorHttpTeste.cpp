/*
 * Implements the test HTTP server declared in the header. The constructor binds a loopback socket
 * on a port chosen by the system and starts a thread running servir, which polls for connections
 * and handles each one to completion with atender before accepting the next. atender collects
 * bytes until lerRequisicao sees a whole request, records it under m_trava for requisicoes() to
 * copy, and writes the canned reply. The destructor sets m_parar and then joins the thread.
 */
#include "ServidorHttpTeste.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

// The poll timeout, which bounds how long each loop takes to notice m_parar.
constexpr int kEsperaMs = 50;
// servir stops after this time even if the server is never destroyed.
constexpr auto kVidaMaxima = std::chrono::seconds(60);

sockaddr_in enderecoLocal(quint16 porta)
{
    sockaddr_in e{};
    e.sin_family = AF_INET;
    e.sin_port = htons(porta);
    e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return e;
}

// Complete when the headers have arrived and as many body bytes as Content-Length says.
bool lerRequisicao(const QByteArray& dados, ServidorHttpTeste::Requisicao& r)
{
    // For example, in "POST /x HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc" the body starts at fim +
    // 4, and the request is complete once the buffer holds fim + 4 + 3 bytes.
    const qsizetype fim = dados.indexOf("\r\n\r\n");
    if (fim < 0) return false;
    const QList<QByteArray> linhas = dados.left(fim).split('\n');
    // Splitting on '\n' leaves a '\r' at the end of each line; trimmed() removes it.
    const QList<QByteArray> inicio = linhas.value(0).trimmed().split(' ');
    qsizetype tamanho = 0;
    for (const QByteArray& linha : linhas.mid(1)) {
        const qsizetype sep = linha.indexOf(':');
        // Header names are lower-cased, so they match in any case.
        const QByteArray nome = linha.left(sep).trimmed().toLower();
        const QByteArray valor = linha.mid(sep + 1).trimmed();
        if (nome == "content-length")
            tamanho = valor.toLongLong();
        else if (nome == "content-type")
            r.contentType = valor;
    }
    // Without a Content-Length header the size stays 0 and the headers alone complete the request.
    if (dados.size() < fim + 4 + tamanho) return false;
    r.metodo = inicio.value(0);
    r.caminho = inicio.value(1);
    r.corpo = dados.mid(fim + 4, tamanho);
    return true;
}

} // namespace

ServidorHttpTeste::ServidorHttpTeste(Resposta resposta) : m_resposta(std::move(resposta))
{
    m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in e = enderecoLocal(0);
    socklen_t tamanho = sizeof(e);
    // If any step fails, m_porta stays 0 and no thread starts; the destructor copes because it
    // checks joinable() and m_escuta >= 0.
    if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr*>(&e), sizeof(e)) != 0 ||
        ::listen(m_escuta, 8) != 0 || ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&e), &tamanho) != 0)
        return;
    m_porta = ntohs(e.sin_port);
    // The thread starts only after m_porta is set.
    m_thread = std::thread([this] { servir(); });
}

ServidorHttpTeste::~ServidorHttpTeste()
{
    // Set before the join so both loops exit within one poll wait.
    m_parar = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_escuta >= 0) ::close(m_escuta);
}

void ServidorHttpTeste::servir()
{
    const auto fim = std::chrono::steady_clock::now() + kVidaMaxima;
    while (!m_parar && std::chrono::steady_clock::now() < fim) {
        pollfd p{m_escuta, POLLIN, 0};
        if (::poll(&p, 1, kEsperaMs) <= 0) continue;
        const int conexao = ::accept(m_escuta, nullptr, nullptr);
        if (conexao < 0) continue;
        atender(conexao);
        ::close(conexao);
    }
}

void ServidorHttpTeste::atender(int conexao)
{
    QByteArray recebido;
    Requisicao r;
    // A connection that has not sent a whole request within 10 s is closed with no reply and is
    // not recorded.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The parse runs before the first recv and again over the whole buffer after each read.
    while (!m_parar && !lerRequisicao(recebido, r)) {
        if (std::chrono::steady_clock::now() > limite) return;
        pollfd p{conexao, POLLIN, 0};
        if (::poll(&p, 1, kEsperaMs) <= 0) continue;
        char buffer[4096];
        const ssize_t lidos = ::recv(conexao, buffer, sizeof(buffer), 0);
        if (lidos <= 0) return;
        recebido.append(buffer, lidos);
    }
    {
        // The test thread reads the list through requisicoes(), so writes take the same lock.
        std::lock_guard trava(m_trava);
        m_requisicoes.append(r);
    }
    QByteArray saida = "HTTP/1.1 " + QByteArray::number(m_resposta.status) + ' ' + m_resposta.motivo + "\r\n";
    saida += "Content-Type: " + m_resposta.contentType + "\r\n";
    saida += "Content-Length: " + QByteArray::number(m_resposta.corpo.size()) + "\r\n";
    saida += "Connection: close\r\n\r\n";
    saida += m_resposta.corpo;
    for (qsizetype enviado = 0; enviado < saida.size();) {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE; the loop
        // resends whatever remains after a partial send.
        const ssize_t n = ::send(conexao, saida.constData() + enviado, saida.size() - enviado, MSG_NOSIGNAL);
        if (n <= 0) return;
        enviado += n;
    }
}

QList<ServidorHttpTeste::Requisicao> ServidorHttpTeste::requisicoes() const
{
    std::lock_guard trava(m_trava);
    // Returns a copy taken under the lock.
    return m_requisicoes;
}

quint16 ServidorHttpTeste::portaRecusada()
{
    // Bound but never listening: the system refuses every connection to it.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in e = enderecoLocal(0);
    socklen_t tamanho = sizeof(e);
    ::bind(s, reinterpret_cast<sockaddr*>(&e), sizeof(e));
    ::getsockname(s, reinterpret_cast<sockaddr*>(&e), &tamanho);
    ::close(s);
    // The port is read back before close, so it stays valid after the socket is gone.
    return ntohs(e.sin_port);
}

} // namespace testing_support
