#include "framework/ErroHttp.h"
#include "framework/HttpClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A peer that takes the connection (the system completes it) and never reads: the sender's
// bytes stop moving once the buffers are full.
class PontaSurda
{
public:
    PontaSurda()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(m_fd, 4) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        m_porta = ntohs(a.sin_port);
    }
    ~PontaSurda()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    int porta() const { return m_porta; }

private:
    int m_fd = -1;
    int m_porta = 0;
};

// A large body whose bytes stop moving ends on the stall limit, with no total limit set:
// that is what ends a file's upload to the tracker, however long the file takes in all.
TEST(HttpClientTest, AnUploadWhoseBytesStopMovingEndsOnTheStallLimit)
{
    PontaSurda ponta;
    ASSERT_GT(ponta.porta(), 0);
    HttpClient http;
    http.setTempoTotalMs(0);
    http.setTempoParadoS(1);
    HttpClient::Requisicao r;
    r.metodo = "POST";
    r.url = QStringLiteral("http://127.0.0.1:%1/uploads.json").arg(ponta.porta());
    r.corpo = QByteArray(24 * 1024 * 1024, 'x');
    try {
        http.Executar(r);
        ADD_FAILURE() << "an answer from a peer that never read";
    } catch (const ErroHttp& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("too slow"))) << e.what();
        EXPECT_FALSE(e.recusado()) << "part of the body went out: the outcome is not a plain refusal";
    }
}

} // namespace
