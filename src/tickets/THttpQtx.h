#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class HttpClient;

// Access tokens of the maker's API: a client-credentials grant, kept until its expiry.
class THttpQtx
{
public:
    static const QString kCaminhoToken;
    static const QString kPrefixoErro;

    // `servidor` is the API host ("https://api.example.com"); `http` may be shared, else one is made.
    THttpQtx(const QString& servidor, const QString& clienteId, const QString& clienteSegredo,
             std::shared_ptr<HttpClient> http = {});
    ~THttpQtx();

    // A valid token: a new one when none is held or the held one has expired. Throws
    // ESistemaError with the service's message when the grant is refused (the token is then
    // empty), ErroHttp when the host gives no usable answer.
    QString ObterToken();

    QString Token() const { return m_token; }
    QDateTime Expiracao() const { return m_expiracao; }
    // The clock the expiry is measured on; tests move it.
    void setRelogio(std::function<QDateTime()> relogio) { m_relogio = std::move(relogio); }

private:
    QString m_servidor;
    QString m_clienteId;
    QString m_clienteSegredo;
    QString m_token;
    QDateTime m_expiracao;
    std::shared_ptr<HttpClient> m_http;
    std::function<QDateTime()> m_relogio;
};
