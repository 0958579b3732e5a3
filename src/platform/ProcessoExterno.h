#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace platform {

// Starts another program (the desktop's mail program, the browser) apart from this one: in a
// session of its own, so that it outlives us, and with the default signal mask and handlers.
// This program blocks SIGTERM and SIGINT on every thread to read them itself; a child that
// inherited that would ignore `kill` and Ctrl+C for good.
class ProcessoExterno
{
public:
    // The child's process id; throws PlatformError with the system's message when it could
    // not be started. The child is reaped when it ends.
    static qint64 IniciarDesanexado(const QString& programa, const QStringList& argumentos,
                                    const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment());
};

} // namespace platform
