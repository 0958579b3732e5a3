#pragma once

#include "ConfiguracaoSmtp.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// The e-mail window's sending, without a screen: one message per recipient through SMTP,
// each step told to a log as it happens.
class EnvioEmail
{
public:
    using Log = std::function<void(const QString&)>;

    struct Resultado
    {
        QStringList enviados;
        QStringList falhas;      // refused or invalid, each logged with its reason
        // Gone out whole, but the server's answer never came (cut by "Cancelar", a silent
        // server, a dropped link): the server may hold it, so it is not sent again unasked.
        QStringList talvezEnviados;
        QStringList naoEnviados; // never tried because the sending stopped
        QString erroGeral;       // why the sending stopped, empty when it went to the end
        bool cancelado = false;  // stopped by "Cancelar": naoEnviados holds the rest
    };

    // Checks what would spoil every message (attachment or picture missing) before the first
    // is sent and throws ESistemaError for it. A recipient refused is logged and the next
    // follows; a connection or login failure stops the sending, with the rest listed as not sent.
    // Run on a background worker, a cancellation stops it before the next message, or cuts the
    // current one before its end (the server then drops it): the rest is listed as not sent.
    static Resultado EnviarSmtp(const ConfiguracaoSmtp& cfg, const QStringList& destinatarios,
                                const QString& assunto, const QString& html, const QString& anexo,
                                const Log& log);

    // One "@" between a non-empty name and domain, nothing that would break a header.
    static bool EnderecoValido(const QString& endereco);
    // The address as it goes out: its domain in the ASCII form every server takes (IDNA);
    // letters outside ASCII before the "@" stay as UTF-8, for servers that allow SMTPUTF8.
    static QString EnderecoEnvio(const QString& endereco);
    // The readable text of an HTML body.
    static QString TextoSimples(const QString& html);
    // The attachment edit's text as a path: trimmed, double quotes removed.
    static QString CaminhoAnexo(const QString& texto);

    // The date put on messages; tests fix it.
    static std::function<QDateTime()> Relogio;
};
