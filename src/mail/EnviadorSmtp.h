#pragma once

#include "ConfiguracaoSmtp.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

// Sends ready-made messages through libcurl's SMTP, one recipient per message, over one
// connection that lives as long as the sender (libcurl keeps it open between messages).
class EnviadorSmtp
{
public:
    // Cancelled after the message had gone out whole: the server may have taken it.
    class ErroEnvioIncerto : public std::runtime_error
    {
    public:
        ErroEnvioIncerto() : std::runtime_error("envio cancelado depois do fim da mensagem") {}
    };

public:
    explicit EnviadorSmtp(ConfiguracaoSmtp configuracao);
    ~EnviadorSmtp();
    EnviadorSmtp(const EnviadorSmtp&) = delete;
    EnviadorSmtp& operator=(const EnviadorSmtp&) = delete;

    // Returns once the server has accepted the whole message; throws ErroSmtp otherwise
    // (ErroSmtp::incerto when the message had gone out whole and no answer came), and
    // ErroEnvioIncerto when cancelled after the whole message had gone out.
    void Enviar(const QString& de, const QString& para, const QByteArray& mensagem);

    // A server silent this long (no answer to a command, or to the message's end) ends the
    // recipient, whatever the size of the message.
    static inline int TempoRespostaMs = 30000;
    // Stall limit of the message's upload: no byte moving for this long.
    static constexpr int kTempoParadoS = 30;

private:
    // The connection's sockets, so that "Cancelar" can cut a wait libcurl does not cut itself.
    struct Soquetes;

    ConfiguracaoSmtp m_cfg;
    std::unique_ptr<Soquetes> m_soquetes;
    void* m_curl = nullptr;
};
