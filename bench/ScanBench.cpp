// What a scan costs against what the database itself needs to commit one movement row.
// Scans go through the real windows (offscreen, sound off): the barcode is put in the
// field and Enter pressed, and the time runs until the window has painted its answer.

#include "BenchDatabase.h"
#include "BenchTimer.h"
#include "EncaminhadorTcp.h"

#include "app/LancamentoCaixaUnitaria.h"
#include "app/PostoLancamento.h"
#include "app/TfrmLancEstProdCxUnit.h"
#include "app/TfrmLancEstProdCxUnitEnt.h"
#include "core/RecordingMessageBoxes.h"
#include "core/TSistema.h"
#include "db/Connection.h"
#include "db/DatabaseCreator.h"
#include "db/Query.h"
#include "db/Win1252.h"
#include "platform/PlatformInfo.h"
#include "platform/RecordingTonePlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <thread>

namespace {

constexpr qint64 kPrimeiraCaixa = 50000000;

// A line of /proc/self/status, in kB (VmRSS now, VmHWM the peak).
double statusKb(const char* campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith(campo))
            return linha.mid(static_cast<int>(qstrlen(campo)) + 1).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// The database's page writes and page fetches so far, as its monitoring tables count them.
std::pair<double, double> paginas(db::Connection& c)
{
    db::Query q;
    q.setConnection(&c);
    q.setSql(QStringLiteral("select MON$PAGE_WRITES, MON$PAGE_FETCHES from MON$IO_STATS where MON$STAT_GROUP = 0"));
    q.open();
    const std::pair<double, double> r{static_cast<double>(q.field(0).asLargeInt()), static_cast<double>(q.field(1).asLargeInt())};
    q.close();
    return r;
}

// Processor time of the process so far, all threads, in microseconds.
double cpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Processor time of the calling thread so far, in microseconds: the window's own share,
// without the posting worker's.
double cpuThreadMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Runs the event loop until pronto() or the time is up; true when pronto(). The loop sleeps
// until something happens, as a station's does, and a timer wakes it to look at the time:
// processEvents with a time limit never sleeps, and would spin a processor that the posting
// workers and the server need.
bool rodarAte(const std::function<bool()>& pronto, int limiteMs)
{
    QElapsedTimer t;
    t.start();
    QTimer vigia;
    vigia.start(std::min(limiteMs, 20));
    while (!pronto() && t.elapsed() < limiteMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return pronto();
}

// Runs the event loop for the given time.
void rodar(int ms)
{
    rodarAte([] { return false; }, ms);
}

[[noreturn]] void falhar(const QString& texto)
{
    std::fprintf(stderr, "bench: %s\n", qPrintable(texto));
    std::exit(1);
}

std::unique_ptr<db::Connection> conectar(const BenchDatabase& banco)
{
    auto c = std::make_unique<db::Connection>();
    c->setParams(db::DatabaseCreator::connectionParams(banco.location(), QStringLiteral("SYSDBA"), banco.password()));
    return c;
}

void executar(db::Connection& c, const QString& sql)
{
    db::Query q;
    q.setConnection(&c);
    q.setParamCheck(false);
    q.setSql(sql);
    q.execSql();
}

// Boxes of one stock key, plenty of stock for them, and optionally one pending entry each.
void criarCaixas(db::Connection& c, const QString& produto, const QString& tamanho, qint64 primeira, int quantas,
                 bool comEntradas)
{
    executar(c, QStringLiteral("update or insert into PRODUTO (COD_PR, DESC_PR) values ('%1', 'Bench') matching (COD_PR)").arg(produto));
    executar(c, QStringLiteral("update or insert into PADRONIZ_PRODUTO (PROD_PP, PADRONIZ_PP, DESC_PP) values ('%1', '01', 'Preto')"
                               " matching (PROD_PP, PADRONIZ_PP)").arg(produto));
    executar(c, QStringLiteral("execute block as declare i integer = 0; begin while (i < %3) do begin"
                               " insert into CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, TAM_CX, MARCA_CX)"
                               " values (%1 + :i, '%2', '01', '%4', 'PASSO FIRME'); i = i + 1; end end")
                    .arg(primeira).arg(produto).arg(quantas).arg(tamanho));
    executar(c, QStringLiteral("insert into PROD_ESTOQUE (CODIGO_ES, PROD_ES, PADRON_ES, FILIAL_ES, NUMERACAO_ES, GRADE_ES,"
                               " MARCA_ES, QTDE_ES) values (0, '%1', '01', 1, '%2', '**', '01', 1000000)").arg(produto, tamanho));
    if (comEntradas)
        executar(c, QStringLiteral("execute block as declare i integer = 0; begin while (i < %2) do begin"
                                   " insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV,"
                                   " MARCA_MV, FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV) values (0, 'BIPENTRA',"
                                   " current_timestamp, 'E', '%1', '01', '01', 1, '%3', '**', 1, 1); i = i + 1; end end")
                        .arg(produto).arg(quantas).arg(tamanho));
}

// Old movements that make the table as large as a long-running installation's.
void criarHistorico(db::Connection& c, int linhas)
{
    // The balance trigger would only slow the load down; the history has no balance to keep.
    executar(c, QStringLiteral("alter trigger PROD_ESTOQUE_MOV_AIUD0 inactive"));
    executar(c, QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin"
                               " insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV,"
                               " MARCA_MV, FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV, CODIGO_CXUNIT_MV)"
                               " values (0, 'HIST', current_timestamp, iif(mod(:i, 2) = 0, 'E', 'S'), 'H' || mod(:i, 500),"
                               " '01', '01', 1, '40', '**', 1, 0, 10000000000 + :i); i = i + 1; end end")
                    .arg(linhas));
    executar(c, QStringLiteral("alter trigger PROD_ESTOQUE_MOV_AIUD0 active"));
}

// The system services pointed at one database, as a station's Parametros.ini would.
class Estacao
{
public:
    Estacao(const BenchDatabase& banco, bool vinculado) : Estacao(banco.location(), vinculado) {}
    Estacao(const QString& local, bool vinculado)
    {
        platform::PlatformInfo::setExecutableDirForTests(m_dir.path());
        QFile ini(m_dir.filePath(QStringLiteral("Parametros.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            falhar(QStringLiteral("cannot write Parametros.ini"));
        ini.write(db::Win1252::encode(QStringLiteral("[Banco]\r\nBanco=DevartFireBird\r\nVersaoFirebird=3\r\n[Paths]\r\nDB=%1\r\n")
                                          .arg(local)));
        ini.close();
        TSistema::DestruirInstancia();
        Sistema()->CriarConexoes();
        Sistema()->ConfigurarConexoes();
        Sistema()->GravarParametro(QStringLiteral("GAVINET"), QStringLiteral("ALERTA_SONORO"), QStringLiteral("N"));
        Sistema()->GravarParametro(QStringLiteral("PROD_ESTOQUE"), QStringLiteral("PROD_ESTOQUE_MOV"),
                                   vinculado ? QStringLiteral("S") : QStringLiteral("N"));
    }
    ~Estacao()
    {
        TSistema::DestruirInstancia();
        platform::PlatformInfo::setExecutableDirForTests(QString());
    }

private:
    QTemporaryDir m_dir;
};

// The window thread's processor time of a scan, by stage, summed over scans.
struct Etapas
{
    double entrega = 0; // the keys, the queue, the grey row
    double espera = 0;  // the loop while the worker posts: painting the grey row, taking the answer
    double pintura = 0; // the answer's painting
};

// A code as the scanner sends it: one key per character, then Enter; with a pause, the
// window's loop runs that long after each character.
template <typename Janela> void digitar(Janela& janela, qint64 codigo, int pausaMs = 0)
{
    for (const QChar ch : QString::number(codigo)) {
        QKeyEvent aperta(QEvent::KeyPress, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(janela.edCodBar, &aperta);
        if (pausaMs > 0)
            rodar(pausaMs);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(janela.edCodBar, &enter);
}

// The posting runs on the window's worker; its answer comes through the loop.
template <typename Janela> void aguardarResposta(Janela& janela, const QString& esperado)
{
    while (janela.Aguardando() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (janela.lbMens->text() != esperado)
        falhar(QStringLiteral("scan answered \"%1\"").arg(janela.lbMens->text()));
}

// One scan as a user's station runs it: the code typed, Enter, and the window's loop
// given its turn, so what the scan changed on screen (message, counter, list of scans) is
// painted before the time stops.
template <typename Janela> void bipar(Janela& janela, qint64 codigo, const QString& esperado, Etapas* etapas = nullptr)
{
    const double a = etapas ? cpuThreadMicros() : 0;
    janela.edCodBar->setText(QString::number(codigo));
    // The scanner's Enter, as the window system delivers it (a test library would add its own
    // pages to the station's memory figures).
    QKeyEvent aperta(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(janela.edCodBar, &aperta);
    QKeyEvent solta(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(janela.edCodBar, &solta);
    const double b = etapas ? cpuThreadMicros() : 0;
    aguardarResposta(janela, esperado);
    const double d = etapas ? cpuThreadMicros() : 0;
    QCoreApplication::processEvents();
    if (etapas) {
        etapas->entrega += b - a;
        etapas->espera += d - b;
        etapas->pintura += cpuThreadMicros() - d;
    }
}

// One scan as a keyboard-wedge scanner types it: a key per character, one millisecond
// apart with the window's loop running between them, then Enter; the time stops once the
// answer is painted.
template <typename Janela> void biparDigitando(Janela& janela, qint64 codigo, const QString& esperado)
{
    digitar(janela, codigo, 1);
    aguardarResposta(janela, esperado);
    QCoreApplication::processEvents();
}

// Median time of a scan through the window, from Enter to its answer painted.
template <typename Janela> double medirBipagem(qint64& proxima, int vezes, const QString& esperado)
{
    Janela janela(nullptr, QStringLiteral("bench"));
    janela.show();
    return medianMicros(vezes, [&] { bipar(janela, proxima++, esperado); });
}

// The floor's statement: one entry row of a stock row of its own, which pays the balance
// trigger as every posting does.
QString sqlPiso(const QString& tamanho)
{
    return QStringLiteral("insert into PROD_ESTOQUE_MOV (CODIGO_MV, DOCTO_MV, DATA_MV, ENTSAI_MV, PROD_MV, PADRON_MV,"
                          " MARCA_MV, FILIAL_MV, NUMERACAO_MV, GRADE_MV, QTDE_MV, QTPEND_MV, USUARIO_MV, CODIGO_CXUNIT_MV)"
                          " values (0, 'PISO', current_timestamp, 'E', 'P', '01', '01', 1, '%1', '**', 1, 1, 'BENCH', :CX)")
        .arg(tamanho);
}

long ultimasFeitas = 0; // operations of the last porSegundo run

// Operations per second of several clients, each on its own connection and thread.
double porSegundo(int clientes, double segundos, const std::function<std::function<void()>(int)>& preparar)
{
    std::vector<std::function<void()>> ops;
    for (int i = 0; i < clientes; ++i)
        ops.push_back(preparar(i));
    std::atomic<bool> parar{false};
    std::atomic<long> feitas{0};
    std::vector<std::thread> threads;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < clientes; ++i)
        threads.emplace_back([&, i] {
            while (!parar) {
                ops[static_cast<size_t>(i)]();
                ++feitas;
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(segundos * 1000)));
    parar = true;
    for (auto& th : threads)
        th.join();
    ultimasFeitas = feitas;
    return feitas / (t.nsecsElapsed() / 1e9);
}

// Processor time the loopback server has used so far, in microseconds (its own
// /proc/<pid>/stat; 0 when its process id is not known).
double cpuServidorMicros()
{
    QFile pid(qEnvironmentVariable("GAVINET_TEST_SERVER_ROOT") + QStringLiteral("/server.pid"));
    if (!pid.open(QIODevice::ReadOnly))
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.readAll().trimmed())));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray linha = stat.readAll();
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> campos = linha.mid(linha.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13)
        return 0;
    return (campos[11].toDouble() + campos[12].toDouble()) * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Time from starting a program to its window painted once ("mostrada"), in microseconds;
// the program's exit afterwards is not part of its start.
double tempoInicio(const QString& programa)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GAVINET_SAIR_APOS_MOSTRAR"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QFileInfo(programa).absolutePath());
    const auto t0 = std::chrono::steady_clock::now();
    p.start(programa, {});
    if (!p.waitForStarted(10000))
        falhar(QStringLiteral("cannot start ") + programa);
    QByteArray saida;
    while (!(saida += p.readAllStandardOutput()).contains("mostrada")) {
        if (!p.waitForReadyRead(20000))
            falhar(programa + QStringLiteral(" did not show its window"));
    }
    const double t = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    p.waitForFinished(20000);
    return t;
}

// Peak resident size of the bare window, in kB, as it reads it from its own /proc status
// once its window is painted ("pico_kb: N").
double picoJanelaNua(const QString& programa)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GAVINET_SAIR_APOS_MOSTRAR"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(programa, {});
    if (!p.waitForFinished(20000))
        falhar(QStringLiteral("cannot run ") + programa);
    for (const QByteArray& linha : p.readAllStandardOutput().split('\n'))
        if (linha.startsWith("pico_kb:"))
            return linha.mid(8).trimmed().toDouble();
    falhar(programa + QStringLiteral(" printed no peak size"));
}

// What a station process's resident size came to, in kB.
struct Memoria
{
    double mil = 0, dezMil = 0, pico = 0;
};

constexpr int kBipagensMemoria = 10000;
// Boxes each of the fifty stations may post, and each of their floors.
constexpr int kCaixasPorEstacao = 1000;

// A station of its own, in a process of its own: the program's window and services, no
// benchmark around them. It scans 10,000 boxes from the first given and prints its
// resident size after the first 1,000 and after all, and its peak.
int estacaoMemoria(const QString& local, qint64 primeira)
{
    RecordingMessageBoxes caixas(RecordingMessageBoxes::Install::AsCurrent);
    platform::RecordingTonePlayer silencio;
    platform::TonePlayer::setCurrent(&silencio);
    {
        Estacao e(local, false);
        TfrmLancEstProdCxUnit janela(nullptr, QStringLiteral("bench"));
        janela.show();
        const QString saida = QStringLiteral("Saída estoque realizada com sucesso");
        for (int i = 0; i < kBipagensMemoria; ++i) {
            bipar(janela, primeira + i, saida);
            if (i + 1 == 1000)
                std::printf("mil: %.0f\n", statusKb("VmRSS:"));
        }
        std::printf("dezmil: %.0f\npico: %.0f\n", statusKb("VmRSS:"), statusKb("VmHWM:"));
        // Where the resident size lies, mapping by mapping, for a closer look.
        if (const QString mapa = qEnvironmentVariable("GAVINET_BENCH_SMAPS"); !mapa.isEmpty()) {
            QFile de(QStringLiteral("/proc/self/smaps")), para(mapa);
            if (de.open(QIODevice::ReadOnly) && para.open(QIODevice::WriteOnly))
                para.write(de.readAll()); // a /proc file has no size to copy by
        }
    }
    platform::TonePlayer::setCurrent(nullptr);
    return 0;
}

Memoria memoriaEstacao(const QString& local, qint64 primeira)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--estacao"), local, QString::number(primeira)});
    if (!p.waitForFinished(30 * 60 * 1000) || p.exitCode() != 0)
        falhar(QStringLiteral("the station process failed: ") + QString::fromLocal8Bit(p.readAllStandardError()));
    Memoria m;
    for (const QByteArray& linha : p.readAllStandardOutput().split('\n')) {
        const double v = linha.mid(linha.indexOf(':') + 1).trimmed().toDouble();
        if (linha.startsWith("mil:"))
            m.mil = v;
        else if (linha.startsWith("dezmil:"))
            m.dezMil = v;
        else if (linha.startsWith("pico:"))
            m.pico = v;
    }
    if (m.mil <= 0 || m.dezMil <= 0)
        falhar(QStringLiteral("the station process printed no sizes"));
    return m;
}

// GAVINET_BENCH_PARTS (embedded, window, history, server, stations50, partition, startup;
// comma-separated) runs only the parts named, to look at one figure without waiting for
// the rest.
bool parte(const char* nome)
{
    const QString partes = qEnvironmentVariable("GAVINET_BENCH_PARTS");
    return partes.isEmpty() || partes.split(QLatin1Char(',')).contains(QLatin1String(nome));
}


// The transaction every posting runs in: the scan's own parameters, which the floors use too.
db::TransactionDesc transacaoBipagem()
{
    return {TSistema::IdTransacao(), db::IsolationLevel::ReadCommitted, LancamentoCaixaUnitaria::kEsperaBloqueioSegundos};
}

// The floor of a correct posting over a server: the box row locked by the scan's own lock
// statement (run as a singleton, its row back with the call), the movement row inserted and
// committed, in a transaction with the scan's parameters. Each run takes the next box.
//
// With estoqueCompartilhado, other clients post to the same stock row at once: the row is
// locked first in the insert's own call, as the scan's block does, so the balance trigger
// never meets a concurrent update (the same round trips as without).
class PisoTravado
{
public:
    PisoTravado(db::Connection& c, const QString& tamanho, qint64 primeiraCaixa, bool estoqueCompartilhado = false)
        : m_c(c), m_caixa(primeiraCaixa), m_compartilhado(estoqueCompartilhado)
    {
        m_trava.setConnection(&c);
        m_trava.setSql(LancamentoCaixaUnitaria::SqlCaixa(true));
        m_insert.setConnection(&c);
        if (m_compartilhado) {
            m_insert.setParamCheck(false);
            m_insert.setSql(QStringLiteral("execute block (CX numeric(18,0) = ?) as declare E integer; begin"
                                           " for select CODIGO_ES from PROD_ESTOQUE where PROD_ES = 'P' and PADRON_ES = '01'"
                                           " and FILIAL_ES = 1 and NUMERACAO_ES = '%1' and GRADE_ES = '**' and MARCA_ES = '01'"
                                           " with lock into :E do begin end ")
                                .arg(tamanho) +
                            sqlPiso(tamanho) + QStringLiteral("; end"));
        } else {
            m_insert.setSql(sqlPiso(tamanho));
        }
    }
    void operator()()
    {
        const db::TransactionDesc desc = transacaoBipagem();
        m_c.startTransaction(desc);
        m_trava.paramByName(QStringLiteral("P_COD")).setAsLargeInt(m_caixa);
        m_trava.execSql();
        if (m_trava.field(0).isNull())
            falhar(QStringLiteral("the floor's box %1 does not exist").arg(m_caixa));
        if (m_compartilhado)
            m_insert.setPositionalValues({db::Value(m_caixa++)});
        else
            m_insert.paramByName(QStringLiteral("CX")).setAsLargeInt(m_caixa++);
        m_insert.execSql();
        m_c.commit(desc);
    }

private:
    db::Connection& m_c;
    qint64 m_caixa;
    bool m_compartilhado;
    db::Query m_trava, m_insert;
};

// The plain floor: the movement row inserted and committed, nothing locked (on an embedded
// file the box lock is in the process's memory).
class PisoSimples
{
public:
    PisoSimples(db::Connection& c, const QString& tamanho, qint64 primeira) : m_c(c), m_caixa(primeira)
    {
        m_insert.setConnection(&c);
        m_insert.setSql(sqlPiso(tamanho));
    }
    void operator()()
    {
        const db::TransactionDesc desc = transacaoBipagem();
        m_insert.paramByName(QStringLiteral("CX")).setAsLargeInt(++m_caixa);
        m_c.startTransaction(desc);
        m_insert.execSql();
        m_c.commit(desc);
    }

private:
    db::Connection& m_c;
    qint64 m_caixa;
    db::Query m_insert;
};

// Resident size of the bare station window in the given mode, in kB ("rss_kb: N").
double rssJanelaNua(const QStringList& args)
{
    const QString programa = qEnvironmentVariable("GAVINET_BENCH_BARE_STATION");
    if (programa.isEmpty())
        return 0;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(programa, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        falhar(QStringLiteral("cannot run ") + programa + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError()));
    for (const QByteArray& linha : p.readAllStandardOutput().split('\n'))
        if (linha.startsWith("rss_kb:"))
            return linha.mid(7).trimmed().toDouble();
    falhar(programa + QStringLiteral(" printed no resident size"));
}

// A scan's time and processor time, and a floor's, pair by pair: the tails of both over
// the same stretch of the machine's life.
struct Pares
{
    std::vector<double> bipagem, piso;
    double cpuBipagem = 0, cpuPiso = 0; // per operation, microseconds
};

Pares pares(int vezes, const std::function<void()>& piso, const std::function<void()>& bipagem)
{
    Pares r;
    for (int i = 0; i < vezes; ++i) {
        for (int k = 0; k < 2; ++k) {
            const double c0 = cpuMicros();
            const auto t0 = std::chrono::steady_clock::now();
            (k == 0 ? piso : bipagem)();
            const double t = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            (k == 0 ? r.piso : r.bipagem).push_back(t);
            (k == 0 ? r.cpuPiso : r.cpuBipagem) += cpuMicros() - c0;
        }
    }
    r.cpuPiso /= vezes;
    r.cpuBipagem /= vezes;
    return r;
}

// Waits, the loop running, until the window has every answer, then lets it paint.
template <typename Janela> void esperarRespostas(Janela& janela, int limiteMs = 120000)
{
    if (!rodarAte([&] { return janela.Aguardando() == 0; }, limiteMs))
        falhar(QStringLiteral("%1 codes still without an answer").arg(janela.Aguardando()));
    QCoreApplication::processEvents();
}

// Movement rows of exits of the boxes from..to (inclusive), and how many boxes have more
// than one.
std::pair<int, int> saidasDe(db::Connection& c, qint64 de, qint64 ate)
{
    db::Query q;
    q.setConnection(&c);
    q.setSql(QStringLiteral("select count(*), count(distinct CODIGO_CXUNIT_MV) from PROD_ESTOQUE_MOV"
                            " where ENTSAI_MV = 'S' and CODIGO_CXUNIT_MV between :DE and :ATE"));
    q.paramByName(QStringLiteral("DE")).setAsLargeInt(de);
    q.paramByName(QStringLiteral("ATE")).setAsLargeInt(ate);
    q.open();
    const int linhas = q.field(0).asInteger();
    const int caixas = q.field(1).asInteger();
    q.close();
    return {linhas, linhas - caixas};
}

// The database location of the given one reached through a forwarder on the given port.
QString atraves(const QString& local, quint16 porta)
{
    const int barra = local.indexOf(QLatin1Char('/'));
    const int doisPontos = local.indexOf(QLatin1Char(':'), barra);
    return local.left(barra + 1) + QString::number(porta) + local.mid(doisPontos);
}

quint16 portaServidor()
{
    const QString servidor = qEnvironmentVariable("GAVINET_TEST_SERVER");
    return static_cast<quint16>(servidor.mid(servidor.indexOf(QLatin1Char('/')) + 1).toUInt());
}

// Fifty posting workers (no windows), each with its attachment and its boxes, the boxes of
// eight stock keys so that balance rows are shared as on a busy floor, against fifty clients
// at the locked floor sharing eight stock rows the same way. After a second's warm-up each
// side runs for five seconds; the workers' postings are then checked against the table.
void estacoes50()
{
    BenchDatabase banco(BenchDatabase::Mode::Server);
    auto conexao = conectar(banco);
    db::Connection& c = *conexao;
    for (int i = 0; i < 8; ++i) {
        criarCaixas(c, QStringLiteral("BC"), QString::number(30 + i), kPrimeiraCaixa + 1000000 * (22 + i), 7 * kCaixasPorEstacao, false);
        criarCaixas(c, QStringLiteral("BD"), QString::number(60 + i), kPrimeiraCaixa + 1000000 * (30 + i), 7 * kCaixasPorEstacao, false);
        executar(c, QStringLiteral("update or insert into PROD_ESTOQUE (CODIGO_ES, PROD_ES, PADRON_ES, FILIAL_ES, NUMERACAO_ES,"
                                   " GRADE_ES, MARCA_ES, QTDE_ES) values (0, 'P', '01', 1, '%1', '**', '01', 0)"
                                   " matching (PROD_ES, PADRON_ES, FILIAL_ES, NUMERACAO_ES, GRADE_ES, MARCA_ES)")
                        .arg(60 + i));
    }
    constexpr int kEstacoes = 50;
    constexpr int kAquecerMs = 1000, kMedirMs = 5000;
    QTemporaryDir pastaSql;
    platform::PlatformInfo::setExecutableDirForTests(pastaSql.path());
    LancamentoCaixaUnitaria modelo(SentidoLancamento::Saida);
    modelo.Filial = 1;
    modelo.Preparar(&c);
    PostoLancamento::Parametros parametros;
    parametros.filial = 1;
    const QStringList params = db::DatabaseCreator::connectionParams(banco.location(), QStringLiteral("SYSDBA"), banco.password());

    struct Posto
    {
        std::unique_ptr<PostoLancamento> posto;
        qint64 primeira = 0, proxima = 0;
        quint64 seq = 0;
        QElapsedTimer desde;
        bool conectado = false;
    };
    std::vector<Posto> postos(kEstacoes);
    std::vector<double> latencias;
    int conectados = 0;
    long feitas = 0;
    bool medindo = false, parar = false;
    const auto enviar = [&](int i) {
        Posto& e = postos[static_cast<size_t>(i)];
        e.desde.start();
        e.posto->enfileirar(++e.seq, QString::number(e.proxima++), parametros);
    };
    for (int i = 0; i < kEstacoes; ++i) {
        Posto& e = postos[static_cast<size_t>(i)];
        e.primeira = e.proxima = kPrimeiraCaixa + 1000000 * (22 + i % 8) + (i / 8) * kCaixasPorEstacao;
        e.posto = std::make_unique<PostoLancamento>(SentidoLancamento::Saida, params, modelo.marcas());
        QObject::connect(e.posto.get(), &PostoLancamento::estadoMudou,
                         [&, i](PostoLancamento::Estado estado, int, const QString& erro) {
                             Posto& p = postos[static_cast<size_t>(i)];
                             if (estado == PostoLancamento::Estado::Conectado && !p.conectado) {
                                 p.conectado = true;
                                 ++conectados;
                             } else if (estado == PostoLancamento::Estado::Reconectando) {
                                 falhar(QStringLiteral("a station lost its connection: ") + erro);
                             }
                         });
        QObject::connect(e.posto.get(), &PostoLancamento::respondida, [&, i](quint64, const ResultadoBipagem& r) {
            Posto& p = postos[static_cast<size_t>(i)];
            if (!r.sucesso())
                falhar(QStringLiteral("a station's scan answered \"%1\"").arg(r.mensagem));
            if (medindo) {
                latencias.push_back(static_cast<double>(p.desde.nsecsElapsed()) / 1e6);
                ++feitas;
            }
            if (!parar)
                enviar(i);
        });
        QObject::connect(e.posto.get(), &PostoLancamento::falhou,
                         [](quint64, const QString& erro) { falhar(QStringLiteral("a station's scan failed: ") + erro); });
        QObject::connect(e.posto.get(), &PostoLancamento::naoConfirmada,
                         [](quint64, const QString& erro) { falhar(QStringLiteral("a station's scan is unknown: ") + erro); });
    }
    if (!rodarAte([&] { return conectados >= kEstacoes; }, 60000))
        falhar(QStringLiteral("only %1 stations attached").arg(conectados));

    for (int i = 0; i < kEstacoes; ++i)
        enviar(i);
    rodar(kAquecerMs);
    medindo = true;
    QElapsedTimer medida;
    medida.start();
    rodar(kMedirMs);
    medindo = false;
    const double segundos = static_cast<double>(medida.nsecsElapsed()) / 1e9;
    parar = true;
    const auto ocupados = [&] {
        return std::any_of(postos.begin(), postos.end(), [](const Posto& p) { return p.posto->aguardando() > 0; });
    };
    rodarAte([&] { return !ocupados(); }, 60000);
    QCoreApplication::processEvents();
    int duplas = 0;
    for (const Posto& p : postos) {
        const auto [linhas, dobradas] = saidasDe(c, p.primeira, p.proxima - 1);
        if (linhas - dobradas != p.proxima - p.primeira)
            falhar(QStringLiteral("a station answered %1 postings and the table has %2 of its boxes")
                       .arg(p.proxima - p.primeira)
                       .arg(linhas - dobradas));
        duplas += dobradas;
    }
    postos.clear();
    const double taxaEstacoes = static_cast<double>(feitas) / segundos;

    // The floors: threads of their own, each with its attachment.
    std::vector<std::unique_ptr<db::Connection>> conexoes;
    std::vector<std::unique_ptr<PisoTravado>> pisos;
    for (int i = 0; i < kEstacoes; ++i) {
        conexoes.push_back(conectar(banco));
        conexoes.back()->open();
        pisos.push_back(std::make_unique<PisoTravado>(*conexoes.back(), QString::number(60 + i % 8),
                                                      kPrimeiraCaixa + 1000000 * (30 + i % 8) + (i / 8) * kCaixasPorEstacao,
                                                      true));
    }
    std::atomic<int> fase{0}; // 0 warming up, 1 measured, 2 stop
    std::vector<std::vector<double>> latPisos(kEstacoes);
    std::vector<std::thread> threads;
    for (int i = 0; i < kEstacoes; ++i)
        threads.emplace_back([&, i] {
            while (fase != 2) {
                const auto t0 = std::chrono::steady_clock::now();
                (*pisos[static_cast<size_t>(i)])();
                if (fase == 1)
                    latPisos[static_cast<size_t>(i)].push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(kAquecerMs));
    QElapsedTimer medidaPisos;
    medidaPisos.start();
    fase = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(kMedirMs));
    fase = 2;
    const double segundosPisos = static_cast<double>(medidaPisos.nsecsElapsed()) / 1e9;
    for (auto& th : threads)
        th.join();
    std::vector<double> todasPisos;
    for (const auto& v : latPisos)
        todasPisos.insert(todasPisos.end(), v.begin(), v.end());
    pisos.clear();
    conexoes.clear();
    platform::PlatformInfo::setExecutableDirForTests(QString());
    const double taxaPisos = static_cast<double>(todasPisos.size()) / segundosPisos;

    report("stations50_postings_per_s", taxaEstacoes);
    report("locked_floor50_commits_per_s", taxaPisos);
    report("stations50_vs_locked_floor50", taxaEstacoes / taxaPisos);
    report("stations50_double_postings", duplas);
    report("stations50_p50_ms", percentile(latencias, 0.5));
    report("stations50_p99_ms", percentile(latencias, 0.99));
    report("locked_floor50_p99_ms", percentile(todasPisos, 0.99));
}

// The window over a link that stops answering for ten seconds while the operator goes on
// scanning, one code every 200 ms, until the link returns and every answer is painted: the
// longest gap between ticks of a 1 ms timer, less its period, is how long the window stood
// still. Afterwards each code scanned must be posted exactly once.
void particao(const QString& saida)
{
    BenchDatabase banco(BenchDatabase::Mode::Server);
    {
        auto c = conectar(banco);
        criarCaixas(*c, QStringLiteral("BQ"), QStringLiteral("40"), kPrimeiraCaixa, 400, false);
    }
    testing_support::EncaminhadorTcp enlace(portaServidor());
    qint64 cx = kPrimeiraCaixa;
    double maiorMs = 0;
    int bipados = 0;
    {
        Estacao e(atraves(banco.location(), enlace.porta()), false);
        TfrmLancEstProdCxUnit janela(nullptr, QStringLiteral("bench"));
        janela.show();
        for (int i = 0; i < 10; ++i)
            bipar(janela, cx++, saida);

        QElapsedTimer relogio;
        relogio.start();
        qint64 ultimo = relogio.nsecsElapsed(), maior = 0;
        QTimer tique;
        tique.setTimerType(Qt::PreciseTimer);
        tique.setInterval(1);
        QObject::connect(&tique, &QTimer::timeout, [&] {
            const qint64 agora = relogio.nsecsElapsed();
            maior = std::max(maior, agora - ultimo);
            ultimo = agora;
        });
        QTimer bipe;
        bipe.setInterval(200);
        QObject::connect(&bipe, &QTimer::timeout, [&] {
            digitar(janela, cx++);
            ++bipados;
        });
        enlace.pausar();
        tique.start();
        bipe.start();
        rodar(10000);
        bipe.stop();
        enlace.retomar();
        esperarRespostas(janela);
        tique.stop();
        maiorMs = std::max(0.0, static_cast<double>(maior) / 1e6 - 1.0);
    }
    auto c = conectar(banco);
    const auto [linhas, duplas] = saidasDe(*c, kPrimeiraCaixa, cx - 1);
    if (linhas != cx - kPrimeiraCaixa || duplas != 0)
        falhar(QStringLiteral("partition: %1 rows for %2 codes, %3 doubled").arg(linhas).arg(cx - kPrimeiraCaixa).arg(duplas));
    report("window_stall_max_ms_partition", maiorMs);
    report("partition_codes_scanned", bipados);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--estacao") == 0)
        return estacaoMemoria(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    RecordingMessageBoxes caixas(RecordingMessageBoxes::Install::AsCurrent);
    platform::RecordingTonePlayer silencio;
    platform::TonePlayer::setCurrent(&silencio);
    const int vezes = qEnvironmentVariableIntValue("GAVINET_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("GAVINET_BENCH_RUNS") : 200;
    const QString saida = QStringLiteral("Saída estoque realizada com sucesso");
    const QString entrada = QStringLiteral("Entrada estoque realizada com sucesso");
    constexpr int kCauda = 2000; // scans and floors of the tail figures

    double picoDezMil = 0;
    double rssServidor = 0;
    // --- embedded ---
    if (parte("embedded")) {
        BenchDatabase banco(BenchDatabase::Mode::Embedded);
        auto c = conectar(banco);
        criarCaixas(*c, QStringLiteral("BN"), QStringLiteral("40"), kPrimeiraCaixa, 3 * vezes + 120, false);
        criarCaixas(*c, QStringLiteral("BL"), QStringLiteral("40"), kPrimeiraCaixa + 100000, vezes + 40, true);
        criarCaixas(*c, QStringLiteral("BE"), QStringLiteral("40"), kPrimeiraCaixa + 200000, vezes + 40, false);
        criarCaixas(*c, QStringLiteral("BP"), QStringLiteral("40"), kPrimeiraCaixa + 300000, kCauda + 400, false);
        PisoSimples piso(*c, QStringLiteral("40"), 900000000);
        report("floor_commit_embedded_us", medianMicros(vezes, std::ref(piso)));
        {
            Estacao e(banco, false);
            qint64 cx = kPrimeiraCaixa;
            // Scan and floor one after the other, pair by pair, over the same run.
            TfrmLancEstProdCxUnit janela(nullptr, QStringLiteral("bench"));
            janela.show();
            double somaSaida = 0;
            int nSaida = 0;
            const double razao = pairedRatio(vezes, std::ref(piso), [&] {
                const auto t0 = std::chrono::steady_clock::now();
                bipar(janela, cx++, saida);
                somaSaida += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
                ++nSaida;
            });
            report("scan_exit_embedded_mean_us", somaSaida / nSaida);
            report("scan_vs_floor_embedded", razao);
            // The same scans without the window, to tell the screen's share from the posting's.
            LancamentoCaixaUnitaria logica(SentidoLancamento::Saida);
            logica.CarregarParametros();
            logica.Preparar();
            report("scan_exit_logic_embedded_us", medianMicros(vezes, [&] {
                       if (!logica.LancarBipagem(QString::number(cx++)).sucesso())
                           falhar(QStringLiteral("logic scan failed"));
                   }));
            report("scan_logic_vs_floor_embedded", pairedRatio(vezes, std::ref(piso), [&] {
                       if (!logica.LancarBipagem(QString::number(cx++)).sucesso())
                           falhar(QStringLiteral("logic scan failed"));
                   }));
            qint64 ce = kPrimeiraCaixa + 200000;
            report("scan_entry_embedded_us", medirBipagem<TfrmLancEstProdCxUnitEnt>(ce, vezes, entrada));

            // The tail: 2,000 scans and 2,000 floors, pair by pair.
            qint64 cp = kPrimeiraCaixa + 300000;
            const Pares cauda = pares(kCauda, std::ref(piso), [&] { bipar(janela, cp++, saida); });
            report("scan_p50_embedded_us", percentile(cauda.bipagem, 0.5));
            report("scan_p99_embedded_us", percentile(cauda.bipagem, 0.99));
            report("floor_p99_embedded_us", percentile(cauda.piso, 0.99));
            report("scan_p99_vs_median", percentile(cauda.bipagem, 0.99) / percentile(cauda.bipagem, 0.5));
            report("floor_p99_vs_median_embedded", percentile(cauda.piso, 0.99) / percentile(cauda.piso, 0.5));
            report("scan_p99_vs_floor_p99", percentile(cauda.bipagem, 0.99) / percentile(cauda.piso, 0.99));
            // Processor time of the whole process (engine threads included) per operation:
            // what the scan costs beyond waiting for the disk.
            report("scan_cpu_embedded_us", cauda.cpuBipagem);
            report("floor_cpu_embedded_us", cauda.cpuPiso);
            // Pages the database wrote and fetched per operation, 200 of each.
            const auto pag0 = paginas(*c);
            for (int i = 0; i < 200; ++i)
                bipar(janela, cp++, saida);
            const auto pag1 = paginas(*c);
            for (int i = 0; i < 200; ++i)
                piso();
            const auto pag2 = paginas(*c);
            report("scan_page_writes", (pag1.first - pag0.first) / 200);
            report("floor_page_writes", (pag2.first - pag1.first) / 200);
            report("scan_page_fetches", (pag1.second - pag0.second) / 200);
            report("floor_page_fetches", (pag2.second - pag1.second) / 200);
        }
        {
            Estacao e(banco, true);
            qint64 cx = kPrimeiraCaixa + 100000;
            report("scan_exit_linked_embedded_us", medirBipagem<TfrmLancEstProdCxUnit>(cx, vezes, saida));
        }
    }

    // --- the scanning window's own processor time, by stage ---
    // The same scans as scan_window_cpu_us, on an embedded database, with the window's thread
    // time split at the hand-off (the keys, the grey row) and at the answer (what the loop did
    // while the worker posted: painting the grey row, taking the answer), and the answer's
    // painting after it.
    if (parte("window")) {
        BenchDatabase banco(BenchDatabase::Mode::Embedded);
        auto c = conectar(banco);
        criarCaixas(*c, QStringLiteral("BN"), QStringLiteral("40"), kPrimeiraCaixa, 6 * vezes + 400, false);
        Estacao e(banco, false);
        qint64 cx = kPrimeiraCaixa;
        TfrmLancEstProdCxUnit janela(nullptr, QStringLiteral("bench"));
        janela.show();
        for (int i = 0; i < 200; ++i)
            bipar(janela, cx++, saida);
        const int n = 5 * vezes;
        Etapas etapas;
        const double t0 = cpuThreadMicros();
        for (int i = 0; i < n; ++i)
            bipar(janela, cx++, saida, &etapas);
        report("scan_window_cpu_embedded_us", (cpuThreadMicros() - t0) / n);
        report("window_cpu_handoff_us", etapas.entrega / n);
        report("window_cpu_until_answer_us", etapas.espera / n);
        report("window_cpu_answer_paint_us", etapas.pintura / n);
        // The same scans typed key by key at a scanner's pace: the field's changes as the
        // keys come, which the scans above put in with one call.
        const double t1 = cpuThreadMicros();
        for (int i = 0; i < vezes; ++i)
            biparDigitando(janela, cx++, saida);
        report("scan_window_cpu_typed_us", (cpuThreadMicros() - t1) / vezes);
    }

    // --- memory of a station over a day of scans, on a file of its own ---
    if (parte("embedded")) {
        BenchDatabase banco(BenchDatabase::Mode::Embedded);
        {
            auto c = conectar(banco);
            criarCaixas(*c, QStringLiteral("BM"), QStringLiteral("40"), kPrimeiraCaixa, kBipagensMemoria + 100, false);
        } // the station's engine must have the file to itself
        const Memoria m = memoriaEstacao(banco.location(), kPrimeiraCaixa);
        report("rss_after_1k_scans_kb", m.mil);
        report("rss_after_10k_scans_kb", m.dezMil);
        report("rss_growth_10k_scans", m.dezMil / m.mil);
        picoDezMil = m.pico;
        report("peak_rss_after_10k_scans_kb", picoDezMil);
        // A bare window with the same texts, attaching the embedded engine with the same
        // cache and posting one row, on a file of its own as the station had.
        BenchDatabase outro(BenchDatabase::Mode::Embedded);
        if (const double nua = rssJanelaNua({QStringLiteral("--embutido"), outro.location(), QStringLiteral("SYSDBA"),
                                             outro.password()});
            nua > 0) {
            report("engine_window_rss_kb", nua);
            report("station_rss_vs_engine_window", m.dezMil / nua);
        }
    }

    // --- the movement table at a thousand and at a million rows, scan by scan in pairs ---
    if (parte("history")) {
        BenchDatabase mil(BenchDatabase::Mode::Embedded), milhao(BenchDatabase::Mode::Embedded);
        auto c1 = conectar(mil);
        criarHistorico(*c1, 1000);
        criarCaixas(*c1, QStringLiteral("BN"), QStringLiteral("40"), kPrimeiraCaixa, vezes + 40, false);
        c1->close();
        auto c2 = conectar(milhao);
        criarHistorico(*c2, 1000000);
        criarCaixas(*c2, QStringLiteral("BN"), QStringLiteral("40"), kPrimeiraCaixa, vezes + 40, false);
        // The station's services on the small table; a second window posts to the large one
        // through a connection of its own, with the same settings.
        Estacao e(mil, false);
        TfrmLancEstProdCxUnit pequena(nullptr, QStringLiteral("bench"));
        pequena.show();
        TfrmLancEstProdCxUnit grande(nullptr, QStringLiteral("bench"));
        grande.lancamento().Preparar(c2.get());
        grande.UsarBanco(c2->params());
        grande.show();
        qint64 cx1 = kPrimeiraCaixa, cx2 = kPrimeiraCaixa;
        std::vector<double> t1, t2;
        const double razao = pairedRatio(
            vezes,
            [&] {
                const auto t0 = std::chrono::steady_clock::now();
                bipar(pequena, cx1++, saida);
                t1.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            },
            [&] {
                const auto t0 = std::chrono::steady_clock::now();
                bipar(grande, cx2++, saida);
                t2.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            });
        report("scan_exit_1e3_rows_us", percentile(t1, 0.5));
        report("scan_exit_1e6_rows_us", percentile(t2, 0.5));
        report("scan_1e6_vs_1e3", razao);
    }

    // --- loopback server ---
    if (!parte("server")) {
    } else if (BenchDatabase::serverAvailable()) {
        BenchDatabase banco(BenchDatabase::Mode::Server);
        auto c = conectar(banco);
        criarCaixas(*c, QStringLiteral("BN"), QStringLiteral("40"), kPrimeiraCaixa, 4 * vezes + 700, false);
        for (int i = 0; i < 8; ++i)
            criarCaixas(*c, QStringLiteral("BS"), QString::number(30 + i), kPrimeiraCaixa + 1000000 * (i + 1), 100000, false);
        criarCaixas(*c, QStringLiteral("BT"), QStringLiteral("40"), kPrimeiraCaixa + 1000000 * 9, 2 * vezes + 80, false);
        criarCaixas(*c, QStringLiteral("BR"), QStringLiteral("40"), kPrimeiraCaixa + 1000000 * 10, 10100, false);
        // The locked floor's own boxes: the pairs, and eight clients at once.
        criarCaixas(*c, QStringLiteral("BF"), QStringLiteral("40"), kPrimeiraCaixa + 1000000 * 11, 4 * vezes + 600, false);
        for (int i = 0; i < 8; ++i)
            criarCaixas(*c, QStringLiteral("BG"), QString::number(50 + i), kPrimeiraCaixa + 1000000 * (12 + i), 20000, false);
        // The bursts' boxes and their floor's.
        criarCaixas(*c, QStringLiteral("BH"), QStringLiteral("40"), kPrimeiraCaixa + 1000000 * 20, 600, false);
        criarCaixas(*c, QStringLiteral("BB"), QStringLiteral("40"), kPrimeiraCaixa + 1000000 * 21, 600, false);
        PisoSimples piso(*c, QStringLiteral("40"), 900000000);
        PisoTravado pisoTravado(*c, QStringLiteral("40"), kPrimeiraCaixa + 1000000 * 11);
        report("floor_commit_server_us", medianMicros(vezes, std::ref(piso)));
        {
            Estacao e(banco, false);
            qint64 cx = kPrimeiraCaixa;
            TfrmLancEstProdCxUnit janela(nullptr, QStringLiteral("bench"));
            janela.show();
            report("scan_vs_locked_floor_server", pairedRatio(vezes, std::ref(pisoTravado), [&] { bipar(janela, cx++, saida); }));
            report("scan_vs_floor_server", pairedRatio(vezes, std::ref(piso), [&] { bipar(janela, cx++, saida); }));
            // What the box lock costs on its own: one more record version, one more page
            // written at commit, one more round trip.
            report("locked_floor_vs_floor_server", pairedRatio(vezes, std::ref(piso), std::ref(pisoTravado)));

            // Where a scan's time goes beyond the floor's: the window (the same scans without
            // it), and processor time of this process and of the server per operation.
            LancamentoCaixaUnitaria logica(SentidoLancamento::Saida);
            logica.CarregarParametros();
            logica.Preparar();
            report("scan_logic_vs_locked_floor_server", pairedRatio(vezes, std::ref(pisoTravado), [&] {
                       if (!logica.LancarBipagem(QString::number(cx++)).sucesso())
                           falhar(QStringLiteral("logic scan failed"));
                   }));
            const Pares cpu = pares(100, std::ref(pisoTravado), [&] { bipar(janela, cx++, saida); });
            report("scan_client_cpu_server_us", cpu.cpuBipagem);
            report("locked_floor_client_cpu_server_us", cpu.cpuPiso);
            const double s0 = cpuServidorMicros();
            for (int i = 0; i < 100; ++i)
                bipar(janela, cx++, saida);
            const double s1 = cpuServidorMicros();
            for (int i = 0; i < 100; ++i)
                pisoTravado();
            const double s2 = cpuServidorMicros();
            if (s0 > 0) {
                report("scan_server_cpu_us", (s1 - s0) / 100);
                report("locked_floor_server_cpu_us", (s2 - s1) / 100);
            }
            // Ten years of monthly closings of the station's branch and sector, all of past
            // months: the scan's closing check still reads one of them.
            if (s0 > 0) {
                executar(*c, QStringLiteral("execute block as declare i integer = 1; begin while (i <= 120) do begin"
                                            " insert into FECHA_MOVIMENTO (ID_FM, FILIAL_FM, SETOR_FM, DT_FECHAMENTO_FM,"
                                            " DT_DIGITACAO_FM, USUARIO_FM) values (0, 1, 'EP', dateadd(-:i month to current_date),"
                                            " dateadd(-:i month to current_timestamp), 'BENCH'); i = i + 1; end end"));
                const double f0 = cpuServidorMicros();
                for (int i = 0; i < 100; ++i)
                    bipar(janela, cx++, saida);
                report("scan_server_cpu_120_closings_us", (cpuServidorMicros() - f0) / 100);
                executar(*c, QStringLiteral("delete from FECHA_MOVIMENTO where USUARIO_FM = 'BENCH'"));
            }
            // Five thousand reserved sales-order items of ten sizes each, of other stock rows:
            // the scan's reservation sum still reads only its own stock row's.
            if (s0 > 0) {
                executar(*c, QStringLiteral("execute block as declare i integer = 1; declare t integer; begin"
                                            " while (i <= 5000) do begin"
                                            " insert into ITENSPV (PEDIDO_IT, ITEM_IT, PROD_IT, SIT_IT, MULTGRADE_IT)"
                                            " values (900000 + :i, 1, 'BENCH', 'R', 10); t = 1;"
                                            " while (t <= 10) do begin"
                                            " insert into ITENSPVGRADE (PEDIDO_IT, ITEM_IT, TAM_IT, QTPED_IT, CODESTOQUE_IT)"
                                            " values (900000 + :i, 1, :t, 1, -(:i * 10 + :t)); t = t + 1; end"
                                            " i = i + 1; end end"));
                const double r0 = cpuServidorMicros();
                for (int i = 0; i < 100; ++i)
                    bipar(janela, cx++, saida);
                report("scan_server_cpu_5000_reserved_us", (cpuServidorMicros() - r0) / 100);
                executar(*c, QStringLiteral("delete from ITENSPVGRADE where PEDIDO_IT > 900000"));
                executar(*c, QStringLiteral("delete from ITENSPV where PEDIDO_IT > 900000"));
            }

            // Round trips, counted from the client's calls that go to the server: the posting
            // worker's attachment, and the window's own (which a scan should not use).
            db::Connection* estacao = Sistema()->connPrincipal();
            const quint64 e0 = estacao->serverCalls();
            const quint64 w0 = janela.posto()->chamadasServidor();
            for (int i = 0; i < 100; ++i)
                bipar(janela, cx++, saida);
            report("round_trips_per_scan_server", static_cast<double>(janela.posto()->chamadasServidor() - w0) / 100);
            report("window_round_trips_per_scan_server", static_cast<double>(estacao->serverCalls() - e0) / 100);

            // The window's own processor time per scan: the keys, the hand-off to the worker,
            // the grey row, the answer and its painting; the worker's share not counted.
            {
                const double j0 = cpuThreadMicros();
                for (int i = 0; i < vezes; ++i)
                    bipar(janela, cx++, saida);
                report("scan_window_cpu_us", (cpuThreadMicros() - j0) / vezes);
            }

            // Fifty codes scanned back to back, as fast as the scanner sends them, until the
            // last answer is painted, against fifty locked floors in a row; pair by pair.
            {
                PisoTravado pisoRajada(*c, QStringLiteral("40"), kPrimeiraCaixa + 1000000 * 20);
                qint64 cb = kPrimeiraCaixa + 1000000 * 21;
                const auto rajada = [&] {
                    for (int i = 0; i < 50; ++i)
                        digitar(janela, cb++);
                    esperarRespostas(janela);
                    if (janela.lbMens->text() != saida)
                        falhar(QStringLiteral("burst answered \"%1\"").arg(janela.lbMens->text()));
                };
                const auto pisos50 = [&] {
                    for (int i = 0; i < 50; ++i)
                        pisoRajada();
                };
                report("burst50_vs_locked_floor50", pairedRatio(10, pisos50, rajada, 1));
                const auto [linhas, duplas] = saidasDe(*c, kPrimeiraCaixa + 1000000 * 21, cb - 1);
                if (linhas != cb - (kPrimeiraCaixa + 1000000 * 21) || duplas != 0)
                    falhar(QStringLiteral("burst: %1 rows for %2 codes, %3 doubled").arg(linhas).arg(cb - (kPrimeiraCaixa + 1000000 * 21)).arg(duplas));
            }
            const quint64 p0 = c->serverCalls();
            for (int i = 0; i < 100; ++i)
                pisoTravado();
            report("round_trips_per_locked_floor_server", static_cast<double>(c->serverCalls() - p0) / 100);
        }

        // Memory of a station over the server, where the database engine is not in it.
        const Memoria m = memoriaEstacao(banco.location(), kPrimeiraCaixa + 1000000 * 10);
        report("rss_growth_10k_scans_server", m.dezMil / m.mil);
        rssServidor = m.dezMil;
        report("rss_after_10k_scans_server_kb", rssServidor);
        if (const double nua = rssJanelaNua({QStringLiteral("--servidor"), banco.location(), QStringLiteral("SYSDBA"),
                                             banco.password()});
            nua > 0) {
            report("client_window_rss_kb", nua);
            report("station_rss_vs_client_window", rssServidor / nua);
        }

        // Eight stations, each on its own connection and its own boxes, against eight
        // clients at the locked floor, each on its own boxes and stock row.
        std::vector<std::unique_ptr<db::Connection>> conexoes;
        std::vector<std::unique_ptr<LancamentoCaixaUnitaria>> postos;
        std::vector<std::unique_ptr<PisoTravado>> pisos;
        std::vector<qint64> proximas(8);
        QTemporaryDir pastaSql;
        platform::PlatformInfo::setExecutableDirForTests(pastaSql.path());
        const double servidor0 = cpuServidorMicros(), cliente0 = cpuMicros();
        const double estacoes = porSegundo(8, 5.0, [&](int i) -> std::function<void()> {
            conexoes.push_back(conectar(banco));
            postos.push_back(std::make_unique<LancamentoCaixaUnitaria>(SentidoLancamento::Saida));
            LancamentoCaixaUnitaria* posto = postos.back().get();
            posto->Filial = 1;
            posto->Preparar(conexoes.back().get());
            proximas[static_cast<size_t>(i)] = kPrimeiraCaixa + 1000000 * (i + 1);
            return [posto, &proximas, i] {
                const ResultadoBipagem r = posto->LancarBipagem(QString::number(proximas[static_cast<size_t>(i)]++));
                if (!r.sucesso())
                    falhar(QStringLiteral("station scan answered \"%1\"").arg(r.mensagem));
            };
        });
        const double servidor1 = cpuServidorMicros(), cliente1 = cpuMicros();
        const long feitasEstacoes = ultimasFeitas;
        const double pisos8 = porSegundo(8, 5.0, [&](int i) -> std::function<void()> {
            conexoes.push_back(conectar(banco));
            pisos.push_back(std::make_unique<PisoTravado>(*conexoes.back(), QString::number(50 + i),
                                                          kPrimeiraCaixa + 1000000 * (12 + i)));
            PisoTravado* p = pisos.back().get();
            return [p] { (*p)(); };
        });
        const double servidor2 = cpuServidorMicros(), cliente2 = cpuMicros();
        const long feitasPisos = ultimasFeitas;
        postos.clear();
        pisos.clear();
        conexoes.clear();
        platform::PlatformInfo::setExecutableDirForTests(QString());
        report("stations8_postings_per_s", estacoes);
        report("locked_floor8_commits_per_s", pisos8);
        report("stations8_vs_locked_floor8", estacoes / pisos8);
        // Processor time per posting, server and clients: on a machine with few cores the
        // eight clients and the server share them, and this sets the rate.
        if (servidor0 > 0) {
            report("stations8_server_cpu_us", (servidor1 - servidor0) / static_cast<double>(feitasEstacoes));
            report("locked_floor8_server_cpu_us", (servidor2 - servidor1) / static_cast<double>(feitasPisos));
        }
        report("stations8_client_cpu_us", (cliente1 - cliente0) / static_cast<double>(feitasEstacoes));
        report("locked_floor8_client_cpu_us", (cliente2 - cliente1) / static_cast<double>(feitasPisos));
    } else {
        std::fprintf(stderr, "GAVINET_TEST_SERVER not set: server figures skipped\n");
    }

    // --- fifty posting workers at once ---
    if (parte("stations50") && BenchDatabase::serverAvailable())
        estacoes50();

    // --- a partition of the link while scanning ---
    if (parte("partition") && BenchDatabase::serverAvailable())
        particao(saida);

    // --- start-up ---
    const QString programa = qEnvironmentVariable("GAVINET_BENCH_PROGRAM");
    const QString nua = qEnvironmentVariable("GAVINET_BENCH_BARE");
    if (parte("startup") && !programa.isEmpty() && !nua.isEmpty()) {
        // Program and bare window one after the other, pair by pair, as the scans.
        std::vector<double> inicios, inicioNus, razoes;
        for (int i = 0; i < 42; ++i) {
            const double nu = tempoInicio(nua);
            const double t = tempoInicio(programa);
            if (i < 2) // the first pairs warm the file cache
                continue;
            inicioNus.push_back(nu);
            inicios.push_back(t);
            razoes.push_back(t / nu);
        }
        report("startup_ms", percentile(inicios, 0.5) / 1000);
        report("bare_window_startup_ms", percentile(inicioNus, 0.5) / 1000);
        report("startup_vs_bare_window", percentile(razoes, 0.5));
        const double nuaPico = picoJanelaNua(nua);
        report("bare_window_peak_rss_kb", nuaPico);
        report("peak_rss_vs_bare_window", picoDezMil / nuaPico);
        if (rssServidor > 0)
            report("rss_10k_scans_server_vs_bare_window", rssServidor / nuaPico);
    }
    platform::TonePlayer::setCurrent(nullptr);
    return 0;
}
