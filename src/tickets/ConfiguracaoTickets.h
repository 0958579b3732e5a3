#pragma once

#include <QString>

// Where the ticket windows find the tracker, the maker's API and services hosts, and the
// values the deployment supplies (client credentials, the customer-side tracker key, the
// daily token's word, the password of created tracker users). All live in section
// [REDMINE] of Parametros.ini; none is built into the program.
struct ConfiguracaoTickets
{
    static const QString kSecao;

    QString servidorTracker;
    QString servidorApi;
    QString servidorServicos;
    QString clienteId;
    QString clienteSegredo;
    QString chaveCliente;
    QString palavraToken;
    QString senhaUsuario;
    // The staff member's own key for the internal window; may be empty.
    QString chavePessoal;

    // Reads everything; a missing required setting throws ESistemaError naming section and key.
    static ConfiguracaoTickets Ler();
    // One setting, required: trimmed, never empty.
    static QString LerObrigatorio(const QString& chave);
    // A host: "http://" assumed without a scheme, no trailing slash.
    static QString NormalizarServidor(QString servidor);
};
