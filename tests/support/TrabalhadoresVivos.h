#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

// Windows' worker threads still alive in this process, as the system names them.
inline int trabalhadoresVivos()
{
    int n = 0;
    for (const QString& t : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/comm").arg(t));
        if (f.open(QIODevice::ReadOnly) && f.readAll().startsWith("TrabalhoSegundo")) ++n;
    }
    return n;
}

// The system lists a thread until its exit completes, a moment after its work has returned
// and the window's wait for it ended: this waits for the count to settle (a minute at most).
inline bool trabalhadoresVivosChegamA(int esperado)
{
    QElapsedTimer relogio;
    relogio.start();
    while (trabalhadoresVivos() != esperado) {
        if (relogio.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
