#include "GavinetApplication.h"
#include "GerenciadorRelatorios.h"
#include "TfrmPrinc.h"
#include "WidgetMessageBoxes.h"
#include "business/TfrmCadTabelaTIPI.h"
#include "core/MessageBoxes.h"
#include "framework/TDmGlobal.h"
#include "framework/TdmIbAcesso.h"
#include "framework/TfrmLogAtuAplic.h"
#include "framework/TfrmParametrosFormulario.h"
#include "mail/TfrmEnviarEmailPadrao.h"
#include "platform/DesktopMailClient.h"
#include "reports/JanelasRelatorio.h"
#include "reports/TdmFastReport.h"
#include "tickets/TfrmCadRedmine.h"
#include "tickets/TfrmPesqRedmine.h"
#include "tickets/TfrmRedmineInterno.h"

#include "platform/SinaisEncerramento.h"

#include <QLocale>
#include <QTextDocumentFragment>

int main(int argc, char** argv)
{
    // Before anything starts a thread: every thread inherits the blocked signals.
    platform::SinaisEncerramento::BloquearAntesDeTudo();
    GavinetApplication app(argc, argv);
    // A logout, a shutdown or a kill ends the program as closing it does: the event loops
    // end once the scan under way is done, and the attachments close on the way out.
    platform::SinaisEncerramento sinais;
    // Remembered: a signal that arrives while a start-up box is up ends that box's loop, and
    // the main loop has not started yet to be ended.
    bool encerrar = false;
    QObject::connect(&sinais, &platform::SinaisEncerramento::recebido, &app, [&encerrar] {
        encerrar = true;
        QCoreApplication::exit(0);
    });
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
    // A report e-mailed from its preview goes through the standard e-mail window, or is
    // handed with its file to the desktop's mail program.
    TdmFastReport::janelasPadrao().janelaEmail = [](const QString& assunto, const QString& mensagem,
                                                    const QString& anexo) {
        TfrmEnviarEmailPadrao::EnviarRelatorio(QApplication::activeWindow(), assunto, mensagem, anexo);
    };
    TdmFastReport::janelasPadrao().emailDesktop = [](const QString& assunto, const QString& corpoHtml,
                                                     const QString& anexo) {
        platform::DesktopMailClient::Message m;
        m.subject = assunto;
        m.body = QTextDocumentFragment::fromHtml(corpoHtml).toPlainText();
        m.attachments = {anexo};
        platform::DesktopMailClient::current().compose(m);
    };
    GerenciadorRelatorios::Registrar();
    TfrmCadRedmine::Registrar();
    TfrmPesqRedmine::Registrar();
    TfrmRedmineInterno::Registrar();
    TfrmCadTabelaTIPI::Registrar();

    // The global data module comes first: its creation reads Parametros.ini. A failure is
    // shown and start-up goes on, as every later use fails with the same message.
    TDmGlobal global(&app);
    if (!global.ErroCriacao().isEmpty())
        MessageBoxes::current().error(QStringLiteral("Erro"), global.ErroCriacao());

    if (encerrar) {
        MessageBoxes::setCurrent(nullptr);
        return 0;
    }
    TfrmPrinc principal;
    if (encerrar) {
        MessageBoxes::setCurrent(nullptr);
        return 0;
    }
    principal.show();
    const int codigo = app.exec();
    MessageBoxes::setCurrent(nullptr);
    return codigo;
}
