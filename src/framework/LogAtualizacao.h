#pragma once

#include "HttpClient.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The release history of a window, as the maker's version-log service publishes it: the
// request, the reading of its JSON answer, the company filter and the running program's
// release number to compare with. No widgets, so all of it is tested without a screen.
class LogAtualizacao
{
public:
    struct Entrada
    {
        int versao = 0;
        QDateTime data;
        QString descricao; // HTML fragment
        QString empresa;   // empty: meant for every company
    };

    static const QString kCaminhoServico;
    static const QString kSecaoIni;
    static const QString kChaveServidor;
    // The maker's support user sees the entries of every company.
    static const QString kUsuarioSuporte;

    // "http://host[:port]" from Parametros.ini, without a trailing slash; throws
    // ESistemaError when the setting is missing.
    static QString EnderecoServidor();

    // Asks the service for the entries of the product and window and keeps those meant for
    // this installation. Throws ErroHttp when the request fails, ESistemaError when the service
    // refuses it or answers something else than the expected JSON.
    static QList<Entrada> Carregar(HttpClient& conexao, const QString& servidor, const QString& programa,
                                   const QString& form, const QString& usuario, const QString& empresa);
    static QList<Entrada> LerResposta(const QString& texto, const QString& usuario, const QString& empresa);
    // A date in the workstation's short date order; throws ESistemaError when it is none.
    static QDate LerData(const QString& texto);

    // The release number (third of the four version numbers) of a program file; none when
    // the file carries no version record.
    static std::optional<int> VersaoExecutavel(const QString& arquivo);
    // The running program's file, unless a test pointed somewhere else.
    static QString ArquivoExecutavel();
    static void setArquivoExecutavelParaTestes(const QString& arquivo);
};
