#include "GavinetApplication.h"
#include "GerenciadorRelatorios.h"
#include "TfrmPrinc.h"
#include "WidgetMessageBoxes.h"
#include "core/MessageBoxes.h"
#include "framework/TDmGlobal.h"
#include "framework/TdmIbAcesso.h"
#include "framework/TfrmLogAtuAplic.h"
#include "framework/TfrmParametrosFormulario.h"
#include "reports/JanelasRelatorio.h"
#include "tickets/TfrmCadRedmine.h"
#include "tickets/TfrmPesqRedmine.h"
#include "tickets/TfrmRedmineInterno.h"

#include "platform/SinaisEncerramento.h"

#include <QLocale>

int main(int argc, char** argv)
{
    // Before anything starts a thread: every thread inherits the blocked signals.
    platform::SinaisEncerramento::BloquearAntesDeTudo();
    GavinetApplication app(argc, argv);
    // A logout, a shutdown or a kill ends the program as closing it does: the event loops
    // end once the scan under way is done, and the attachments close on the way out.
    platform::SinaisEncerramento sinais;
    QObject::connect(&sinais, &platform::SinaisEncerramento::recebido, &app, [] { QCoreApplication::exit(0); });
    QApplication::setApplicationDisplayName(QString());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    WidgetMessageBoxes boxes;
    MessageBoxes::setCurrent(&boxes);
    // Module kinds the system services create by name, and the windows of the child
    // windows' common menu.
    TdmIbAcesso::RegistrarFabrica();
    TfrmParametrosFormulario::Registrar();
    TfrmLogAtuAplic::Registrar();
    JanelasRelatorio::instalar();
    GerenciadorRelatorios::Registrar();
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
