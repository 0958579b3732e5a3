#pragma once

#include "app/EstacaoFixture.h"
#include "controls/TWQButton.h"
#include "mail/DialogosEmail.h"
#include "mail/EditorHtmlEmail.h"
#include "mail/PainelEnvioEmail.h"
#include "mail/TfrmEnviarEmailPadrao.h"
#include "platform/RecordingDesktopMailClient.h"
#include "platform/TrabalhoSegundoPlano.h"
#include "support/ServidorSmtpTeste.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

// The e-mail window on a demo database, with its dialogs scripted, the desktop mail program
// recorded, and a real SMTP server on 127.0.0.1 when a test starts one.
class EnviarEmailFixture : public EstacaoFixture
{
protected:
    using Servidor = testing_support::ServidorSmtpTeste;

    static inline const QString kUsuario = QStringLiteral("loja");
    static inline const QString kSenha = QStringLiteral("senha-de-teste");
    static inline const QString kRemetente = QStringLiteral("vendas@calcados.example");
    static inline const QString kNomeRemetente = QStringLiteral("Calçados Gavinet");

    void SetUp() override
    {
        EstacaoFixture::SetUp();
        DialogosEmail::Restaurar();
        platform::DesktopMailClient::setCurrent(&programaEmail);
        ASSERT_TRUE(arquivos.isValid());
    }

    void TearDown() override
    {
        janela.reset();
        DialogosEmail::Restaurar();
        platform::DesktopMailClient::setCurrent(nullptr);
        EstacaoFixture::TearDown();
    }

    Servidor& iniciarServidor(Servidor::Opcoes opcoes = {})
    {
        if (opcoes.usuario.isEmpty()) {
            opcoes.usuario = kUsuario;
            opcoes.senha = kSenha;
        }
        servidor = std::make_unique<Servidor>(opcoes);
        EXPECT_TRUE(servidor->iniciado()) << servidor->erro().toStdString();
        configurar(servidor->porta(),
                   opcoes.modo == Servidor::Modo::TlsImplicito ? QStringLiteral("S") : QStringLiteral("N"));
        return *servidor;
    }

    // The SMTP group pointed at the local server.
    void configurar(int porta, const QString& ssl)
    {
        parametro(QStringLiteral("SMTP"), QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
        parametro(QStringLiteral("SMTP"), QStringLiteral("PORTA"), QString::number(porta));
        parametro(QStringLiteral("SMTP"), QStringLiteral("USUARIO"), kUsuario);
        parametro(QStringLiteral("SMTP"), QStringLiteral("SENHA"), kSenha);
        parametro(QStringLiteral("SMTP"), QStringLiteral("EMAIL_REMETENTE"), kRemetente);
        parametro(QStringLiteral("SMTP"), QStringLiteral("NOME_REMETENTE"), kNomeRemetente);
        parametro(QStringLiteral("SMTP"), QStringLiteral("SSL"), ssl);
        parametro(QStringLiteral("SMTP"), QStringLiteral("AUTENTICAR"), QStringLiteral("1"));
        parametro(QStringLiteral("SMTP"), QStringLiteral("VERSAO_SSL"), QString());
    }

    // The station trusts the test server's certificate.
    void confiarNoServidor()
    {
        escreverIni(
            QStringLiteral("Parametros.ini"),
            QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n[Paths]\nDB=%1\n"
                           "[Email]\nCertificadoCA=%2\n")
                .arg(banco->location(), servidor->certificado()));
    }

    // The station's [Email] settings (one "Key=value" a line); the database stays the fixture's.
    void secaoEmail(const QString& linhas)
    {
        escreverIni(QStringLiteral("Parametros.ini"),
                    QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n[Paths]\nDB=%1\n"
                                   "[Email]\n%2")
                        .arg(banco->location(), linhas));
    }

    // Runs the window's event loop until the condition holds (a generous limit keeps a
    // broken build from hanging); false when it never did.
    static bool ate(const std::function<bool()>& condicao)
    {
        QElapsedTimer relogio;
        relogio.start();
        while (!condicao()) {
            if (relogio.elapsed() > 60000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    TfrmEnviarEmailPadrao& abrir()
    {
        janela = std::make_unique<TfrmEnviarEmailPadrao>(nullptr);
        janela->show();
        return *janela;
    }

    // Adds the addresses through "Manual" and its input box, one click each.
    void digitar(const QStringList& enderecos)
    {
        for (const QString& e : enderecos) {
            DialogosEmail::DigitarEmail = [e](QWidget*) { return e; };
            QTest::mouseClick(janela->btManual, Qt::LeftButton);
        }
    }

    // Types the text key by key; QTest's own key clicks know ASCII only.
    static void teclar(QWidget* w, const QString& texto)
    {
        for (QChar c : texto) {
            if (c.unicode() < 0x80)
                QTest::keyClick(w, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // Runs `acao` on the next modal dialog as soon as it shows (from inside its exec()); a
    // dialog the action leaves open is closed, so a failed step cannot hang the test.
    static void noProximoModal(std::function<void(QDialog*)> acao)
    {
        auto* timer = new QTimer;
        auto relogio = std::make_shared<QElapsedTimer>();
        relogio->start();
        QObject::connect(timer, &QTimer::timeout, [timer, relogio, acao] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d && relogio->elapsed() < 10000) return;
            timer->stop();
            timer->deleteLater();
            if (!d) return;
            acao(d);
            if (d->isVisible()) {
                ADD_FAILURE() << "the lookup was left open: " << d->windowTitle().toStdString();
                d->reject();
            }
        });
        timer->start(5);
    }

    QString criarImagem(const QString& nome, QColor cor)
    {
        QImage img(12, 8, QImage::Format_RGB32);
        img.fill(cor);
        const QString caminho = arquivos.filePath(nome);
        img.save(caminho, "PNG");
        return caminho;
    }

    QString criarArquivo(const QString& nome, const QByteArray& dados)
    {
        const QString caminho = arquivos.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dados);
        return caminho;
    }

    void clicarFerramenta(const QString& texto)
    {
        QAction* a = janela->Editor()->Acao(texto);
        ASSERT_NE(a, nullptr) << texto.toStdString();
        QTest::mouseClick(janela->Editor()->Barra()->widgetForAction(a), Qt::LeftButton);
    }

    // "Enviar Email", then "Enviar Emails" on the send panel.
    void enviar()
    {
        QTest::mouseClick(janela->btEnviarEmail, Qt::LeftButton);
        EXPECT_TRUE(janela->pfEnviarEmail()->isVisible());
        QTest::mouseClick(janela->pfEnviarEmail()->btnEnviar, Qt::LeftButton);
        aguardarEnvio();
    }

    // The send runs on the window's worker; the window's loop runs until it has ended.
    void aguardarEnvio() { janela->Trabalho()->Aguardar(); }

    QStringList log() const { return janela->pfEnviarEmail()->mmLog->toPlainText().split(QLatin1Char('\n')); }

    static QStringList tiposDasPartes(const QJsonObject& m)
    {
        QStringList r;
        for (const QJsonValue& p : m[QStringLiteral("parts")].toArray())
            r.append(p[QStringLiteral("content_type")].toString());
        return r;
    }

    static QJsonObject parte(const QJsonObject& m, const QString& tipo, int ordem = 0)
    {
        for (const QJsonValue& p : m[QStringLiteral("parts")].toArray())
            if (p[QStringLiteral("content_type")].toString() == tipo && ordem-- == 0) return p.toObject();
        ADD_FAILURE() << "no part " << tipo.toStdString();
        return {};
    }

    static QByteArray bytes(const QJsonObject& parte)
    {
        return QByteArray::fromBase64(parte[QStringLiteral("payload_base64")].toString().toLatin1());
    }

    QTemporaryDir arquivos;
    platform::RecordingDesktopMailClient programaEmail;
    std::unique_ptr<Servidor> servidor;
    std::unique_ptr<TfrmEnviarEmailPadrao> janela;
};
