// The smallest Qt program that shows one window: the yardstick of the start-up figure.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(830, 487);
    w.show();
    QTimer::singleShot(0, &w, [&w] {
        // Painted for real, into the window's backing store, as the program's window is.
        while (!w.windowHandle() || !w.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        w.repaint();
        std::fputs("mostrada\n", stdout);
        // Its own peak resident size, read before it ends, for the memory figures.
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& linha : status.readAll().split('\n'))
                if (linha.startsWith("VmHWM:"))
                    std::printf("pico_kb: %s\n", linha.mid(6).trimmed().split(' ').value(0).constData());
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
