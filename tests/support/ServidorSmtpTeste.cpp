/*
 * Starts the Python SMTP script as a child process, with command-line flags built from Opcoes, and
 * learns its port from a line the script prints. When TLS is wanted it first makes a self-signed
 * certificate with openssl. The files the script leaves in the temporary folder are read back as
 * JSON messages. Failures leave the port at 0 and a reason in m_erro instead of throwing, and
 * parar() or the destructor ends the child.
 */
#include "ServidorSmtpTeste.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

// The system's interpreter, where Debian installs aiosmtpd (a user's own Python may lack it).
const QString kPython = QStringLiteral("/usr/bin/python3");

QString script()
{
    // An absolute path, so the tests find it from any folder (a compiler cache may make
    // __FILE__ relative).
    return QStringLiteral(GAVINET_TESTS_DIR "/support/servidor_smtp_teste.py");
}

} // namespace

// Binds port 0 so the kernel picks a free loopback port, reads which one it chose, and closes the
// socket. Nothing listens there afterwards, though another process may take the port. Returns 0 if
// binding fails.
int ServidorSmtpTeste::portaLivre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    int porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    ::close(s);
    return porta;
}

ServidorSmtpTeste::ServidorSmtpTeste(const Opcoes& opcoes)
{
    // Without the interpreter the server stays unstarted: iniciado() is false and erro() says why.
    if (!QFileInfo(kPython).isExecutable()) {
        m_erro = QStringLiteral("%1 não existe (scripts/deps.sh instala python3-aiosmtpd)").arg(kPython);
        return;
    }
    QStringList args{script(), QStringLiteral("--folder"), m_pasta.path()};
    for (const QString& r : opcoes.recusar)
        args << QStringLiteral("--refuse") << r;
    if (opcoes.esperaDestinatarioS > 0) args << QStringLiteral("--delay") << QString::number(opcoes.esperaDestinatarioS);
    if (opcoes.smtpUtf8) args << QStringLiteral("--smtputf8");
    if (opcoes.esperaAposDadosS > 0)
        args << QStringLiteral("--stall-after-data") << QString::number(opcoes.esperaAposDadosS);
    if (!opcoes.usuario.isEmpty())
        args << QStringLiteral("--user") << opcoes.usuario << QStringLiteral("--password") << opcoes.senha;
    if (opcoes.modo != Modo::Simples) {
        m_certificado = m_pasta.filePath(QStringLiteral("cert.pem"));
        const QString chave = m_pasta.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), chave, QStringLiteral("-out"), m_certificado,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            m_erro = QStringLiteral("openssl não gerou o certificado: ") +
                     QString::fromLocal8Bit(openssl.readAllStandardError());
            return;
        }
        args << QStringLiteral("--cert") << m_certificado << QStringLiteral("--key") << chave
             << QStringLiteral("--mode")
             << (opcoes.modo == Modo::TlsImplicito ? QStringLiteral("implicit") : QStringLiteral("starttls"));
    }
    m_processo.setProgram(kPython);
    m_processo.setArguments(args);
    m_processo.setProcessChannelMode(QProcess::SeparateChannels);
    m_processo.start();
    // Gives the script up to 20 seconds to print PORT, a number and a newline. Output is
    // accumulated because the line may arrive in pieces. Example: PORT 40123 followed by a newline
    // at index i yields the bytes from i + 5 up to the newline, so the port is 40123.
    const QDeadlineTimer prazo(20000);
    QByteArray saida;
    // The loop also ends as soon as the child exits, and its stderr then becomes the reason.
    while (!prazo.hasExpired() && m_processo.state() != QProcess::NotRunning) {
        m_processo.waitForReadyRead(100);
        saida += m_processo.readAllStandardOutput();
        const int i = saida.indexOf("PORT ");
        if (i >= 0 && saida.indexOf('\n', i) > 0) {
            m_porta = saida.mid(i + 5, saida.indexOf('\n', i) - i - 5).trimmed().toInt();
            return;
        }
    }
    m_erro = QStringLiteral("o servidor SMTP de teste não iniciou: ") +
             QString::fromLocal8Bit(m_processo.readAllStandardError());
    parar();
}

ServidorSmtpTeste::~ServidorSmtpTeste()
{
    parar();
}

void ServidorSmtpTeste::parar()
{
    if (m_processo.state() == QProcess::NotRunning) return;
    // SIGTERM to our own child's process id, then SIGKILL to the same id if it lingers.
    m_processo.terminate();
    if (!m_processo.waitForFinished(5000)) {
        m_processo.kill();
        m_processo.waitForFinished(5000);
    }
}

QList<QJsonObject> ServidorSmtpTeste::mensagens() const
{
    QList<QJsonObject> r;
    // Messages come sorted by file name. A file that can't be opened is skipped, and one that
    // isn't valid JSON yields an empty object.
    const QStringList nomes =
        QDir(m_pasta.path()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& nome : nomes) {
        QFile f(m_pasta.filePath(nome));
        if (f.open(QIODevice::ReadOnly)) r.append(QJsonDocument::fromJson(f.readAll()).object());
    }
    return r;
}

} // namespace testing_support
