/*
 * Reads the program's command line into flags and a settings folder, and gives the version and
 * usage texts. Arguments it does not know are skipped without an error.
 */
#include "OpcoesPrograma.h"

OpcoesPrograma OpcoesPrograma::Ler(const QStringList& argumentos)
{
    OpcoesPrograma o;
    const QString pasta = QStringLiteral("--config-dir");
    // Starts at 1, since argument 0 is the program itself.
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a == QLatin1String("--version"))
            o.versao = true;
        else if (a == QLatin1String("--verificar"))
            o.verificar = true;
        else if (a == QLatin1String("--help"))
            o.ajuda = true;
        else if (a == pasta) {
            // The folder must follow as a non-empty argument. Otherwise parsing stops at once with
            // erro set. A later --config-dir replaces an earlier one.
            if (i + 1 >= argumentos.size() || argumentos[i + 1].isEmpty()) {
                o.erro = QStringLiteral("--config-dir pede uma pasta");
                return o;
            }
            o.pastaConfig = argumentos[++i];
        } else if (a.startsWith(pasta + QLatin1Char('='))) {
            // The joined form: "--config-dir=conf" gives "conf".
            o.pastaConfig = a.mid(pasta.size() + 1);
            if (o.pastaConfig.isEmpty()) {
                o.erro = QStringLiteral("--config-dir pede uma pasta");
                return o;
            }
        }
    }
    return o;
}

QString OpcoesPrograma::Versao()
{
    // Four dotted numbers taken from the build's version macros.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(GAVINET_VERSION_MAJOR)
        .arg(GAVINET_VERSION_MINOR)
        .arg(GAVINET_VERSION_RELEASE)
        .arg(GAVINET_VERSION_BUILD);
}

QString OpcoesPrograma::Uso()
{
    return QStringLiteral("uso: Gavinet [--config-dir PASTA] [--verificar] [--version]\n"
                          "  --config-dir PASTA  lê Parametros.ini e Gavinet.Ini dessa pasta "
                          "(também GAVINET_CONFIG_DIR)\n"
                          "  --verificar         verifica a configuração e o banco da estação, sem janela; "
                          "status 0 quando a estação pode lançar\n"
                          "  --version           mostra a versão\n");
}
