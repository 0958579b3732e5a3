#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testing_support {

// A real SMTP server (Debian's python3-aiosmtpd) on 127.0.0.1 and a free port, started for one
// test and stopped by its process id. Every message it accepts is read back as the JSON that
// servidor_smtp_teste.py writes: envelope, headers and the MIME parts as Python's email package
// reads them.
class ServidorSmtpTeste
{
public:
    enum class Modo
    {
        Simples,      // no TLS offered
        TlsImplicito, // TLS from the first byte (smtps)
        StartTls      // STARTTLS offered and required
    };

    struct Opcoes
    {
        Modo modo = Modo::Simples;
        QString usuario; // with a user, login is required
        QString senha;
        QStringList recusar; // recipients answered with 550
        double esperaDestinatarioS = 0; // a slow server: this long before it answers each recipient
        bool smtpUtf8 = false;      // offers SMTPUTF8 (addresses with letters outside ASCII)
        // Stores each message at its final "." and answers it only this long after.
        double esperaAposDadosS = 0;
    };

    explicit ServidorSmtpTeste(const Opcoes& opcoes);
    ~ServidorSmtpTeste();
    ServidorSmtpTeste(const ServidorSmtpTeste&) = delete;
    ServidorSmtpTeste& operator=(const ServidorSmtpTeste&) = delete;

    bool iniciado() const { return m_porta > 0; }
    QString erro() const { return m_erro; }
    int porta() const { return m_porta; }
    // The server's self-signed certificate (PEM), made with openssl for this server.
    QString certificado() const { return m_certificado; }
    // The messages received so far, in arrival order.
    QList<QJsonObject> mensagens() const;
    // Stops the server now (the port then refuses connections).
    void parar();

    // A port on 127.0.0.1 where nothing listens.
    static int portaLivre();

private:
    QTemporaryDir m_pasta;
    QProcess m_processo;
    int m_porta = 0;
    QString m_certificado;
    QString m_erro;
};

} // namespace testing_support
