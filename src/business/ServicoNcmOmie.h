#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

// The NCM list of the Omie ERP service: pages of 50 asked for by HTTP POST with JSON.
class ServicoNcmOmie
{
public:
    // Used when Parametros.ini names no host ([Omie] Servidor).
    static const QString kServidorPadrao;
    static const QString kCaminho;
    // Placeholders of the forms the service uses; the real ones go in PARAM API_NCM.
    static const QString kAppKeyPadrao;
    static const QString kAppSecretPadrao;

    static QString ServidorConfigurado();

    ServicoNcmOmie(QString servidor, QString appKey, QString appSecret);

    // Asks for one page and appends its lines ("code;DESCRIPTION") to `linhas`; returns the
    // answer's page count. Throws ErroHttp ("Erro na Requisição.") when the request fails,
    // ESistemaError when the answer is not the expected JSON.
    int Pagina(int pagina, QStringList& linhas);
    // Every page in order; `aoLerPagina(p, total)` after each one.
    QStringList TodasAsPaginas(const std::function<void(int pagina, int total)>& aoLerPagina = {});

    static QByteArray CorpoRequisicao(const QString& appKey, const QString& appSecret, int pagina);
    // The lines of one answer and its page count.
    static int LerResposta(const QByteArray& resposta, QStringList& linhas);
    static QString LimparDescricao(const QString& descricao);

    int TempoTotalMs = 60000;

private:
    QByteArray postar(const QByteArray& corpo);

    QString m_servidor;
    QString m_appKey;
    QString m_appSecret;
};
