/*
 * Tests of the update-log window and the code it relies on. A local route server plays the log
 * service, and the fixture writes the INI that points the program at it and sets the company code.
 * The window is reached in two ways: through a child window's Log1Click, which blocks until the
 * window closes, so timers inspect and close it from inside; or by building it directly with
 * abrir. The tests cover which releases are listed, their order, colours, filter and sorting.
 * Parameterized cases feed refused or broken answers and expect an error with no window, and the
 * last tests call LerResposta and HttpClient directly.
 */
#include "support/ServidorHttpRotas.h"
#include "core/SistemaTestFixture.h"

#include "controls/TWQButton.h"
#include "controls/TWQImageList.h"
#include "core/ESistemaError.h"
#include "framework/DelegadoLogVersoes.h"
#include "framework/ErroHttp.h"
#include "framework/HttpClient.h"
#include "framework/LogAtualizacao.h"
#include "framework/ModeloLogVersoes.h"
#include "framework/TfrmLogAtuAplic.h"
#include "platform/FileVersion.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using testing_support::ServidorHttpRotas;

// Four releases: one for every company, one for 001, one for 002 and one whose version
// comes as a fractional number.
const QByteArray kRespostaCompleta = R"({"success": true, "message": "", "result": [
  {"versao": 121, "data": "10/05/2024", "descricao": "<p>Novo <b>MANUAL</b> de etiquetas</p>", "empresa": ""},
  {"versao": "120", "data": "02/03/2024", "descricao": "<p>Correção da baixa</p>", "empresa": "001"},
  {"versao": 200, "data": "20/02/2024", "descricao": "<p>Só da outra empresa</p>", "empresa": "002"},
  {"versao": 118.6, "data": "5/12/2023", "descricao": "<p>Atalho para o manual</p>", "empresa": ""}
]})";

// Runs the action and returns the message of an ErroHttp or ESistemaError it throws, or a fixed
// text when nothing is thrown, so error checks become plain string comparisons; other exception
// types pass through.
QString mensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const ErroHttp& e) {
        return e.message();
    } catch (const ESistemaError& e) {
        return e.message();
    }
    return QStringLiteral("(nenhum erro)");
}

// Collects each row's versao in display order, so filter and sort results read as lists such as
// {121, 120, 119}.
QList<int> versoes(const ModeloLogVersoes& m)
{
    QList<int> v;
    for (int i = 0; i < m.rowCount(); ++i)
        v << m.Entrada(i).versao;
    return v;
}

// Grabs the viewport as an image and samples the pixel 3 pixels inside the cell's left edge, at
// its vertical centre, to read the colour painted there.
QColor corNaCelula(QTableView* grade, int linha, int coluna)
{
    const QRect r = grade->visualRect(grade->model()->index(linha, coluna));
    return grade->viewport()->grab().toImage().pixelColor(r.left() + 3, r.center().y());
}

// The style may shade a selection slightly.
bool proxima(const QColor& a, const QColor& b)
{
    // Every channel may differ by at most 24: (200,0,0) and (224,10,0) count as near, while
    // (225,0,0) does not.
    return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24 &&
           std::abs(a.blue() - b.blue()) <= 24;
}

class LogAtuAplicTest : public SistemaTestFixture
{
protected:
    // Clears the executable override and stops the server before the base teardown, so the next
    // test starts with the real program file and no server.
    void TearDown() override
    {
        LogAtualizacao::setArquivoExecutavelParaTestes(QString());
        servidor.reset();
        // Child windows that were never shown leave their busy cursor behind.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        SistemaTestFixture::TearDown();
    }

    // The INI holds the database kind, the company code (001 unless given) and the log service
    // address the window posts to.
    void configurar(const QString& endereco, const QString& empresa = QStringLiteral("001"))
    {
        writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n[CodigoDaEmpresa]\nCodEmpresa=%1\n"
                                "[LogAtualizacao]\nServidor=%2\n")
                     .arg(empresa, endereco));
    }

    // Must run before the window is built, since building it fetches the list at once; every
    // request gets the same answer.
    void iniciar(const ServidorHttpRotas::Resposta& resposta)
    {
        servidor = std::make_unique<ServidorHttpRotas>(resposta);
        configurar(servidor->endereco());
    }

    // The constructor loads the list synchronously, as the tests read rows right after it returns.
    std::unique_ptr<TfrmLogAtuAplic> abrir()
    {
        return std::make_unique<TfrmLogAtuAplic>(nullptr, QStringLiteral("QTX"), QStringLiteral("FRMTESTE"));
    }

    // A copy of the program whose version record says the given release.
    QString programaComRelease(int release)
    {
        QFile original(QStringLiteral(GAVINET_APP_EXECUTABLE));
        EXPECT_TRUE(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        const platform::FileVersion::Number v = platform::FileVersion::read(original.fileName());
        // The version record is the 16-byte marker (15 characters plus its terminating zero),
        // followed by major, minor, release and build as little-endian 32-bit words, filled from
        // the version the file reports so the exact bytes can be found.
        QByteArray registro("GAVINET-VERSION", 16);
        for (const int n : {v.major, v.minor, v.release, v.build}) {
            char le[4];
            qToLittleEndian<quint32>(static_cast<quint32>(n), le);
            registro.append(le, 4);
        }
        const qsizetype pos = bytes.indexOf(registro);
        EXPECT_GE(pos, 0);
        // Overwrites only the release word, at 16 bytes of marker plus 8 bytes of major and minor,
        // then writes the copy into the test directory; with 120 here, VersaoExecutavel later
        // reads 120.
        qToLittleEndian<quint32>(static_cast<quint32>(release), bytes.data() + pos + 16 + 8);
        QFile copia(m_dir.filePath(QStringLiteral("Gavinet")));
        EXPECT_TRUE(copia.open(QIODevice::WriteOnly));
        copia.write(bytes);
        return copia.fileName();
    }

    // Null until iniciar; reset in TearDown.
    std::unique_ptr<ServidorHttpRotas> servidor;
};

TEST_F(LogAtuAplicTest, OpensFromTheChildMenuWithTheReleasesOfThisCompany)
{
    iniciar(ServidorHttpRotas::json(kRespostaCompleta));
    TfrmLogAtuAplic::Registrar();
    TfMdiChild filha(nullptr, QStringLiteral("/Teste"));
    filha.setObjectName(QStringLiteral("frmLancEstProdCxUnit"));

    // The timer polls every 10 ms for the modal window and gives up after 500 tries, about 5 s, so
    // a window that never opens fails through vista instead of hanging; it finishes by clicking
    // Fechar, which lets Log1Click return.
    bool vista = false;
    QTimer timer;
    int tentativas = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* j = qobject_cast<TfrmLogAtuAplic*>(QApplication::activeModalWidget());
        if (!j && ++tentativas < 500) return;
        timer.stop();
        if (!j) return;
        vista = true;
        EXPECT_EQ(TfrmLogAtuAplic::frmLogAtuAplic(), j);
        EXPECT_EQ(j->parent(), &filha);
        EXPECT_EQ(j->windowTitle(), QStringLiteral("Atualização do Aplicativo - Log de Versões"));
        EXPECT_EQ(j->CaminhoTela(), QStringLiteral("/Log Alteracoes"));
        EXPECT_FALSE(j->cpbLogSis()->isVisible());
        // Entries of company 002 are left out; 118.6 is rounded.
        EXPECT_EQ(versoes(*j->cdsLog()), (QList<int>{121, 120, 119}));
        const QAbstractItemModel* m = j->dbgLog->model();
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Versão"));
        // Dates are shown as two-digit day and month: 5/12/2023 from the service becomes
        // 05/12/2023.
        EXPECT_EQ(m->index(1, ModeloLogVersoes::ColData).data().toString(), QStringLiteral("02/03/2024"));
        EXPECT_EQ(m->index(2, ModeloLogVersoes::ColData).data().toString(), QStringLiteral("05/12/2023"));
        EXPECT_EQ(m->index(1, ModeloLogVersoes::ColEmpresa).data().toString(), QStringLiteral("001"));
        EXPECT_EQ(j->dbgLog->currentIndex().row(), 0);
        EXPECT_EQ(j->WebBrowser1->toPlainText().trimmed(), QStringLiteral("Novo MANUAL de etiquetas"));
        // The buttons take their pictures from the shared list by name.
        EXPECT_EQ(j->btFiltrar->Action(), QStringLiteral("FILTRO"));
        EXPECT_EQ(j->btFechar->Action(), QStringLiteral("FECHAR"));
        EXPECT_EQ(j->btFiltrar->ImagemExibida(),
                  imPadrao()->Item(imPadrao()->IndiceDaAcao(QStringLiteral("FILTRO"))).Image());
        EXPECT_EQ(j->btFechar->ImagemExibida(),
                  imPadrao()->Item(imPadrao()->IndiceDaAcao(QStringLiteral("FECHAR"))).Image());
        EXPECT_FALSE(j->btFechar->ImagemExibida().isNull());
        QTest::mouseClick(j->btFechar, Qt::LeftButton);
    });
    timer.start(10);
    filha.Log1Click();

    EXPECT_TRUE(vista);
    EXPECT_EQ(TfrmLogAtuAplic::frmLogAtuAplic(), nullptr) << "the window is freed when it closes";
    const QList<ServidorHttpRotas::Requisicao> pedidos = servidor->requisicoes();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].metodo, "POST");
    EXPECT_EQ(pedidos[0].caminho, "/index.php/aplicativolog/listar");
    EXPECT_EQ(pedidos[0].cabecalhos.value("content-type"), "application/x-www-form-urlencoded");
    // The form field carries the child's object name in upper case, frmLancEstProdCxUnit becoming
    // FRMLANCESTPRODCXUNIT.
    EXPECT_EQ(pedidos[0].corpo, "programa=QTX&form=FRMLANCESTPRODCXUNIT");
}

// A slow service: the child window shows the suite's progress display while it waits, and
// "Cancelar" ends the wait with no window and no message.
TEST_F(LogAtuAplicTest, ASlowServiceShowsTheProgressOnTheChildAndCancelarOpensNothing)
{
    ServidorHttpRotas::Resposta lenta = ServidorHttpRotas::json(kRespostaCompleta);
    // The server holds its answer 30 s, far longer than the test needs, so the progress display is
    // still up when the timer finds it.
    lenta.esperaMs = 30000;
    iniciar(lenta);
    TfrmLogAtuAplic::Registrar();
    TfMdiChild filha(nullptr, QStringLiteral("/Teste"));
    filha.setObjectName(QStringLiteral("frmLancEstProdCxUnit"));
    filha.resize(600, 400);
    filha.show();

    QString texto;
    bool cancelou = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* bt = filha.findChild<TWQButton*>(QStringLiteral("btCancelar"));
        auto* rotulo = filha.findChild<QLabel*>(QStringLiteral("Rotulo"));
        // Clicks only once the button and label exist and the server has received the request, so
        // Cancelar lands in the middle of the wait.
        if (!bt || !rotulo || servidor->requisicoes().isEmpty()) return;
        timer.stop();
        texto = rotulo->text();
        QTest::mouseClick(bt, Qt::LeftButton);
        cancelou = true;
    });
    timer.start(20);
    filha.Log1Click();

    EXPECT_TRUE(cancelou);
    EXPECT_EQ(texto, QStringLiteral("Consultando o log de alterações..."));
    EXPECT_EQ(TfrmLogAtuAplic::frmLogAtuAplic(), nullptr) << "no window after a cancelled request";
    EXPECT_EQ(filha.findChild<TWQButton*>(QStringLiteral("btCancelar")), nullptr) << "the display is gone";
    // The fixture's box recorder shows that cancelling displays no message.
    EXPECT_EQ(m_boxes.count(), 0);
}

// Quitting the application ends every event loop, the load's wait among them: that is not
// the list's end. No window is built from a list the worker may still be writing.
TEST_F(LogAtuAplicTest, AQuitDuringTheLoadOpensNoWindow)
{
    ServidorHttpRotas::Resposta lenta = ServidorHttpRotas::json(kRespostaCompleta);
    lenta.esperaMs = 30000;
    iniciar(lenta);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (servidor->requisicoes().isEmpty()) return;
        timer.stop();
        // Ending the running loop while the request is still pending is the quit the test is
        // about.
        QCoreApplication::exit(0);
    });
    timer.start(20);
    std::unique_ptr<TfrmLogAtuAplic> janela(
        TfrmLogAtuAplic::CarregarEmSegundoPlano(nullptr, QStringLiteral("QTX"), QStringLiteral("FRMTESTE")));
    // The quit leaves every later loop of this thread ending at once until the application's
    // own loop has run: run it once, so the tests that follow wait as usual.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    // A null result means CarregarEmSegundoPlano treated the ended wait as no list.
    EXPECT_EQ(janela, nullptr) << "a window from a list the worker was still reading";
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(LogAtuAplicTest, SelectingAReleaseShowsItsDescription)
{
    iniciar(ServidorHttpRotas::json(kRespostaCompleta));
    auto janela = abrir();
    // Row 1 is release 120.
    janela->dbgLog->setCurrentIndex(janela->cdsLog()->index(1, 0));
    EXPECT_EQ(janela->WebBrowser1->toPlainText().trimmed(), QStringLiteral("Correção da baixa"));
    EXPECT_TRUE(janela->WebBrowser1->toHtml().contains(QStringLiteral("<b>")) ||
                janela->WebBrowser1->toHtml().contains(QStringLiteral("font-weight")));
}

TEST_F(LogAtuAplicTest, AnEmptyResultGivesAnEmptyGridAndABlankDescription)
{
    // success given as the text "TRUE" is taken as success, since no error is raised.
    iniciar(ServidorHttpRotas::json(R"({"success": "TRUE", "message": "", "result": []})"));
    auto janela = abrir();
    EXPECT_EQ(janela->cdsLog()->rowCount(), 0);
    EXPECT_TRUE(janela->WebBrowser1->toPlainText().trimmed().isEmpty());
}

TEST_F(LogAtuAplicTest, VersionsNewerThanTheRunningProgramAreRed)
{
    iniciar(ServidorHttpRotas::json(kRespostaCompleta));
    // With the program at release 120, only 121 is strictly newer; 120 itself is not.
    LogAtualizacao::setArquivoExecutavelParaTestes(programaComRelease(120));
    auto janela = abrir();
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    ModeloLogVersoes* m = janela->cdsLog();
    EXPECT_EQ(m->VersaoExecutavel(), 120);
    EXPECT_TRUE(m->VersaoNova(0));  // 121
    EXPECT_FALSE(m->VersaoNova(1)); // 120
    EXPECT_FALSE(m->VersaoNova(2)); // 119

    // The current row is selected: blue; once another row is current, red.
    EXPECT_TRUE(proxima(corNaCelula(janela->dbgLog, 0, 0), DelegadoLogVersoes::CorFundoNovaSelecionada()))
        << corNaCelula(janela->dbgLog, 0, 0).name().toStdString();
    janela->dbgLog->setCurrentIndex(m->index(2, 0));
    // Once row 2 is current, row 0 is no longer selected and shows the plain newer colour in every
    // column, checked here in columns 0 and 2.
    EXPECT_EQ(corNaCelula(janela->dbgLog, 0, 0), DelegadoLogVersoes::CorFundoNova());
    EXPECT_EQ(corNaCelula(janela->dbgLog, 0, 2), DelegadoLogVersoes::CorFundoNova());
    EXPECT_EQ(corNaCelula(janela->dbgLog, 1, 0), QColor(215, 255, 255)); // alternate row, not newer
    // Selected but not newer: the ordinary selection colour.
    EXPECT_FALSE(proxima(corNaCelula(janela->dbgLog, 2, 0), DelegadoLogVersoes::CorFundoNovaSelecionada()));
    EXPECT_NE(corNaCelula(janela->dbgLog, 2, 0), DelegadoLogVersoes::CorFundoNova());
    janela->close();
}

TEST_F(LogAtuAplicTest, AProgramWithoutAVersionRecordStillOpensAndMarksNothing)
{
    iniciar(ServidorHttpRotas::json(kRespostaCompleta));
    QFile semVersao(m_dir.filePath(QStringLiteral("sem_versao")));
    ASSERT_TRUE(semVersao.open(QIODevice::WriteOnly));
    semVersao.write("apenas texto");
    semVersao.close();
    LogAtualizacao::setArquivoExecutavelParaTestes(semVersao.fileName());

    auto janela = abrir();
    ModeloLogVersoes* m = janela->cdsLog();
    EXPECT_FALSE(m->VersaoExecutavel().has_value());
    // The 002 entry is dropped, leaving 3 rows, and with no version to compare against no row is
    // marked newer.
    ASSERT_EQ(m->rowCount(), 3);
    for (int i = 0; i < m->rowCount(); ++i)
        EXPECT_FALSE(m->index(i, 0).data(ModeloLogVersoes::PapelVersaoNova).toBool()) << i;
}

TEST_F(LogAtuAplicTest, TheFilterKeepsDescriptionsWithTheTextAndBlanksShowEveryRow)
{
    iniciar(ServidorHttpRotas::json(kRespostaCompleta));
    auto janela = abrir();
    janela->dbgLog->setCurrentIndex(janela->cdsLog()->index(1, 0));
    // Typed lower case shows up in capitals, yet "MANUAL" still matches 119's lower-case "manual",
    // so the match ignores case.
    QTest::keyClicks(janela->edDescAtu, QStringLiteral("manual"));
    EXPECT_EQ(janela->edDescAtu->text(), QStringLiteral("MANUAL"));
    QTest::mouseClick(janela->btFiltrar, Qt::LeftButton);
    EXPECT_EQ(versoes(*janela->cdsLog()), (QList<int>{121, 119}));
    // After filtering, the first remaining row becomes current and its description is shown.
    EXPECT_EQ(janela->dbgLog->currentIndex().row(), 0);
    EXPECT_EQ(janela->WebBrowser1->toPlainText().trimmed(), QStringLiteral("Novo MANUAL de etiquetas"));

    janela->edDescAtu->setText(QStringLiteral("NADA DISSO"));
    QTest::mouseClick(janela->btFiltrar, Qt::LeftButton);
    EXPECT_EQ(janela->cdsLog()->rowCount(), 0);
    EXPECT_TRUE(janela->WebBrowser1->toPlainText().trimmed().isEmpty());

    // Text that is only spaces counts as no filter and brings every row back.
    janela->edDescAtu->setText(QStringLiteral("   "));
    QTest::mouseClick(janela->btFiltrar, Qt::LeftButton);
    EXPECT_EQ(versoes(*janela->cdsLog()), (QList<int>{121, 120, 119}));
}

TEST_F(LogAtuAplicTest, ClickingAColumnTitleOrdersByItAndKeepsTheCurrentRelease)
{
    iniciar(ServidorHttpRotas::json(kRespostaCompleta));
    auto janela = abrir();
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    janela->dbgLog->setCurrentIndex(janela->cdsLog()->index(1, 0)); // 120

    QHeaderView* titulos = janela->dbgLog->horizontalHeader();
    // Clicks the middle of the column's header section, in header viewport coordinates.
    const auto clicarTitulo = [&](int coluna) {
        const int x = titulos->sectionViewportPosition(coluna) + titulos->sectionSize(coluna) / 2;
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, QPoint(x, titulos->height() / 2));
    };
    clicarTitulo(ModeloLogVersoes::ColVersao);
    EXPECT_EQ(versoes(*janela->cdsLog()), (QList<int>{119, 120, 121}));
    // The current row follows release 120 to its new position instead of staying at the same row
    // number.
    EXPECT_EQ(janela->cdsLog()->Entrada(janela->dbgLog->currentIndex().row()).versao, 120);
    clicarTitulo(ModeloLogVersoes::ColEmpresa);
    EXPECT_EQ(versoes(*janela->cdsLog()), (QList<int>{121, 119, 120})); // "" before "001", ties as loaded
    clicarTitulo(ModeloLogVersoes::ColData);
    // Dates are compared as dates: as text, 02/03/2024 < 05/12/2023 < 10/05/2024 would give 120,
    // 119, 121.
    EXPECT_EQ(versoes(*janela->cdsLog()), (QList<int>{119, 120, 121}));
    // After three sorts, release 120 is still current and its description is still shown.
    EXPECT_EQ(janela->WebBrowser1->toPlainText().trimmed(), QStringLiteral("Correção da baixa"));
    janela->close();
}

// ------------------------------------------------------------------ failures

struct CasoFalha
{
    const char* nome;
    // Resposta serves the given reply, Recusada points at a port that refuses connections, and
    // SemServidor writes an INI with no log service address.
    enum Tipo
    {
        Resposta,
        Recusada,
        SemServidor
    } tipo;
    ServidorHttpRotas::Resposta resposta;
    // Only the start of the caught message is checked.
    QString mensagemInicia;
};

class LogAtuAplicFalhaTest : public LogAtuAplicTest, public ::testing::WithParamInterface<CasoFalha>
{
};

TEST_P(LogAtuAplicFalhaTest, ShowsNoWindowAndTheErrorReachesTheCaller)
{
    const CasoFalha& caso = GetParam();
    switch (caso.tipo) {
    case CasoFalha::Resposta:
        iniciar(caso.resposta);
        break;
    case CasoFalha::Recusada:
        // Nothing listens on this port, so the connection itself fails.
        configurar(QStringLiteral("http://127.0.0.1:%1").arg(ServidorHttpRotas::portaRecusada()));
        break;
    case CasoFalha::SemServidor:
        writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n"));
        break;
    }
    TfrmLogAtuAplic::Registrar();
    TfMdiChild filha(nullptr, QStringLiteral("/Teste"));
    filha.setObjectName(QStringLiteral("frmTeste"));
    // The child itself is never shown, so its busy cursor is ours to clear.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    bool abriu = false;
    // Runs inside whatever loop Log1Click enters; if a modal window appeared anyway, it is noted
    // and closed so the test cannot hang.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            abriu = true;
            w->close();
        }
    });

    const QString mensagem = mensagemDe([&] { filha.Log1Click(); });
    EXPECT_TRUE(mensagem.startsWith(caso.mensagemInicia)) << mensagem.toStdString();
    // Lets the single-shot timer fire even when Log1Click threw before running any event loop.
    QTest::qWait(1);
    EXPECT_FALSE(abriu);
    EXPECT_EQ(TfrmLogAtuAplic::frmLogAtuAplic(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "no busy cursor is left behind";
}

// Prefix for replies that cannot be read; some cases add the detail after it.
const QString kInvalida = QStringLiteral("Resposta inválida do serviço de log de versões: ");

// Each case's nome becomes its test name; the refused connection expects only the "Erro na
// Requisição." prefix, while the 500 case also expects the status line.
INSTANTIATE_TEST_SUITE_P(
    Casos, LogAtuAplicFalhaTest,
    ::testing::Values(
        CasoFalha{"RefusedByTheService", CasoFalha::Resposta,
                  ServidorHttpRotas::json(
                      R"({"success": false, "message": "Programa não cadastrado", "result": []})"),
                  QStringLiteral("Programa não cadastrado")},
        CasoFalha{"RefusedWithSuccessAsText", CasoFalha::Resposta,
                  ServidorHttpRotas::json(R"({"success": "False", "message": "Sem acesso"})"),
                  QStringLiteral("Sem acesso")},
        CasoFalha{"BrokenReply", CasoFalha::Resposta,
                  ServidorHttpRotas::json(R"({"success": true, "result": [)"), kInvalida},
        CasoFalha{"HtmlInsteadOfJson", CasoFalha::Resposta,
                  ServidorHttpRotas::Resposta{200, "OK", "text/html", "<html>manutenção</html>"}, kInvalida},
        CasoFalha{"MissingResult", CasoFalha::Resposta, ServidorHttpRotas::json(R"({"success": true})"),
                  kInvalida + QStringLiteral("falta a chave \"result\".")},
        CasoFalha{"DateThatIsNoDate", CasoFalha::Resposta,
                  ServidorHttpRotas::json(R"({"success": true, "result": [
                      {"versao": 1, "data": "ontem", "descricao": "", "empresa": ""}]})"),
                  QStringLiteral("'ontem' não é uma data válida")},
        CasoFalha{"HttpErrorStatus", CasoFalha::Resposta,
                  ServidorHttpRotas::Resposta{500, "Internal Server Error", "text/plain", "falhou"},
                  QStringLiteral("Erro na Requisição.\rHTTP/1.1 500 Internal Server Error")},
        CasoFalha{"ConnectionRefused", CasoFalha::Recusada, {}, QStringLiteral("Erro na Requisição.\r")},
        CasoFalha{"NoServiceConfigured",
                  CasoFalha::SemServidor,
                  {},
                  QStringLiteral("Servidor do log de versões não configurado")}),
    [](const ::testing::TestParamInfo<CasoFalha>& info) { return std::string(info.param.nome); });

// ------------------------------------------------------------------ reading the answer

struct CasoEmpresa
{
    const char* nome;
    QString usuario;
    QString empresa;
    QList<int> versoes;
};

class LogAtualizacaoEmpresaTest : public ::testing::TestWithParam<CasoEmpresa>
{
};

TEST_P(LogAtualizacaoEmpresaTest, ListsTheReleasesMeantForTheInstallation)
{
    // Entries for a blank company, 001, 002 and " 001" with a leading space, which shows that
    // company codes are compared exactly.
    const QByteArray resposta = R"({"success": true, "result": [
      {"versao": 10, "data": "01/01/2024", "descricao": "", "empresa": ""},
      {"versao": 11, "data": "01/01/2024", "descricao": "", "empresa": "001"},
      {"versao": 12, "data": "01/01/2024", "descricao": "", "empresa": "002"},
      {"versao": 13, "data": "01/01/2024", "descricao": "", "empresa": " 001"}]})";
    QList<int> lidas;
    for (const LogAtualizacao::Entrada& e :
         LogAtualizacao::LerResposta(QString::fromUtf8(resposta), GetParam().usuario, GetParam().empresa))
        lidas << e.versao;
    EXPECT_EQ(lidas, GetParam().versoes);
}

// Company 001 with no user gets the blank-company and 001 entries, a blank " " company gets only
// the blank one, and the user named in the third case sees all four.
INSTANTIATE_TEST_SUITE_P(
    Casos, LogAtualizacaoEmpresaTest,
    ::testing::Values(
        CasoEmpresa{"NoUserCompany001", QString(), QStringLiteral("001"), {10, 11}},
        CasoEmpresa{"DefaultBlankCompanyComparesExactly", QString(), QStringLiteral(" "), {10}},
        CasoEmpresa{"SupportUserSeesAll", QStringLiteral("ZELVAR"), QStringLiteral("001"), {10, 11, 12, 13}}),
    [](const ::testing::TestParamInfo<CasoEmpresa>& info) { return std::string(info.param.nome); });

TEST(LogAtualizacaoTest, VersionNumbersAndDatesAsTheServiceSendsThem)
{
    // versao is spliced in raw, so a quoted value tests text and a bare one tests a JSON number.
    const auto ler = [](const QByteArray& versao, const QByteArray& data) {
        const QByteArray r = R"({"success": true, "result": [{"versao": )" + versao + R"(, "data": ")" +
                             data + R"(", "descricao": "<p>x</p>", "empresa": ""}]})";
        return LogAtualizacao::LerResposta(QString::fromUtf8(r), QString(), QStringLiteral("001")).value(0);
    };
    // "120,5" with a comma reads as 120.5 and rounds to 121, 119.4 rounds down to 119, and the
    // two-digit year 24 becomes 2024.
    EXPECT_EQ(ler("\"121\"", "10/05/2024").versao, 121);
    EXPECT_EQ(ler("\"120,5\"", "10/05/2024").versao, 121);
    EXPECT_EQ(ler("119.4", "10/05/2024").versao, 119);
    EXPECT_EQ(ler("7", "1/2/24").data.date(), QDate(2024, 2, 1));
    EXPECT_EQ(mensagemDe([&] { ler("\"cento e vinte\"", "10/05/2024"); }),
              kInvalida + QStringLiteral("\"versao\" não é um número."));
    // 31 February is rejected as a date, and so is a date with a time.
    EXPECT_EQ(mensagemDe([&] { ler("7", "31/02/2024"); }),
              QStringLiteral("'31/02/2024' não é uma data válida"));
    EXPECT_EQ(mensagemDe([&] { ler("7", "2024-05-10 12:00"); }),
              QStringLiteral("'2024-05-10 12:00' não é uma data válida"));
}

// ------------------------------------------------------------------ the HTTP client

TEST(HttpClientTest, FormFieldsArePercentEncodedAndTheReplyIsReadInItsCharacterSet)
{
    // The reply's content type declares windows-1252, and the client must decode the body with
    // that character set, not UTF-8.
    ServidorHttpRotas servidor(ServidorHttpRotas::Resposta{200, "OK", "text/plain; charset=windows-1252",
                                                           QByteArray("Descri\xe7\xe3o \x80")});
    HttpClient cliente;
    const QString resposta = cliente.PostarFormulario(servidor.endereco() + QStringLiteral("/x"),
                                                      {{QStringLiteral("form"), QStringLiteral("a b&c=d")},
                                                       {QStringLiteral("texto"), QStringLiteral("ação+%")}});
    EXPECT_EQ(resposta, QStringLiteral("Descrição €"));
    ASSERT_EQ(servidor.requisicoes().size(), 1);
    // A space becomes %20, not +; &, =, + and % are escaped, and non-ASCII letters are sent as
    // percent-encoded UTF-8.
    EXPECT_EQ(servidor.requisicoes()[0].corpo, "form=a%20b%26c%3Dd&texto=a%C3%A7%C3%A3o%2B%25");
}

} // namespace
