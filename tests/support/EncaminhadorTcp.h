#pragma once

#include <QString>
#include <atomic>
#include <memory>

namespace testing_support {

// A TCP forwarder of the tests' own, put between a program and a server to make the link
// fail as real links do: pause (nothing goes through either way, every socket stays open,
// as when a switch hangs), resume, reset (every connection through it is cut with a reset on
// both sides), and delay (each piece of data waits before it goes on). It listens on a free
// port of 127.0.0.1 and forwards to the given port there.
class EncaminhadorTcp
{
public:
    explicit EncaminhadorTcp(quint16 portaDestino);
    ~EncaminhadorTcp();
    EncaminhadorTcp(const EncaminhadorTcp&) = delete;
    EncaminhadorTcp& operator=(const EncaminhadorTcp&) = delete;

    quint16 porta() const;
    void pausar();
    void retomar();
    void reiniciar();
    void atrasar(int ms);
    // From now on nothing comes back from the server; the next piece of data the client sends
    // still reaches it, and a moment later every connection is reset: a request that arrived
    // and whose answer was lost.
    void cortarAposProximoEnvio();
    // The connection the client sends on next stops bringing anything back from then on:
    // what the server sends on it is dropped, as when a router on the way forgets it or the
    // server restarts behind a hung link. What the client sends still reaches the server;
    // other and new connections work.
    void silenciarAposProximoEnvio();
    // Connections through it right now.
    int conexoes() const;
    // Bytes passed from the client to the server so far.
    qint64 bytesParaServidor() const;

private:
    struct Estado;
    std::unique_ptr<Estado> m;
};

} // namespace testing_support
