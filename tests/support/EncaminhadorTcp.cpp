/*
 * Implements the forwarder as one background thread. It polls a wake pipe, the listening socket
 * and both sockets of every accepted pair, and copies bytes from each readable side to the other.
 * Control calls from the test thread only set flags under the mutex and write a byte to the pipe
 * so the poll wakes. The loop reads those flags under the same mutex at the start of each turn and
 * again after blocking steps, so a pause or reset asked mid-turn takes effect before more data
 * moves. The destructor stops and joins the thread before closing the sockets that remain.
 */
#include "EncaminhadorTcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace testing_support {

struct EncaminhadorTcp::Estado
{
    // One proxied connection: the accepted client socket and the socket opened to the destination
    // for it.
    struct Par
    {
        int cliente;
        int servidor;
        bool mudo = false; // what the server sends is dropped
    };

    quint16 destino = 0;
    int escuta = -1;
    quint16 porta = 0;
    // Self-pipe: acordar writes to index 1 and the loop polls index 0, so a flag change wakes it
    // before the 200 ms timeout.
    int despertar[2] = {-1, -1};
    mutable std::mutex mutex;
    std::vector<Par> pares;
    bool pausado = false;
    bool reiniciar = false;
    bool cortarAposEnvio = false;
    bool silenciarAposEnvio = false;
    bool parar = false;
    int atraso = 0;
    // Atomic so that bytesParaServidor can read it without the mutex while the loop adds to it.
    std::atomic<qint64> paraServidor{0};
    std::thread laco;

    // Every control method calls this with the mutex held. The byte's value does not matter; the
    // loop drains pending bytes with reads of up to 64.
    void acordar()
    {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(despertar[1], &c, 1);
    }

    static void cortar(int fd)
    {
        // A reset, not an orderly close: the other side sees the connection torn.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(fd);
    }

    // Loops because send may write fewer bytes than asked. It returns false on an error or a zero
    // write so the caller closes the pair, and MSG_NOSIGNAL keeps a write to a closed peer from
    // raising SIGPIPE.
    static bool enviarTudo(int fd, const char* dados, ssize_t n)
    {
        while (n > 0) {
            const ssize_t e = ::send(fd, dados, static_cast<size_t>(n), MSG_NOSIGNAL);
            if (e <= 0) return false;
            dados += e;
            n -= e;
        }
        return true;
    }

    int conectarDestino() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(destino);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    void executar()
    {
        std::vector<char> buffer(65536);
        for (;;) {
            std::vector<pollfd> fds;
            // Working copies are taken under the lock so the poll runs unlocked. Entries of fds
            // from index 2 on map to pares_ two per pair, client first and server second.
            std::vector<Par> pares_;
            bool pausado_;
            bool cortar_;
            int atraso_;
            {
                std::lock_guard<std::mutex> t(mutex);
                if (parar) return;
                // A reset closes every pair with a reset on both sides before the next poll, so no
                // socket of a torn pair is polled again.
                if (reiniciar) {
                    for (const Par& p : pares) {
                        cortar(p.cliente);
                        cortar(p.servidor);
                    }
                    pares.clear();
                    reiniciar = false;
                }
                pares_ = pares;
                pausado_ = pausado;
                cortar_ = cortarAposEnvio;
                atraso_ = atraso;
            }
            fds.push_back({despertar[0], POLLIN, 0});
            fds.push_back({escuta, POLLIN, 0});
            // While paused, no pair socket is polled, so bytes stay in kernel buffers and every
            // connection stays open.
            if (!pausado_)
                for (const Par& p : pares_) {
                    fds.push_back({p.cliente, POLLIN, 0});
                    // Answers are held back while a cut is armed.
                    fds.push_back({p.servidor, static_cast<short>(cortar_ ? 0 : POLLIN), 0});
                }
            // On a timeout or a poll error the loop goes round again and re-reads the flags.
            if (::poll(fds.data(), fds.size(), 200) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                char lixo[64];
                [[maybe_unused]] const ssize_t n = ::read(despertar[0], lixo, sizeof lixo);
            }
            // Each accepted client gets its own connection to the destination. If that connection
            // fails, the client is reset at once instead of being left open.
            if (fds[1].revents & POLLIN) {
                const int c = ::accept(escuta, nullptr, nullptr);
                if (c >= 0) {
                    const int s = conectarDestino();
                    if (s < 0) {
                        cortar(c);
                    } else {
                        std::lock_guard<std::mutex> t(mutex);
                        pares.push_back({c, s});
                    }
                }
            }
            {
                // A pause asked while the poll waited holds back what has arrived since.
                std::lock_guard<std::mutex> t(mutex);
                if (pausado || reiniciar) continue;
            }
            std::vector<int> fechar;
            // Maps each index back to its pair: i=2 is pair 0's client, i=3 is pair 0's server,
            // and i=5 is pair 1's server because (5-2)/2=1 and the odd offset selects the server.
            for (size_t i = 2; i < fds.size(); ++i) {
                // POLLHUP and POLLERR pass too, so recv returns 0 or -1 and the pair is closed.
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const Par& p = pares_[(i - 2) / 2];
                const bool doCliente = (i - 2) % 2 == 0;
                const int de = doCliente ? p.cliente : p.servidor;
                const int para = doCliente ? p.servidor : p.cliente;
                const ssize_t n = ::recv(de, buffer.data(), buffer.size(), 0);
                {
                    // A pause or a reset asked meanwhile wins over data already read.
                    std::lock_guard<std::mutex> t(mutex);
                    if (reiniciar) break;
                }
                // The first client data after silenciarAposProximoEnvio marks its pair mute in
                // pares, and clearing the flag limits this to one connection. The copy p keeps its
                // old mudo value, so the dropping starts from the next turn.
                if (n > 0 && doCliente) {
                    std::lock_guard<std::mutex> t(mutex);
                    if (silenciarAposEnvio) {
                        silenciarAposEnvio = false;
                        for (Par& q : pares)
                            if (q.cliente == p.cliente) q.mudo = true;
                    }
                }
                // Data read from a muted server is discarded rather than forwarded, and its socket
                // stays open.
                if (n > 0 && !doCliente && p.mudo) continue;
                // The delay holds the whole loop for each piece read, so it also stalls every
                // other pair.
                if (n > 0 && atraso_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(atraso_));
                // A failed read or write on either side closes the whole pair, which is looked up
                // by its client socket.
                if (n <= 0 || !enviarTudo(para, buffer.data(), n)) {
                    fechar.push_back(p.cliente);
                    continue;
                }
                if (doCliente) paraServidor += n;
                // Setting reiniciar here makes the next turn reset every pair, not only this one,
                // and clears the one-shot cut.
                if (doCliente && cortar_) {
                    // Time for the server to act on it, then the link goes.
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    std::lock_guard<std::mutex> t(mutex);
                    cortarAposEnvio = false;
                    reiniciar = true;
                    break;
                }
            }
            // These closes are orderly, not resets. They run after the scan, so the indices into
            // pares_ used above remain valid.
            if (!fechar.empty()) {
                std::lock_guard<std::mutex> t(mutex);
                for (int c : fechar)
                    for (auto it = pares.begin(); it != pares.end(); ++it)
                        if (it->cliente == c) {
                            ::close(it->cliente);
                            ::close(it->servidor);
                            pares.erase(it);
                            break;
                        }
            }
        }
    }
};

// Binds to port 0 so the system picks a free loopback port, which getsockname then reads back. The
// thread starts last so every field it reads is already set. A failure of the pipe, bind or listen
// throws.
EncaminhadorTcp::EncaminhadorTcp(quint16 portaDestino) : m(std::make_unique<Estado>())
{
    m->destino = portaDestino;
    if (::pipe2(m->despertar, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    m->escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int um = 1;
    ::setsockopt(m->escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m->escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m->escuta, 64) != 0)
        throw std::runtime_error("listen");
    socklen_t tam = sizeof a;
    ::getsockname(m->escuta, reinterpret_cast<sockaddr*>(&a), &tam);
    m->porta = ntohs(a.sin_port);
    m->laco = std::thread([this] { m->executar(); });
}

// Setting parar under the mutex and then waking the pipe makes the loop return within one turn.
// The sockets are closed only after join, so the loop never polls a closed descriptor.
EncaminhadorTcp::~EncaminhadorTcp()
{
    {
        std::lock_guard<std::mutex> t(m->mutex);
        m->parar = true;
    }
    m->acordar();
    m->laco.join();
    for (const Estado::Par& p : m->pares) {
        ::close(p.cliente);
        ::close(p.servidor);
    }
    ::close(m->escuta);
    ::close(m->despertar[0]);
    ::close(m->despertar[1]);
}

quint16 EncaminhadorTcp::porta() const
{
    return m->porta;
}

void EncaminhadorTcp::pausar()
{
    std::lock_guard<std::mutex> t(m->mutex);
    m->pausado = true;
    m->acordar();
}

void EncaminhadorTcp::retomar()
{
    std::lock_guard<std::mutex> t(m->mutex);
    m->pausado = false;
    m->acordar();
}

void EncaminhadorTcp::reiniciar()
{
    std::lock_guard<std::mutex> t(m->mutex);
    m->reiniciar = true;
    m->acordar();
}

void EncaminhadorTcp::atrasar(int ms)
{
    std::lock_guard<std::mutex> t(m->mutex);
    m->atraso = ms;
    m->acordar();
}

void EncaminhadorTcp::silenciarAposProximoEnvio()
{
    std::lock_guard<std::mutex> t(m->mutex);
    m->silenciarAposEnvio = true;
    m->acordar();
}

void EncaminhadorTcp::cortarAposProximoEnvio()
{
    std::lock_guard<std::mutex> t(m->mutex);
    m->cortarAposEnvio = true;
    m->acordar();
}

// Counts pairs the loop has accepted and not yet closed or reset.
int EncaminhadorTcp::conexoes() const
{
    std::lock_guard<std::mutex> t(m->mutex);
    return static_cast<int>(m->pares.size());
}

qint64 EncaminhadorTcp::bytesParaServidor() const
{
    return m->paraServidor.load();
}

} // namespace testing_support
