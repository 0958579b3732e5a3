#pragma once

#include <QApplication>

// The application object. Any exception that escapes an event handler is shown in an
// error box with its message, and the program goes on.
class GavinetApplication : public QApplication
{
    Q_OBJECT
public:
    GavinetApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
    // Shows the message of the exception being handled; call from a catch block.
    static void MostrarExcecao();
    // The message of the exception being handled; call from a catch block.
    static QString TextoExcecao();
};
