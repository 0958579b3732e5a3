#pragma once

#include <QString>

// Where and how the SMTP route sends: the PARAM group of the e-mail settings ("SMTP" unless
// the caller names another), the password typed in the send panel, and a few station settings
// of Parametros.ini ([Email]).
class ConfiguracaoSmtp
{
public:
    QString Host;
    int Porta = 0;
    QString Usuario;
    QString Senha;
    QString EmailRemetente;
    QString NomeRemetente;
    bool Ssl = false;   // "S": TLS from the first byte (smtps)
    int Autenticar = 0; // 0: no login
    QString VersaoSsl;
    QString CertificadoCA; // PEM file of the authorities to trust instead of the system's

    static constexpr int kTempoConexaoMs = 6000;

    // Reads the group through the parameter store. Throws ESistemaError naming the parameter
    // when PORTA or AUTENTICAR is not a whole number or when HOST or EMAIL_REMETENTE is empty.
    static ConfiguracaoSmtp Ler(const QString& grupo, const QString& senhaDigitada);

    // smtps://host:port with SSL "S", smtp://host:port otherwise.
    QString Url() const;
    // The least TLS version to accept for VERSAO_SSL; 0 lets the library choose.
    long VersaoTlsMinima() const;
};
