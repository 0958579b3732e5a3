/*
 * Drives the main window against the fixture's station database. Its F1 and F2 actions open the
 * exit and entry posting windows as modal dialogs, and each window is kept after it closes and
 * shown again with its counter and message. A default window named in Gavinet.Ini opens when the
 * main window is shown, and the main window hides once that default window closes.
 * quandoModalAbrir runs a callback while the dialog is open, and the dialog is hidden again by the
 * time trigger() returns. Other cases break PARAM or Parametros.ini and check that the main window
 * still opens and that each failure shows its message box.
 */
#include "db/Connection.h"
#include "EstacaoFixture.h"

#include "app/TfrmLancEstProdCxUnitEnt.h"
#include "app/TfrmPrinc.h"

#include "support/TestDatabase.h"

#include <QAction>
#include <QProcess>
#include <QTimer>

namespace {

class MainWindowTest : public EstacaoFixture
{
};

TEST_F(MainWindowTest, F1OpensTheExitWindowAndTheSameWindowComesBackWithItsState)
{
    TfrmPrinc p;
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Zelvar KRQ - Gavinet"));
    // Constructing the window registers it as the system's main form.
    EXPECT_EQ(Sistema()->FormPrincipal(), &p);
    p.show();
    QTest::qWait(20);
    EXPECT_TRUE(p.isMaximized() || p.windowState().testFlag(Qt::WindowMaximized));
    // This is the value read when no Gavinet.Ini exists; it opens no posting window, so the main
    // window stays up.
    EXPECT_EQ(p.TelaPadrao(), QStringLiteral("PRINCIPAL")); // no Gavinet.Ini
    EXPECT_EQ(p.acaoSaida()->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(p.acaoEntrada()->shortcut(), QKeySequence(Qt::Key_F2));
    // The keys are told on the window's foot.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.lbAtalhos() != nullptr && p.lbAtalhos()->isVisible(); }));
    EXPECT_EQ(p.lbAtalhos()->text(),
              QStringLiteral("F1 - Saída do estoque pela caixa unitária        F2 - Entrada no estoque pela caixa unitária"));

    // The callback scans box 123 inside the first modal run, leaving the exit window with one
    // posted pair.
    quandoModalAbrir([](TfrmLancEstProdCxUnit& j) { bipar(j, QStringLiteral("123")); });
    p.acaoSaida()->trigger();
    TfrmLancEstProdCxUnit* primeira = p.frmSaida();
    ASSERT_NE(primeira, nullptr);
    // trigger() returns only after the modal window is hidden, and the main window stays shown
    // behind it.
    EXPECT_FALSE(primeira->isVisible());
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(primeira->CaminhoTela(), TfrmPrinc::kCaminhoSaida);

    QString contador, mensagem;
    quandoModalAbrir([&](TfrmLancEstProdCxUnit& j) {
        contador = j.ceTotVol->text();
        mensagem = j.lbMens->text();
    });
    // Opening again reuses the same window object, so its counter of 1 and its last success
    // message are still there.
    p.acaoSaida()->trigger();
    EXPECT_EQ(p.frmSaida(), primeira);
    EXPECT_EQ(contador, QStringLiteral("1"));
    EXPECT_EQ(mensagem, QStringLiteral("Saída estoque realizada com sucesso"));

    quandoModalAbrir([](TfrmLancEstProdCxUnit& j) { EXPECT_EQ(j.lbTitulo->text(), QStringLiteral("ENTRADA")); });
    p.acaoEntrada()->trigger();
    EXPECT_NE(p.frmEntrada(), nullptr);
    EXPECT_TRUE(p.isVisible());
}

TEST_F(MainWindowTest, TheDefaultWindowOpensAtStartAndTheProgramEndsWithIt)
{
    // TELA_PADRAO=SAIDA makes show() open the exit window at once. When that window closes, the
    // main window hides too.
    escreverIni(QStringLiteral("Gavinet.Ini"), QStringLiteral("[TELA_MOVTO_PADRAO]\nTELA_PADRAO=SAIDA\n"));
    TfrmPrinc p;
    bool abriu = false;
    quandoModalAbrir([&](TfrmLancEstProdCxUnit& j) { abriu = j.lbTitulo->text() == QStringLiteral("SAÍDA"); });
    p.show();
    // Allows up to 10 seconds for the default window to run and close, which also hides the main
    // window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.isVisible(); }, 10000));
    EXPECT_TRUE(abriu);
}

TEST_F(MainWindowTest, ADefaultWindowNameIsComparedExactly)
{
    // Lowercase saida does not match SAIDA. The name is kept exactly as written but opens no
    // window.
    escreverIni(QStringLiteral("Gavinet.Ini"), QStringLiteral("[TELA_MOVTO_PADRAO]\nTELA_PADRAO=saida\n"));
    TfrmPrinc p;
    p.show();
    QTest::qWait(50);
    EXPECT_EQ(p.TelaPadrao(), QStringLiteral("saida"));
    EXPECT_EQ(p.frmSaida(), nullptr);
    EXPECT_TRUE(p.isVisible());
}

TEST_F(MainWindowTest, AWindowWhoseParametersFailIsDiscardedAndTriedAgain)
{
    // Dropping PARAM and closing the connection makes the exit window's parameter load fail while
    // the window is being built.
    sql(QStringLiteral("drop table PARAM"));
    Sistema()->connPrincipal()->close();
    TfrmPrinc p;
    p.show();
    p.acaoSaida()->trigger();
    // The failed window is thrown away rather than kept, so frmSaida stays null and the next
    // trigger builds a new one and shows the error again.
    EXPECT_EQ(p.frmSaida(), nullptr);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Ocorreu um erro ao carregar os parâmetros."));
    const int vistas = caixas.count();
    p.acaoSaida()->trigger();
    EXPECT_EQ(p.frmSaida(), nullptr);
    EXPECT_GT(caixas.count(), vistas);
    EXPECT_TRUE(p.isVisible());
}

class MainWindowSettingsTest : public EstacaoFixture
{
protected:
    // Points the executable folder at the fixture's temporary folder and destroys the system
    // instance. The next TfrmPrinc then reads whatever Parametros.ini the test writes there.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::PlatformInfo::setExecutableDirForTests(m_dir.path());
        TSistema::DestruirInstancia();
    }
};

TEST_F(MainWindowSettingsTest, WithoutADatabaseSettingTheMessageShowsAndTheWindowStillOpens)
{
    // With [Paths] DB but no [Banco] section, the constructor shows an Erro box saying the
    // database is not configured.
    escreverIni(QStringLiteral("Parametros.ini"), QStringLiteral("[Paths]\nDB=x.fdb\n"));
    TfrmPrinc p;
    ASSERT_GE(caixas.count(), 1);
    EXPECT_EQ(caixas.last().title, QStringLiteral("Erro"));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Banco de dados não configurado no arquivo INI"));
    p.show();
    EXPECT_TRUE(p.isVisible());
    // Every later use fails the same way.
    caixas.clear();
    p.acaoSaida()->trigger();
    ASSERT_GE(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Banco de dados não configurado no arquivo INI"));
}

TEST_F(MainWindowSettingsTest, AnUnknownDriverLeavesTheConnectionUnconfiguredUntilItIsUsed)
{
    // An unknown driver shows nothing at construction; the failure only appears when the exit
    // window first uses the connection.
    escreverIni(QStringLiteral("Parametros.ini"), QStringLiteral("[Banco]\nBanco=Oracle\n[Paths]\nDB=x.fdb\n"));
    TfrmPrinc p;
    EXPECT_EQ(caixas.count(), 0);
    p.show();
    p.acaoSaida()->trigger();
    EXPECT_EQ(p.frmSaida(), nullptr);
    bool mensagemDaConexao = false;
    for (const auto& c : caixas.shown())
        mensagemDaConexao |= c.text == QStringLiteral("Ocorreu um erro ao carregar os parâmetros.");
    EXPECT_TRUE(mensagemDaConexao);
}

// Another program has the database open with the embedded engine, which holds the file for
// itself: the message says so and how to share it, instead of a bare failure to read PARAM.
TEST_F(MainWindowSettingsTest, ASecondProgramOnTheSameEmbeddedDatabaseIsToldWhyItCannotOpenIt)
{
    // Copies an embedded test database and has flock hold an exclusive lock on the copy for ten
    // minutes, the way another program using the file would.
    const testing_support::TestDatabase origem(testing_support::TestDatabase::Kind::Principal, Mode::Embedded);
    const QString arquivo = m_dir.filePath(QStringLiteral("GAVINET.FDB"));
    ASSERT_TRUE(QFile::copy(origem.location(), arquivo));
    QProcess outro;
    outro.start(QStringLiteral("flock"), {QStringLiteral("-x"), arquivo, QStringLiteral("sleep"), QStringLiteral("600")});
    ASSERT_TRUE(outro.waitForStarted());
    // Waits, up to 20 seconds, until the connection's lock check sees the file as held, before
    // writing settings that point at it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return db::Connection::fileLockedExclusively(arquivo); }, 20000));
    escreverIni(QStringLiteral("Parametros.ini"),
                QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n[Paths]\nDB=%1\n").arg(arquivo));

    TfrmPrinc p;
    caixas.clear();
    // Reading any parameter must throw and show exactly one box. Its text names the file and gives
    // a server:path form for sharing it.
    EXPECT_ANY_THROW(Sistema()->LerParametro(QStringLiteral("SMTP"), QStringLiteral("HOST")));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text,
              QStringLiteral("O banco de dados \"%1\" está aberto em outro programa deste computador.\r"
                             "Aberto direto pelo arquivo, ele atende um programa por vez. Para usá-lo em vários "
                             "programas ao mesmo tempo, sirva-o por um servidor Firebird e informe servidor:caminho "
                             "(por exemplo 127.0.0.1:%1) em [Paths] DB do Parametros.ini.")
                  .arg(arquivo));
    caixas.clear();
    // Ends the lock holder and waits for it, so the file is released before the temporary folder
    // is removed.
    outro.kill();
    outro.waitForFinished();
}

} // namespace
