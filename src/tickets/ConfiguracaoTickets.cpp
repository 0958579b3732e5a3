/*
 * Reads the ticket settings from the REDMINE section of Parametros.ini into a ConfiguracaoTickets.
 * Ler requires eight keys and throws ESistemaError naming the first one that is missing. It also
 * normalizes the three server addresses so the Url* helpers can append paths. KEY is the only
 * optional key.
 */
#include "ConfiguracaoTickets.h"

#include "core/ESistemaError.h"
#include "core/TSistema.h"

const QString ConfiguracaoTickets::kSecao = QStringLiteral("REDMINE");

namespace {

QString lerOpcional(const QString& chave)
{
    const QString valor = TSistema::LerIni(ConfiguracaoTickets::kSecao, chave).trimmed();
    // A value that reads "ERRO" is treated like an empty one. Trimming makes a whitespace-only
    // value count as missing too.
    return valor == QLatin1String("ERRO") ? QString() : valor;
}

} // namespace

QString ConfiguracaoTickets::LerObrigatorio(const QString& chave)
{
    const QString valor = lerOpcional(chave);
    if (valor.isEmpty())
        throw ESistemaError(
            QStringLiteral("Configuração dos tickets incompleta: informe [%1] %2 em Parametros.ini.")
                .arg(kSecao, chave));
    return valor;
}

QString ConfiguracaoTickets::NormalizarServidor(QString servidor)
{
    servidor = servidor.trimmed();
    while (servidor.endsWith(QLatin1Char('/')))
        servidor.chop(1);
    // These hosts carry keys and passwords: an address without a scheme goes encrypted.
    if (!servidor.isEmpty() && !servidor.contains(QStringLiteral("://")))
        servidor.prepend(QStringLiteral("https://"));
    return servidor;
}

ConfiguracaoTickets ConfiguracaoTickets::Ler()
{
    ConfiguracaoTickets c;
    // The order of these reads decides which missing key the error names first.
    c.servidorTracker = NormalizarServidor(LerObrigatorio(QStringLiteral("Servidor")));
    c.servidorApi = NormalizarServidor(LerObrigatorio(QStringLiteral("ServidorApi")));
    c.servidorServicos = NormalizarServidor(LerObrigatorio(QStringLiteral("ServidorServicos")));
    c.clienteId = LerObrigatorio(QStringLiteral("ClienteId"));
    c.clienteSegredo = LerObrigatorio(QStringLiteral("ClienteSegredo"));
    c.chaveCliente = LerObrigatorio(QStringLiteral("ChaveCliente"));
    c.palavraToken = LerObrigatorio(QStringLiteral("PalavraToken"));
    c.senhaUsuario = LerObrigatorio(QStringLiteral("SenhaUsuario"));
    c.chavePessoal = lerOpcional(QStringLiteral("KEY"));
    return c;
}
