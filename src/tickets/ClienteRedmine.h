#pragma once

#include "ConfiguracaoTickets.h"
#include "framework/HttpClient.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>


// The ticket windows' requests: the Redmine tracker's REST interface, the maker's API (bearer
// token of THttpQtx) and the maker's services host. Every failure is an ErroHttp whose text
// starts with "Erro na Requisição" (uploads: "Erro ao gerar Token do arquivo"), carrying the
// transport's message or the server's status line and error list.
class ClienteRedmine
{
public:
    static const QString kAgente;
    // An upload ends when no byte has moved for this long.
    static constexpr int kTempoParadoEnvioS = 60;

    explicit ClienteRedmine(ConfiguracaoTickets configuracao);
    ~ClienteRedmine();

    const ConfiguracaoTickets& Configuracao() const { return m_cfg; }
    QString UrlTracker(const QString& caminho) const { return m_cfg.servidorTracker + caminho; }
    QString UrlApi(const QString& caminho) const { return m_cfg.servidorApi + caminho; }
    QString UrlServicos(const QString& caminho) const { return m_cfg.servidorServicos + caminho; }

    // GET; any 2xx answer's body as JSON. `rotulo` names the request in the error text.
    QJsonObject ConsultarTracker(const QString& url, const QString& rotulo);
    // POST of JSON; any 2xx (201 Created included) is a success; the answer's JSON.
    QJsonObject EnviarTracker(const QString& url, const QJsonObject& corpo);
    // PUT of JSON; any 2xx.
    void AtualizarTracker(const QString& url, const QJsonObject& corpo);
    // Uploads the file's bytes under `nomeArquivo` with the key; returns the upload token.
    QString EnviarArquivoTracker(const QString& chave, const QString& caminho, const QString& nomeArquivo);

    struct UsuarioLogado
    {
        int id = 0;
        QString chave;
    };
    // The tracker's own user and password check. A refusal throws ErroHttp with status() set
    // and the text "Usuário e/ou Senha Inválidos." + the server's message.
    UsuarioLogado LogarTracker(const QString& usuario, const QString& senha);

    // GET on the maker's API with a fresh token.
    QJsonObject ConsultarApi(const QString& url, const QString& rotulo);
    // Creates the tracker user of a requester through the maker's API.
    void CriarUsuarioApi(const QString& nome, const QString& sobrenome, const QString& email);
    // GET on the services host; the answer's JSON ("success", "message").
    QJsonObject ConsultarServicos(const QString& url, const QString& rotulo);

    QString TokenDiario(const QString& valor) const;

private:
    QJsonObject get(const QByteArray& url, const QList<QByteArray>& cabecalhos, const QString& rotulo,
                    int tempoTotalMs = 0);
    QList<QByteArray> cabecalhosTracker() const;
    // A JSON body sent to the tracker with the given method; errors carry the sending prefix.
    HttpClient::Resposta enviarJsonTracker(const QByteArray& metodo, const QString& url, const QJsonObject& corpo);

    ConfiguracaoTickets m_cfg;
    std::unique_ptr<HttpClient> m_http;
};
