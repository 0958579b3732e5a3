/*
 * Runs TWQDownloadList against a local HTTP test server with scripted routes, inside a temporary
 * folder registered as the executable directory. Each test then checks which files ended up on
 * disk, which requests reached the server, and the per-item results and errors. The fixture routes
 * OnProgress into a recorded event list and OnDownloadComplete into a counter. So a test calls
 * Iniciar and then spins the event loop with esperarConclusao until that counter moves. Tests that
 * start the list a second time reset concluidos to zero first, because esperarConclusao returns as
 * soon as the counter is non-zero.
 */
#include "update/TWQDownloadList.h"
#include "platform/PlatformInfo.h"
#include "support/ServidorHttpRotas.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

using testing_support::ServidorHttpRotas;
using R = TWQDownloadItem::Resultado;

namespace {

// Gives each test a fresh temporary application folder, a local route server and a list already
// aimed at that server.
class DownloadListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test reads and writes inside this folder, so a failed creation stops the test
        // before anything touches the disk.
        ASSERT_TRUE(m_app.isValid());
        // %APP% destinations and Parametros.ini are resolved against this folder; TearDown undoes
        // the setting so later tests are unaffected.
        platform::PlatformInfo::setExecutableDirForTests(m_app.path());
        // Item names are appended to this base, which is why the recorded request paths look like
        // /dw/a.csv.
        lista.setUrlServidor(servidor.endereco() + QStringLiteral("/dw/"));
        lista.OnProgress = [this](TWQDownloadItem& item, qint64 maximo, qint64 posicao) {
            progresso.append({item.Arquivo, maximo, posicao});
        };
        // The sender must be the list itself; the counter is what esperarConclusao polls.
        lista.OnDownloadComplete = [this](QObject* sender) {
            EXPECT_EQ(sender, &lista);
            ++concluidos;
        };
    }
    void TearDown() override { platform::PlatformInfo::setExecutableDirForTests(QString()); }

    // Runs the event loop until the batch ends; false after the time limit.
    bool esperarConclusao(int limiteMs = 15000)
    {
        // Polls in 20 ms slices so that network replies and timers keep being delivered, and
        // returns on the first completion.
        QDeadlineTimer prazo(limiteMs);
        while (concluidos == 0 && !prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return concluidos > 0;
    }

    QString caminho(const QString& relativo) const { return m_app.filePath(relativo); }
    QByteArray ler(const QString& relativo) const
    {
        QFile f(caminho(relativo));
        // A missing file reads as this marker, so absence can be compared like any other contents.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
    void gravar(const QString& relativo, const QByteArray& dados) const
    {
        // Creates the parent folders so a test can seed a file before the list has made its
        // destination folder.
        QDir().mkpath(QFileInfo(caminho(relativo)).path());
        QFile f(caminho(relativo));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dados);
    }
    // Every file left in a folder, so a temporary one would show.
    QStringList arquivosEm(const QString& pasta) const
    {
        // Hidden files are included so that a leftover temporary file would still change the
        // listing.
        return QDir(caminho(pasta)).entryList(QDir::Files | QDir::Hidden);
    }

    struct Evento
    {
        QString arquivo;
        qint64 maximo;
        qint64 posicao;
    };

    // Members are destroyed in reverse order, so the list goes first, then the server, then the
    // folder.
    QTemporaryDir m_app;
    ServidorHttpRotas servidor;
    TWQDownloadList lista;
    QList<Evento> progresso;
    int concluidos = 0;
};

TEST_F(DownloadListTest, DefaultServerAndItemNames)
{
    TWQDownloadList padrao;
    // The built-in default is an http address ending in /dw/, the same shape setUrlServidor is
    // given elsewhere.
    EXPECT_EQ(padrao.UrlServidor(), TWQDownloadList::kUrlServidorPadrao);
    EXPECT_TRUE(padrao.UrlServidor().startsWith(QStringLiteral("http://")));
    EXPECT_TRUE(padrao.UrlServidor().endsWith(QStringLiteral("/dw/")));
    TWQDownloadItem item;
    EXPECT_EQ(item.Tipo, TWQDownloadType::tdBaixarInexistente);
    EXPECT_FALSE(item.Enabled);
    // While Arquivo is unset, DisplayName falls back to a fixed label.
    EXPECT_EQ(item.DisplayName(), QStringLiteral("Novo arquivo"));
    item.Arquivo = QStringLiteral("TIPI.CSV");
    EXPECT_EQ(item.DisplayName(), QStringLiteral("TIPI.CSV"));
}

TEST_F(DownloadListTest, ServerComesFromTheSettingsFile)
{
    gravar(QStringLiteral("Parametros.ini"), "[Atualizacao]\r\nUrlServidor=files.local:8081/pub\r\n");
    EXPECT_EQ(TWQDownloadList::UrlServidorConfigurada(), QStringLiteral("http://files.local:8081/pub/"));
    // A list built after the settings file exists starts with the configured address instead of
    // the default.
    TWQDownloadList configurada;
    EXPECT_EQ(configurada.UrlServidor(), QStringLiteral("http://files.local:8081/pub/"));
}

TEST_F(DownloadListTest, DestinationFolders)
{
    const QString app = QDir(m_app.path()).absolutePath() + QLatin1Char('/');
    struct Caso
    {
        QString destino, arquivo, esperado;
    };
    // %APP% matches in any letter case, and both separator styles are accepted with or without a
    // trailing one. Only the last component of Arquivo is kept: "dir\b.csv" gives b.csv and
    // "c:d.csv" gives d.csv. A destination without %APP% is used as it stands.
    const QList<Caso> casos{
        {QStringLiteral("%APP%\\tabela_tipi\\"), QStringLiteral("LISTA_NCM.csv"), app + "tabela_tipi/LISTA_NCM.csv"},
        {QStringLiteral("%app%\\x"), QStringLiteral("a.csv"), app + "x/a.csv"},
        {QStringLiteral("%App%/sub/pasta"), QStringLiteral("dir\\b.csv"), app + "sub/pasta/b.csv"},
        {QStringLiteral("/tmp/fixo"), QStringLiteral("c:d.csv"), QStringLiteral("/tmp/fixo/d.csv")},
    };
    for (const Caso& c : casos) {
        TWQDownloadItem item;
        item.Destino = c.destino;
        item.Arquivo = c.arquivo;
        // cleanPath on both sides keeps doubled or mixed separators from mattering.
        EXPECT_EQ(QDir::cleanPath(item.ArquivoDestino()), QDir::cleanPath(c.esperado)) << c.destino.toStdString();
        // PastaDestino ends in a slash even when Destino did not.
        EXPECT_TRUE(item.PastaDestino().endsWith(QLatin1Char('/')));
    }
}

TEST_F(DownloadListTest, NoEnabledItemCompletesInsideIniciar)
{
    // The last argument disables the item.
    lista.Arquivos().Add(QStringLiteral("a.csv"), QStringLiteral("%APP%\\t\\"), TWQDownloadType::tdSempreBaixar,
                         false);
    // With no enabled item, completion fires synchronously inside Iniciar. IndiceAtual ends one
    // past the last item (1 here), and no request is made.
    lista.Iniciar();
    EXPECT_EQ(concluidos, 1);
    EXPECT_FALSE(lista.EmAndamento());
    EXPECT_EQ(lista.IndiceAtual(), 1);
    EXPECT_TRUE(servidor.requisicoes().isEmpty());
}

TEST_F(DownloadListTest, FetchesEnabledItemsInOrderIntoTheirFolders)
{
    servidor.definir("/dw/a.csv", ServidorHttpRotas::texto("A;1\r\n"));
    servidor.definir("/dw/b.csv", ServidorHttpRotas::texto("B;2\r\n"));
    servidor.definir("/dw/c.csv", ServidorHttpRotas::texto("C;3\r\n"));
    lista.Arquivos().Add(QStringLiteral("a.csv"), QStringLiteral("%APP%\\t\\"), TWQDownloadType::tdSempreBaixar);
    lista.Arquivos().Add(QStringLiteral("b.csv"), QStringLiteral("%APP%\\t\\"), TWQDownloadType::tdSempreBaixar,
                         false);
    // This destination has no trailing backslash yet lands in the same folder t.
    lista.Arquivos().Add(QStringLiteral("c.csv"), QStringLiteral("%APP%\\t"), TWQDownloadType::tdSempreBaixar);
    // Nothing without an address or a folder, and the chain goes on past it.
    lista.Arquivos().Add(QString(), QStringLiteral("%APP%\\t\\"), TWQDownloadType::tdSempreBaixar);
    // The old contents are longer than the new ones, so a file written over in place would keep a
    // stale tail.
    gravar(QStringLiteral("t/a.csv"), "old contents that are longer than the new ones");

    lista.Iniciar();
    // With enabled items, completion is delivered later, so the count is still zero here.
    EXPECT_EQ(concluidos, 0) << "completion comes later, from the event loop";
    ASSERT_TRUE(esperarConclusao());

    QStringList caminhos;
    for (const auto& r : servidor.requisicoes())
        caminhos.append(QString::fromLatin1(r.caminho));
    // The disabled b.csv and the nameless item are never requested, and a is fetched before c.
    EXPECT_EQ(caminhos, (QStringList{"/dw/a.csv", "/dw/c.csv"}));
    EXPECT_EQ(ler("t/a.csv"), "A;1\r\n");
    EXPECT_EQ(ler("t/b.csv"), "<ausente>");
    EXPECT_EQ(ler("t/c.csv"), "C;3\r\n");
    // Only the two downloaded files remain, so no temporary file was left behind.
    EXPECT_EQ(arquivosEm("t"), (QStringList{"a.csv", "c.csv"}));
    EXPECT_EQ(lista.Arquivos()[0].UltimoResultado, R::Baixado);
    // A disabled item stays NaoProcessado, while the nameless one is marked Ignorado and is not
    // counted as a failure.
    EXPECT_EQ(lista.Arquivos()[1].UltimoResultado, R::NaoProcessado);
    EXPECT_EQ(lista.Arquivos()[3].UltimoResultado, R::Ignorado);
    EXPECT_TRUE(lista.Falhas().isEmpty());
    // No cache may answer for the server.
    for (const auto& r : servidor.requisicoes())
        EXPECT_EQ(r.cabecalhos.value("cache-control"), "no-cache");
}

TEST_F(DownloadListTest, ExistingFileIsKeptForDownloadWhenMissing)
{
    servidor.definir("/dw/a.csv", ServidorHttpRotas::texto("novo"));
    // tdBaixarInexistente fetches only when the destination file does not exist yet.
    lista.Arquivos().Add(QStringLiteral("a.csv"), QStringLiteral("%APP%\\t\\"),
                         TWQDownloadType::tdBaixarInexistente);
    gravar(QStringLiteral("t/a.csv"), "antigo");
    lista.Iniciar();
    ASSERT_TRUE(esperarConclusao());
    EXPECT_EQ(ler("t/a.csv"), "antigo");
    // A kept file produces no request and no progress events.
    EXPECT_TRUE(progresso.isEmpty());
    EXPECT_TRUE(servidor.requisicoes().isEmpty());
    EXPECT_EQ(lista.Arquivos()[0].UltimoResultado, R::Mantido);

    // After the file is removed, the second run downloads it; concluidos is reset because the
    // first run already set it.
    QFile::remove(caminho(QStringLiteral("t/a.csv")));
    concluidos = 0;
    lista.Iniciar();
    ASSERT_TRUE(esperarConclusao());
    EXPECT_EQ(ler("t/a.csv"), "novo");
}

TEST_F(DownloadListTest, FailedDownloadsLeaveThePreviousFileAndAreReported)
{
    // The body is cut after 70000 of its 200000 bytes, so the transfer ends incomplete.
    QByteArray inteiro(200000, 'x');
    ServidorHttpRotas::Resposta cortada = ServidorHttpRotas::texto(inteiro);
    cortada.cortarApos = 70000;
    servidor.definir("/dw/cortado.csv", cortada);
    servidor.definir("/dw/erro.csv", ServidorHttpRotas::erro(500, "Internal Server Error", "<html>falhou</html>"));
    servidor.definir("/dw/ok.csv", ServidorHttpRotas::texto("ok"));
    // ausente.csv has no route, which the test expects to surface as a 404. The three failing
    // names get a previous file; ok.csv starts without one.
    for (const char* nome : {"cortado.csv", "erro.csv", "ausente.csv", "ok.csv"}) {
        lista.Arquivos().Add(QString::fromLatin1(nome), QStringLiteral("%APP%\\t\\"), TWQDownloadType::tdSempreBaixar);
        if (QByteArray(nome) != "ok.csv") gravar(QStringLiteral("t/") + nome, "anterior");
    }
    lista.Iniciar();
    ASSERT_TRUE(esperarConclusao());

    for (const char* nome : {"cortado.csv", "erro.csv", "ausente.csv"})
        EXPECT_EQ(ler(QStringLiteral("t/") + nome), "anterior") << nome;
    EXPECT_EQ(ler("t/ok.csv"), "ok");
    // Exactly four files remain, so none of the three failures left a partial or temporary file.
    EXPECT_EQ(arquivosEm("t").size(), 4) << arquivosEm("t").join(' ').toStdString();
    ASSERT_EQ(lista.Falhas().size(), 3);
    for (const TWQDownloadItem* item : lista.Falhas())
        EXPECT_TRUE(item->UltimoErro.startsWith(QStringLiteral("Erro na Requisição"))) << item->UltimoErro.toStdString();
    // Index 1 is erro.csv and index 2 is ausente.csv, so their errors carry the status codes 500
    // and 404.
    EXPECT_TRUE(lista.Arquivos()[1].UltimoErro.contains(QStringLiteral("500"))) << lista.Arquivos()[1].UltimoErro.toStdString();
    EXPECT_TRUE(lista.Arquivos()[2].UltimoErro.contains(QStringLiteral("404")));
}

// Holds one scripted answer that is not the wanted file, together with text that the resulting
// error must contain.
struct CasoNaoArquivo
{
    const char* nome;
    ServidorHttpRotas::Resposta resposta;
    QString motivo; // in the item's error
};

// An answer that is not the file never replaces the good copy, and the error says why.
TEST_F(DownloadListTest, AnAnswerThatIsNotTheFileNeverReplacesTheGoodCopy)
{
    // The cases cover an empty body, a 204, redirects without a target, and HTML pages detected by
    // content type or by leading markup after whitespace.
    const QList<CasoNaoArquivo> casos{
        {"corpo vazio", ServidorHttpRotas::texto(""), QStringLiteral("resposta vazia")},
        {"204", ServidorHttpRotas::Resposta{204, "No Content", "text/plain", ""}, QStringLiteral("204")},
        {"redirecionamento sem destino", ServidorHttpRotas::Resposta{302, "Found", "text/html", ""},
         QStringLiteral("302")},
        // With a body that is neither empty nor a page: only the status tells it is not the file.
        {"redirecionamento sem destino com corpo", ServidorHttpRotas::Resposta{302, "Found", "text/plain", "Movido."},
         QStringLiteral("302 Found")},
        {"301 sem destino com texto", ServidorHttpRotas::Resposta{301, "Moved Permanently", "text/csv", "NCM;DESCRICAO\r\n"},
         QStringLiteral("301 Moved Permanently")},
        {"pagina HTML", ServidorHttpRotas::Resposta{200, "OK", "text/html; charset=utf-8", "<!DOCTYPE html><p>Aviso</p>"},
         QStringLiteral("página no lugar do arquivo")},
        {"pagina sem tipo", ServidorHttpRotas::texto("  <html><body>Manutenção</body></html>"),
         QStringLiteral("página no lugar do arquivo")},
    };
    for (const CasoNaoArquivo& c : casos) {
        SCOPED_TRACE(c.nome);
        // The route is redefined and the list cleared on each pass, so Falhas holds only this
        // case's item.
        servidor.definir("/dw/lista.csv", c.resposta);
        lista.Arquivos().Clear();
        lista.Arquivos().Add(QStringLiteral("lista.csv"), QStringLiteral("%APP%\\t\\"), TWQDownloadType::tdSempreBaixar);
        gravar(QStringLiteral("t/lista.csv"), "anterior");
        concluidos = 0;
        lista.Iniciar();
        ASSERT_TRUE(esperarConclusao());
        EXPECT_EQ(ler("t/lista.csv"), "anterior");
        EXPECT_EQ(arquivosEm("t"), QStringList{"lista.csv"});
        ASSERT_EQ(lista.Falhas().size(), 1);
        EXPECT_TRUE(lista.Falhas()[0]->UltimoErro.contains(c.motivo)) << lista.Falhas()[0]->UltimoErro.toStdString();
    }
}

// Sets environment variables for one test and puts them back.
class AmbienteTemporario
{
public:
    // The old state is recorded before changing anything, so the destructor can put it back.
    void definir(const char* nome, const QByteArray& valor)
    {
        guardar(nome);
        qputenv(nome, valor);
    }
    void remover(const char* nome)
    {
        guardar(nome);
        qunsetenv(nome);
    }
    // Each recorded variable gets its old value back; one that was unset before is unset again.
    ~AmbienteTemporario()
    {
        for (const auto& [nome, valor] : m_antes) {
            if (valor.has_value())
                qputenv(nome.constData(), *valor);
            else
                qunsetenv(nome.constData());
        }
    }

private:
    void guardar(const char* nome)
    {
        // Whether a variable is set is recorded, not only its value, so an unset variable is not
        // restored as set to an empty value.
        m_antes.push_back({nome, qEnvironmentVariableIsSet(nome) ? std::optional(qgetenv(nome)) : std::nullopt});
    }
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_antes;
};

TEST_F(DownloadListTest, TheEnvironmentsProxyIsUsedAndLoopbackGoesDirect)
{
    // This second server answers every path with the same body and stands in as the proxy named in
    // http_proxy.
    ServidorHttpRotas proxy(ServidorHttpRotas::texto("pelo proxy"));
    AmbienteTemporario ambiente;
    ambiente.definir("http_proxy", proxy.endereco().toUtf8());
    // Both spellings of the exclusion list are removed, so nothing exempts the remote host from
    // the proxy.
    ambiente.remover("no_proxy");
    ambiente.remover("NO_PROXY");
    servidor.definir("/dw/direto.csv", ServidorHttpRotas::texto("direto"));

    // A .invalid host cannot be resolved, so this download can only succeed through the proxy.
    lista.setUrlServidor(QStringLiteral("http://downloads.gavinet.invalid/dw/"));
    lista.Arquivos().Add(QStringLiteral("remoto.csv"), QStringLiteral("%APP%\\t\\"), TWQDownloadType::tdSempreBaixar);
    lista.Iniciar();
    ASSERT_TRUE(esperarConclusao());
    EXPECT_EQ(ler("t/remoto.csv"), "pelo proxy");
    ASSERT_EQ(proxy.requisicoes().size(), 1);
    // A proxied request carries the full absolute URL as its request path.
    EXPECT_EQ(proxy.requisicoes()[0].caminho, QByteArray("http://downloads.gavinet.invalid/dw/remoto.csv"));

    lista.setUrlServidor(servidor.endereco() + QStringLiteral("/dw/"));
    lista.Arquivos().Clear();
    lista.Arquivos().Add(QStringLiteral("direto.csv"), QStringLiteral("%APP%\\t\\"), TWQDownloadType::tdSempreBaixar);
    concluidos = 0;
    lista.Iniciar();
    ASSERT_TRUE(esperarConclusao());
    EXPECT_EQ(ler("t/direto.csv"), "direto");
    // The count is unchanged because the loopback server was reached directly.
    EXPECT_EQ(proxy.requisicoes().size(), 1) << "127.0.0.1 never goes through the proxy";
}

TEST_F(DownloadListTest, UnreachableServerFailsEveryItemAndStillCompletes)
{
    // The test relies on nothing accepting connections on this port, so every item's connection
    // fails.
    lista.setUrlServidor(QStringLiteral("http://127.0.0.1:1/dw/"));
    lista.Arquivos().Add(QStringLiteral("a.csv"), QStringLiteral("%APP%\\t\\"), TWQDownloadType::tdSempreBaixar);
    lista.Iniciar();
    ASSERT_TRUE(esperarConclusao());
    EXPECT_EQ(lista.Arquivos()[0].UltimoResultado, R::Falhou);
    // A failed item with no earlier copy leaves no file at all.
    EXPECT_EQ(ler("t/a.csv"), "<ausente>");
}

TEST_F(DownloadListTest, SlowFileReportsProgressWhileTheMainThreadRuns)
{
    ServidorHttpRotas::Resposta lenta = ServidorHttpRotas::texto(QByteArray(40000, 'y'));
    lenta.pedacos = 8;
    lenta.esperaMs = 100;
    servidor.definir("/dw/lento.csv", lenta);
    lista.Arquivos().Add(QStringLiteral("lento.csv"), QStringLiteral("%APP%\\t\\"), TWQDownloadType::tdSempreBaixar);
    int batidas = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++batidas; });
    relogio.start(20);
    // Progress callbacks are expected on the thread that called Iniciar.
    const Qt::HANDLE principal = QThread::currentThreadId();
    bool foraDaPrincipal = false;
    lista.OnProgress = [&](TWQDownloadItem& item, qint64 maximo, qint64 posicao) {
        foraDaPrincipal |= QThread::currentThreadId() != principal;
        progresso.append({item.Arquivo, maximo, posicao});
    };
    lista.Iniciar();
    ASSERT_TRUE(esperarConclusao());

    EXPECT_FALSE(foraDaPrincipal);
    // The timer ticks every 20 ms, so more than 10 ticks shows the event loop was not blocked
    // while the slow answer arrived.
    EXPECT_GT(batidas, 10) << "the main thread kept processing events";
    ASSERT_GE(progresso.size(), 4);
    qint64 anterior = -1;
    for (const Evento& e : progresso) {
        EXPECT_EQ(e.arquivo, QStringLiteral("lento.csv"));
        // Positions never go backwards; the total, when known, is the full 40000 bytes.
        EXPECT_GE(e.posicao, anterior);
        anterior = e.posicao;
        if (e.maximo > 0) {
            EXPECT_EQ(e.maximo, 40000);
        }
    }
    // The last event reports the whole body as received.
    EXPECT_EQ(progresso.last().posicao, 40000);
    EXPECT_EQ(ler("t/lento.csv").size(), 40000);
}

TEST_F(DownloadListTest, DestroyingTheListStopsARunningDownload)
{
    ServidorHttpRotas::Resposta lenta = ServidorHttpRotas::texto(QByteArray(50000, 'z'));
    lenta.pedacos = 50;
    lenta.esperaMs = 200;
    servidor.definir("/dw/lento.csv", lenta);
    gravar(QStringLiteral("t/lento.csv"), "anterior");
    auto propria = std::make_unique<TWQDownloadList>();
    propria->setUrlServidor(servidor.endereco() + QStringLiteral("/dw/"));
    propria->Arquivos().Add(QStringLiteral("lento.csv"), QStringLiteral("%APP%\\t\\"),
                            TWQDownloadType::tdSempreBaixar);
    bool chamado = false;
    int eventos = 0;
    // Counts only the events with data received, so the wait below ends once the transfer is under
    // way.
    propria->OnProgress = [&](TWQDownloadItem&, qint64, qint64 posicao) { eventos += posicao > 0; };
    propria->OnDownloadComplete = [&](QObject*) { chamado = true; };
    propria->Iniciar();
    QDeadlineTimer prazo(10000);
    while (eventos == 0 && !prazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_GT(eventos, 0);

    QElapsedTimer relogio;
    relogio.start();
    // Destroying the list mid-transfer must return promptly, never report completion, and keep the
    // previous file.
    propria.reset();
    // Delivers anything still queued after the destruction, so a late completion callback would be
    // caught.
    QCoreApplication::processEvents();
    EXPECT_LT(relogio.elapsed(), 5000);
    EXPECT_FALSE(chamado);
    EXPECT_EQ(ler("t/lento.csv"), "anterior");
    EXPECT_EQ(arquivosEm("t"), QStringList{"lento.csv"});
}

TEST_F(DownloadListTest, StartingTwiceWhileRunningIsRefused)
{
    ServidorHttpRotas::Resposta lenta = ServidorHttpRotas::texto("x");
    lenta.esperaMs = 300;
    servidor.definir("/dw/a.csv", lenta);
    lista.Arquivos().Add(QStringLiteral("a.csv"), QStringLiteral("%APP%\\t\\"), TWQDownloadType::tdSempreBaixar);
    lista.Iniciar();
    EXPECT_TRUE(lista.EmAndamento());
    // A second Iniciar while the batch is running throws std::logic_error, and the running batch
    // still completes exactly once.
    EXPECT_THROW(lista.Iniciar(), std::logic_error);
    ASSERT_TRUE(esperarConclusao());
    EXPECT_EQ(concluidos, 1);
}

} // namespace
