/*
 * Turns SIGTERM and SIGINT into a Qt signal: once blocked by BloquearAntesDeTudo they stay
 * pending, and the constructor opens a non-blocking signalfd for the same set, whose readiness a
 * QSocketNotifier hands to ler in the event loop.
 */
#include "SinaisEncerramento.h"

#include "PlatformError.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace platform {

namespace {

sigset_t sinais()
{
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    sigaddset(&s, SIGINT);
    return s;
}

} // namespace

void SinaisEncerramento::BloquearAntesDeTudo()
{
    const sigset_t s = sinais();
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

SinaisEncerramento::SinaisEncerramento(QObject* parent) : QObject(parent)
{
    const sigset_t s = sinais();
    m_fd = signalfd(-1, &s, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0)
        throw PlatformError(QStringLiteral("Não foi possível tratar os sinais de encerramento: %1")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
    m_notificador = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notificador, &QSocketNotifier::activated, this, &SinaisEncerramento::ler);
}

SinaisEncerramento::~SinaisEncerramento()
{
    delete m_notificador;
    if (m_fd >= 0)
        ::close(m_fd);
}

void SinaisEncerramento::ler()
{
    signalfd_siginfo info;
    // Reads until the descriptor is empty, as several signals may be pending for one notification;
    // the non-blocking flag makes the last read fail instead of waiting.
    while (::read(m_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        emit recebido(static_cast<int>(info.ssi_signo));
}

} // namespace platform
