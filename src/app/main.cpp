#include "GavinetApplication.h"
#include "TfrmPrinc.h"
#include "WidgetMessageBoxes.h"
#include "core/MessageBoxes.h"
#include "framework/TDmGlobal.h"
#include "framework/TdmIbAcesso.h"
#include "framework/TfrmLogAtuAplic.h"
#include "framework/TfrmParametrosFormulario.h"
#include "tickets/TfrmCadRedmine.h"
#include "tickets/TfrmPesqRedmine.h"
#include "tickets/TfrmRedmineInterno.h"

#include <QLocale>

int main(int argc, char** argv)
{
    GavinetApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    WidgetMessageBoxes boxes;
    MessageBoxes::setCurrent(&boxes);
    // Module kinds the system services create by name, and the windows of the child
    // windows' common menu.
    TdmIbAcesso::RegistrarFabrica();
    TfrmParametrosFormulario::Registrar();
    TfrmLogAtuAplic::Registrar();
    TfrmCadRedmine::Registrar();
    TfrmPesqRedmine::Registrar();
    TfrmRedmineInterno::Registrar();

    // The global data module comes first: its creation reads Parametros.ini. A failure is
    // shown and start-up goes on, as every later use fails with the same message.
    TDmGlobal global(&app);
    if (!global.ErroCriacao().isEmpty())
        MessageBoxes::current().error(QStringLiteral("Erro"), global.ErroCriacao());

    TfrmPrinc principal;
    principal.show();
    const int codigo = app.exec();
    MessageBoxes::setCurrent(nullptr);
    return codigo;
}
