#include "GavinetApplication.h"
#include "GerenciadorRelatorios.h"
#include "OpcoesPrograma.h"
#include "PreparacaoEstacao.h"
#include "TfrmPrinc.h"
#include "VerificacaoEstacao.h"
#include "WidgetMessageBoxes.h"
#include "business/TfrmCadTabelaTIPI.h"
#include "core/MessageBoxes.h"
#include "framework/TDmGlobal.h"
#include "framework/TdmIbAcesso.h"
#include "framework/TfrmLogAtuAplic.h"
#include "framework/TfrmParametrosFormulario.h"
#include "mail/TfrmEnviarEmailPadrao.h"
#include "platform/DesktopMailClient.h"
#include "platform/PlatformInfo.h"
#include "reports/JanelasRelatorio.h"
#include "reports/TdmFastReport.h"
#include "tickets/TfrmCadRedmine.h"
#include "tickets/TfrmPesqRedmine.h"
#include "tickets/TfrmRedmineInterno.h"

#include "platform/EncerramentoLimitado.h"
#include "platform/SinaisEncerramento.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QTextDocumentFragment>
#include <cstdio>

namespace {

void escrever(FILE* saida, const QString& texto)
{
    std::fputs(texto.toLocal8Bit().constData(), saida);
    std::fflush(saida);
}

// The check runs without a window or a display: support staff run it in a terminal.
int verificar(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        const VerificacaoEstacao::Resultado r = VerificacaoEstacao::Verificar();
        escrever(stdout, r.linhas.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        return r.codigo;
    } catch (...) {
        escrever(stdout, QStringLiteral("A verificação parou: %1\nResultado: a estação NÃO pode lançar.\n")
                             .arg(GavinetApplication::TextoExcecao()));
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything starts a thread: every thread inherits the blocked signals.
    platform::SinaisEncerramento::BloquearAntesDeTudo();
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    const OpcoesPrograma opcoes = OpcoesPrograma::Ler(argumentos);
    if (!opcoes.erro.isEmpty()) {
        escrever(stderr, opcoes.erro + QLatin1Char('\n') + OpcoesPrograma::Uso());
        return 2;
    }
    if (opcoes.ajuda) {
        escrever(stdout, OpcoesPrograma::Uso());
        return 0;
    }
    if (opcoes.versao) {
        escrever(stdout, QStringLiteral("Gavinet %1\n").arg(OpcoesPrograma::Versao()));
        return 0;
    }
    platform::PlatformInfo::setSettingsDir(opcoes.pastaConfig);
    if (opcoes.verificar)
        return verificar(argc, argv);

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
    // Qt's own dialogs and buttons in Portuguese where the system has Qt's translations
    // (qt6-translations-l10n); in English otherwise.
    QTranslator traducaoQt;
    if (traducaoQt.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&traducaoQt);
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

    // An installed program's first start on a station: its settings and demo databases.
    const PreparacaoEstacao::Resultado preparacao = PreparacaoEstacao::Preparar();
    if (!preparacao.erro.isEmpty())
        MessageBoxes::current().error(QStringLiteral("Erro"), preparacao.erro);

    // The global data module comes first: its creation reads Parametros.ini. A failure is
    // shown and start-up goes on, as every later use fails with the same message.
    TDmGlobal global(&app);
    if (!global.ErroCriacao().isEmpty())
        MessageBoxes::current().error(QStringLiteral("Erro"), global.ErroCriacao());

    if (encerrar) {
        MessageBoxes::setCurrent(nullptr);
        return 0;
    }
    int codigo = 0;
    {
        TfrmPrinc principal;
        if (encerrar) {
            MessageBoxes::setCurrent(nullptr);
            return 0;
        }
        principal.show();
        codigo = app.exec();
    }
    // The windows are gone, their codes posted or kept in their files; what follows lets go
    // of the database attachments, which must not keep the process alive.
    platform::EncerramentoLimitado::Armar(codigo);
    MessageBoxes::setCurrent(nullptr);
    return codigo;
}
