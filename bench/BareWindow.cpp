// The smallest Qt program that shows one window: the yardstick of the start-up figure.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(830, 487);
    w.show();
    QTimer::singleShot(0, &w, [&w] {
        w.repaint();
        std::fputs("mostrada\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
