#pragma once

#include "ConfiguracaoSmtp.h"

#include <QByteArray>
#include <QString>

// Sends ready-made messages through libcurl's SMTP, one recipient per message, over one
// connection that lives as long as the sender (libcurl keeps it open between messages).
class EnviadorSmtp
{
public:
    explicit EnviadorSmtp(ConfiguracaoSmtp configuracao);
    ~EnviadorSmtp();
    EnviadorSmtp(const EnviadorSmtp&) = delete;
    EnviadorSmtp& operator=(const EnviadorSmtp&) = delete;

    // Returns once the server has accepted the whole message; throws ErroSmtp otherwise.
    void Enviar(const QString& de, const QString& para, const QByteArray& mensagem);

    static constexpr int kTempoTotalMs = 120000;

private:
    ConfiguracaoSmtp m_cfg;
    void* m_curl = nullptr;
};
