#pragma once

#include "app/TfrmLancEstProdCxUnit.h"
#include "core/RecordingMessageBoxes.h"
#include "core/TSistema.h"
#include "db/Win1252.h"
#include "platform/PlatformInfo.h"
#include "platform/RecordingTonePlayer.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// A scanning station for one test: its own executable folder with Parametros.ini pointing
// at a fresh demo database, the system services created as at start-up, boxes recorded
// and tones recorded instead of played.
class EstacaoFixture : public ::testing::Test
{
protected:
    using Mode = testing_support::TestDatabase::Mode;

    void SetUp() override { iniciar(Mode::Embedded); }

    void iniciar(Mode mode)
    {
        TSistema::DestruirInstancia();
        if (mode == Mode::Server && !testing_support::TestDatabase::serverAvailable())
            GTEST_SKIP() << "no test server";
        ASSERT_TRUE(m_dir.isValid());
        platform::PlatformInfo::setExecutableDirForTests(m_dir.path());
        platform::TonePlayer::setCurrent(&tons);
        banco = std::make_unique<testing_support::TestDatabase>(testing_support::TestDatabase::Kind::Principal, mode);
        escreverIni(QStringLiteral("Parametros.ini"), QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n"
                                                                     "CHAVE=1\n[Paths]\nDB=%1\n")
                                                          .arg(banco->location()));
        TSistema* s = Sistema();
        s->CriarConexoes();
        s->ConfigurarConexoes();
        consulta = banco->connect();
    }

    void TearDown() override
    {
        // Boxes shown during a failed test tell why.
        if (HasFailure())
            for (const auto& c : caixas.shown())
                ADD_FAILURE() << "box shown: " << c.title.toStdString() << ": " << c.text.toStdString();
        consulta.reset();
        TSistema::DestruirInstancia();
        platform::TonePlayer::setCurrent(nullptr);
        platform::PlatformInfo::setExecutableDirForTests(QString());
    }

    void escreverIni(const QString& nome, QString texto)
    {
        texto.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QFile f(m_dir.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(db::Win1252::encode(texto));
    }

    void sql(const QString& texto)
    {
        db::Query q;
        q.setConnection(consulta.get());
        q.setSql(texto);
        q.execSql();
    }

    db::Value valor(const QString& texto)
    {
        db::Query q;
        q.setConnection(consulta.get());
        q.setSql(texto);
        q.open();
        return q.eof() ? db::Value() : q.field(0);
    }

    void parametro(const QString& grupo, const QString& nome, const QString& v)
    {
        Sistema()->GravarParametro(grupo, nome, v);
    }

    int movimentos() { return valor(QStringLiteral("select count(*) from PROD_ESTOQUE_MOV")).asInteger(); }

    // Types the code and Enter into the window, as the scanner does.
    static void bipar(TfrmLancEstProdCxUnit& janela, const QString& codigo)
    {
        QTest::keyClicks(janela.edCodBar, codigo);
        QTest::keyClick(janela.edCodBar, Qt::Key_Return);
        // The posting runs on the window's worker: its answer comes through the event loop.
        EXPECT_TRUE(janela.AguardarFila()) << "no answer for " << codigo.toStdString();
    }

    // Runs `acao` on the modal scanning window as soon as it is up, then closes it.
    static void quandoModalAbrir(const std::function<void(TfrmLancEstProdCxUnit&)>& acao)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, acao] {
            if (auto* j = qobject_cast<TfrmLancEstProdCxUnit*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                acao(*j);
                j->close();
            }
        });
        timer->start();
    }

    // A widget as it is on screen (the window's backing store) against the widget painted
    // anew: what is on screen must be what a new paint would show.
    static void naTelaComoPintadoDeNovo(QWidget* v, const char* oque)
    {
        QCoreApplication::processEvents();
        const QPoint p = v->mapTo(v->window(), QPoint(0, 0));
        ASSERT_TRUE(v->window()->windowHandle());
        const QImage naTela = v->window()
                                  ->windowHandle()
                                  ->screen()
                                  ->grabWindow(v->window()->winId(), p.x(), p.y(), v->width(), v->height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        const QImage nova = v->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(naTela.size(), nova.size());
        int linhaDiferente = -1;
        for (int y = 0; y < nova.height() && linhaDiferente < 0; ++y)
            for (int x = 0; x < nova.width(); ++x)
                if (naTela.pixel(x, y) != nova.pixel(x, y)) {
                    linhaDiferente = y;
                    break;
                }
        EXPECT_EQ(linhaDiferente, -1) << oque << " on screen differs from a new paint from this pixel row";
    }

    // The list on screen: rows moved down by their pixels must look as if each had been
    // painted in place.
    static void listaNaTelaComoPintadaDeNovo(TfrmLancEstProdCxUnit& j)
    {
        naTelaComoPintadoDeNovo(j.dbgBipagens->viewport(), "the list");
    }

    QTemporaryDir m_dir;
    RecordingMessageBoxes caixas{RecordingMessageBoxes::Install::AsCurrent};
    platform::RecordingTonePlayer tons;
    std::unique_ptr<testing_support::TestDatabase> banco;
    std::unique_ptr<db::Connection> consulta;
};
