#pragma once

#include "core/SistemaTestFixture.h"
#include "framework/TDmGlobal.h"
#include "framework/TdmIbAcesso.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// The demo main database and the demo access database behind the system services, the
// global data module with its search registry, and MARIA (branches 1 and 100) logged in.
class LookupTestFixture : public SistemaTestFixture
{
protected:
    void SetUp() override
    {
        SistemaTestFixture::SetUp();
        writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=%1\nACESSO=%2\n")
                     .arg(m_principal.location(), m_acesso.location()));
        Sistema()->setUsuarioLogado(QStringLiteral("MARIA"));
        m_dm = std::make_unique<TDmGlobal>();
        Sistema()->CriarConexoes();
        Sistema()->ConfigurarConexoes();
        m_dmAcesso = std::make_unique<TdmIbAcesso>();
        Sistema()->DefinirAcessoUsuarios(m_dmAcesso.get());
    }

    void TearDown() override
    {
        Sistema()->DefinirAcessoUsuarios(nullptr);
        m_dmAcesso.reset();
        m_dm.reset();
        SistemaTestFixture::TearDown();
    }

    // Shows the window and makes it the active one, so focus moves as with a user.
    static void Mostrar(QWidget* janela)
    {
        janela->show();
        QApplication::setActiveWindow(janela);
        janela->activateWindow();
        (void)QTest::qWaitForWindowActive(janela);
    }

    // Types the text key by key; letters outside ASCII go as their text, as a keyboard
    // layout that has them sends them.
    static void Digitar(QWidget* w, const QString& texto)
    {
        for (const QChar c : texto) {
            if (c.unicode() < 128)
                QTest::keyClick(w, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // Runs `acao` on the next modal dialog as soon as it shows (from inside its exec()).
    static void NoProximoModal(std::function<void(QDialog*)> acao)
    {
        auto* timer = new QTimer;
        auto relogio = std::make_shared<QElapsedTimer>();
        relogio->start();
        QObject::connect(timer, &QTimer::timeout, [timer, relogio, acao] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d && relogio->elapsed() < 10000) return;
            timer->stop();
            timer->deleteLater();
            if (d) acao(d);
        });
        timer->start(5);
    }

    testing_support::TestDatabase m_principal{testing_support::TestDatabase::Kind::Principal};
    testing_support::TestDatabase m_acesso{testing_support::TestDatabase::Kind::Acesso};
    std::unique_ptr<TDmGlobal> m_dm;
    std::unique_ptr<TdmIbAcesso> m_dmAcesso;
};
