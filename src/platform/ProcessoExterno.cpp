/*
 * Starts a program with posix_spawnp in a new session, with an empty signal mask and default
 * actions for the listed signals, then reaps it on a detached thread. Atributos owns the spawn
 * attribute object so it is destroyed on every exit, the throws included.
 */
#include "ProcessoExterno.h"

#include "PlatformError.h"

#include <QByteArrayList>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace platform {

namespace {

// posix_spawn's attributes, released on every path.
class Atributos
{
public:
    Atributos() { m_ok = posix_spawnattr_init(&m_attr) == 0; }
    ~Atributos()
    {
        if (m_ok) posix_spawnattr_destroy(&m_attr);
    }
    Atributos(const Atributos&) = delete;
    Atributos& operator=(const Atributos&) = delete;
    bool ok() const { return m_ok; }
    posix_spawnattr_t* get() { return &m_attr; }

private:
    posix_spawnattr_t m_attr;
    bool m_ok = false;
};

} // namespace

qint64 ProcessoExterno::IniciarDesanexado(const QString& programa, const QStringList& argumentos,
                                          const QProcessEnvironment& ambiente)
{
    // The QByteArray lists keep the encoded strings alive while argv and envp point into them;
    // both arrays end with the null pointer the spawn call requires.
    QByteArrayList textos{programa.toLocal8Bit()};
    for (const QString& a : argumentos)
        textos.append(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& t : textos)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    QByteArrayList variaveis;
    for (const QString& v : ambiente.toStringList())
        variaveis.append(v.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& v : variaveis)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    Atributos atributos;
    if (!atributos.ok()) throw PlatformError(QStringLiteral("Não foi possível preparar o início de ") + programa);
    sigset_t vazio;
    sigemptyset(&vazio);
    sigset_t padrao;
    sigemptyset(&padrao);
    // Besides the termination signals, SIGPIPE and SIGCHLD are also returned to their default
    // action in the child.
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD})
        sigaddset(&padrao, s);
    posix_spawnattr_setsigmask(atributos.get(), &vazio);
    posix_spawnattr_setsigdefault(atributos.get(), &padrao);
    posix_spawnattr_setflags(atributos.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    // posix_spawnp searches PATH for a name without a slash; it returns its error code instead of
    // setting errno, which is why strerror takes erro.
    const int erro = posix_spawnp(&pid, argv[0], nullptr, atributos.get(), argv.data(), envp.data());
    if (erro != 0)
        throw PlatformError(QStringLiteral("Não foi possível iniciar %1: %2")
                                .arg(programa, QString::fromLocal8Bit(std::strerror(erro))));
    // Ours to reap, whenever it ends.
    std::thread([pid] {
        int status = 0;
        // Retrying on EINTR keeps an interrupted wait from leaving the ended child as a zombie.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return pid;
}

} // namespace platform
