#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// SIGTERM (a logout, a shutdown, `kill`) and SIGINT end the program the way closing its
// main window does. The Firebird client installs handlers of its own for both that keep
// the process running, so the signals are blocked in every thread from the start of
// main() and read here, in the event loop, through a signal descriptor: the scan under
// way finishes (or rolls back) first, and the attachments close as at a normal exit.
class SinaisEncerramento : public QObject
{
    Q_OBJECT
public:
    // Blocks both signals for this thread and every thread started afterwards: call it
    // first thing in main(), before the application object and any library start threads.
    static void BloquearAntesDeTudo();

    explicit SinaisEncerramento(QObject* parent = nullptr);
    ~SinaisEncerramento() override;

signals:
    // Emitted in the event loop with the signal's number.
    void recebido(int sinal);

private:
    void ler();

    int m_fd = -1;
    QSocketNotifier* m_notificador = nullptr;
};

} // namespace platform
