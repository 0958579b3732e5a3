#include "GavinetApplication.h"
#include "TfrmPrinc.h"
#include "WidgetMessageBoxes.h"
#include "core/TSistema.h"

#include <QLocale>

int main(int argc, char** argv)
{
    GavinetApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    WidgetMessageBoxes boxes;
    MessageBoxes::setCurrent(&boxes);

    // The first use of the system services reads Parametros.ini; a failure is shown and
    // start-up goes on, as every later use fails with the same message.
    try {
        Sistema();
    } catch (...) {
        GavinetApplication::MostrarExcecao();
    }

    TfrmPrinc principal;
    principal.show();
    const int codigo = app.exec();
    MessageBoxes::setCurrent(nullptr);
    return codigo;
}
