/*
 * Reads the SMTP settings from a parameter group and checks them. It picks either the password
 * typed in the send panel or the shared account's password from Parametros.ini. Url() and
 * VersaoTlsMinima() then turn these settings into the libcurl address and the minimum TLS level.
 */
#include "ConfiguracaoSmtp.h"

#include "core/ESistemaError.h"
#include "core/TSistema.h"

#include <curl/curl.h>

namespace {

// The text is trimmed before parsing, so " 587 " gives 587, while an empty text or "abc" throws a
// message naming the parameter and group.
int inteiro(const QString& grupo, const QString& nome, const QString& valor)
{
    bool ok = false;
    const int n = valor.trimmed().toInt(&ok);
    if (!ok)
        throw ESistemaError(QStringLiteral("'%1' não é um número inteiro válido (parâmetro %2 do grupo %3).")
                                .arg(valor, nome, grupo));
    return n;
}

// A setting of Parametros.ini; LerIni answers "ERRO" for a missing key.
QString ini(const QString& chave)
{
    // The "ERRO" placeholder becomes empty, so callers only need to test for an empty text.
    const QString v = TSistema::LerIni(QStringLiteral("Email"), chave);
    return v == QLatin1String("ERRO") ? QString() : v.trimmed();
}

} // namespace

ConfiguracaoSmtp ConfiguracaoSmtp::Ler(const QString& grupo, const QString& senhaDigitada)
{
    TSistema* s = Sistema();
    ConfiguracaoSmtp c;
    c.Host = s->LerParametro(grupo, QStringLiteral("HOST")).trimmed();
    c.Usuario = s->LerParametro(grupo, QStringLiteral("USUARIO")).trimmed();
    c.EmailRemetente = s->LerParametro(grupo, QStringLiteral("EMAIL_REMETENTE")).trimmed();
    c.NomeRemetente = s->LerParametro(grupo, QStringLiteral("NOME_REMETENTE")).trimmed();
    // SSL is on only for "S" or "s" after trimming; any other value, including empty, means plain
    // smtp.
    c.Ssl = s->LerParametro(grupo, QStringLiteral("SSL")).trimmed().toUpper() == QLatin1String("S");
    c.Autenticar =
        inteiro(grupo, QStringLiteral("AUTENTICAR"), s->LerParametro(grupo, QStringLiteral("AUTENTICAR")));
    c.Porta = inteiro(grupo, QStringLiteral("PORTA"), s->LerParametro(grupo, QStringLiteral("PORTA")));
    c.VersaoSsl = s->LerParametro(grupo, QStringLiteral("VERSAO_SSL")).trimmed();
    // These checks run after both numbers are parsed, so a bad PORTA or AUTENTICAR is reported
    // before a missing HOST.
    if (c.Host.isEmpty())
        throw ESistemaError(QStringLiteral("O parâmetro HOST do grupo %1 não foi informado.").arg(grupo));
    if (c.EmailRemetente.isEmpty())
        throw ESistemaError(
            QStringLiteral("O parâmetro EMAIL_REMETENTE do grupo %1 não foi informado.").arg(grupo));
    // The port must lie in 1..65535; 0 or 70000 throws.
    if (c.Porta <= 0 || c.Porta > 65535)
        throw ESistemaError(
            QStringLiteral("Porta inválida no parâmetro PORTA do grupo %1: %2").arg(grupo).arg(c.Porta));

    // The maker's shared sender account has its password in the station's settings, not typed.
    const QString compartilhada = ini(QStringLiteral("ContaCompartilhada"));
    // The user is compared with the shared account case-insensitively; an unset shared account
    // never matches.
    if (!compartilhada.isEmpty() && c.Usuario.compare(compartilhada, Qt::CaseInsensitive) == 0) {
        // A missing key reads as a placeholder text, which must never reach the server.
        c.Senha = TSistema::LerIni(QStringLiteral("Email"), QStringLiteral("SenhaContaCompartilhada"));
        if (c.Senha.isEmpty() || c.Senha == QLatin1String("ERRO"))
            throw ESistemaError(QStringLiteral("A chave SenhaContaCompartilhada da seção [Email] do Parametros.ini "
                                               "não foi informada (senha da conta compartilhada %1).")
                                    .arg(compartilhada));
    } else {
        // Any other account uses the typed password as given, even when empty.
        c.Senha = senhaDigitada;
    }
    // Empty when the key is missing.
    c.CertificadoCA = ini(QStringLiteral("CertificadoCA"));
    return c;
}

QString ConfiguracaoSmtp::Url() const
{
    QString host = Host;
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return (Ssl ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + host + QLatin1Char(':') +
           QString::number(Porta);
}

long ConfiguracaoSmtp::VersaoTlsMinima() const
{
    // "3" asked for TLS 1.0; SSL 2 and 3 are broken and no longer offered, so every other value
    // negotiates the best version both sides know.
    if (VersaoSsl == QLatin1String("3")) return CURL_SSLVERSION_TLSv1;
    return CURL_SSLVERSION_DEFAULT;
}
