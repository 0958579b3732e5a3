#include "PostoLancamento.h"

#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/Query.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// How long a settlement waits for the box row: the posting that held it may still be alive
// on the server, and the queue is not held up for it.
constexpr int kEsperaConfirmacaoSegundos = 2;
// How often a posting still unknown is asked about again while nothing else is queued.
constexpr int kIntervaloConfirmacaoMs = 3000;
// A call without an answer this long has the server asked, on an attachment of its own, what
// became of the worker's attachment; and again this often while the call goes on waiting.
constexpr int kSemRespostaMs = 10000;
constexpr int kIntervaloVigiaMs = 3000;

} // namespace

struct PostoLancamento::Compartilhado
{
    struct Pedido
    {
        quint64 seq;
        QString texto;
        std::optional<Parametros> parametros; // none: the ones the worker read
    };
    struct Incerto
    {
        quint64 seq;
        qint64 codigo;
        int codigoMovimento;
    };

    SentidoLancamento sentido;
    QStringList parametrosConexao;
    std::optional<LancamentoCaixaUnitaria::Marcas> marcas; // none until read, when not given

    mutable std::mutex mutex;
    std::condition_variable mudou;
    std::condition_variable pararVigia; // the watch's own, so that scans do not wake it
    std::deque<Pedido> fila;
    std::deque<Incerto> incertos;
    bool parar = false;
    bool terminou = false;
    bool emAndamento = false;
    std::optional<Localizada> localizada; // the last box found, for the window to look at
    quint64 chamadasServidor = 0;
    QElapsedTimer inicio;
    PostoLancamento* dono = nullptr; // cleared when the window's side is gone
    // The call to the server under way (a posting or a settlement), for the watch: which one,
    // since when, and who the worker's attachment is on the server.
    bool ocupado = false;
    quint64 chamada = 0;
    QElapsedTimer ocupadoDesde;
    qint64 idAnexo = 0;
    QString inicioAnexo;
    std::function<void()> antesDeConfirmar;
    std::thread trabalhador;

    // Runs f(dono) on the window's thread, unless the window's side is gone by then.
    template <typename F> void avisar(F f)
    {
        std::lock_guard<std::mutex> trava(mutex);
        if (!dono) return;
        PostoLancamento* d = dono;
        QMetaObject::invokeMethod(
            d, [d, f] { f(d); }, Qt::QueuedConnection);
    }

    // A code's failure, after the box it was found to be, if it was.
    void falhar(quint64 seq, const QString& erro)
    {
        std::optional<CaixaUnitaria> caixa;
        {
            std::lock_guard<std::mutex> trava(mutex);
            if (localizada && localizada->seq == seq)
                caixa = localizada->caixa;
        }
        avisar([seq, erro, caixa](PostoLancamento* p) {
            if (caixa)
                emit p->caixaLocalizada(seq, *caixa);
            emit p->falhou(seq, erro);
        });
    }

    // False when asked to stop during the pause.
    bool pausar(int ms)
    {
        std::unique_lock<std::mutex> trava(mutex);
        return !mudou.wait_for(trava, std::chrono::milliseconds(ms), [this] { return parar; });
    }

    // Marks a call to the server under way while it lives.
    struct Ocupado
    {
        Compartilhado& c;
        explicit Ocupado(Compartilhado& comum) : c(comum)
        {
            std::lock_guard<std::mutex> trava(c.mutex);
            c.ocupado = true;
            ++c.chamada;
            c.ocupadoDesde.start();
        }
        ~Ocupado()
        {
            std::lock_guard<std::mutex> trava(c.mutex);
            c.ocupado = false;
        }
    };

    void executar();
    void conhecerAnexo(db::Connection& conexao);
    void vigiar(db::Connection& conexao);
    std::optional<int> sondar(qint64 id, const QString& inicio, bool encerrarSeOcioso) const;
};

// The server's word on the worker's attachment, from an attachment of the watch's own: its
// state (0 idle, 1 running a statement), -1 when the server no longer has it; nothing when
// the server cannot be asked. An idle one is ended there first when asked to: the server
// then rolls back what it left open and lets go of its locks.
std::optional<int> PostoLancamento::Compartilhado::sondar(qint64 id, const QString& inicio, bool encerrarSeOcioso) const
{
    db::Connection sonda;
    sonda.setParams(parametrosConexao);
    try {
        int estado = -1;
        {
            db::Query q;
            q.setConnection(&sonda);
            // The start time as well: after a restart of the server another attachment may
            // have the same number.
            const auto daquele = [&q, id, &inicio](const QString& comeco) {
                q.setSql(comeco + QStringLiteral(" from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :ID"
                                                 " and cast(MON$TIMESTAMP as varchar(30)) = :INICIO"));
                q.paramByName(QStringLiteral("ID")).setAsLargeInt(id);
                q.paramByName(QStringLiteral("INICIO")).setAsString(inicio);
            };
            daquele(QStringLiteral("select MON$STATE"));
            q.open();
            if (!q.eof())
                estado = q.field(0).asInteger();
            q.close();
            if (estado == 0 && encerrarSeOcioso) {
                daquele(QStringLiteral("delete"));
                q.execSql();
            }
        }
        sonda.close();
        return estado;
    } catch (const db::DatabaseError&) {
        return std::nullopt;
    }
}

// Who the worker's new attachment is on the server, for the watch to ask about it. Without
// leave to read the monitoring tables the watch has nothing to ask, and stays out.
void PostoLancamento::Compartilhado::conhecerAnexo(db::Connection& conexao)
{
    qint64 id = 0;
    QString inicio;
    try {
        db::Query q;
        q.setConnection(&conexao);
        q.setSql(QStringLiteral("select A.MON$ATTACHMENT_ID, cast(A.MON$TIMESTAMP as varchar(30)) from MON$ATTACHMENTS A"
                                " where A.MON$ATTACHMENT_ID = current_connection"));
        q.open();
        if (!q.eof()) {
            id = q.field(0).asLargeInt();
            inicio = q.field(1).asString();
        }
        q.close();
    } catch (const db::DatabaseError& e) {
        if (e.isConnectionLost())
            throw;
    }
    std::lock_guard<std::mutex> trava(mutex);
    idAnexo = id;
    inicioAnexo = inicio;
}

// The client has no read timeout: a call whose answer will never come (the server restarted
// or dropped the connection while the link was down, a router forgot it) would hold the
// worker, and the queue behind it, however long after the server is back. When a call has
// waited long, the watch asks the server about the worker's attachment. Gone, or idle twice
// in a row while the same call still waits (its answer was lost on the way), the call can
// never end by itself: the watch cuts it, and the worker reconnects and settles the code as
// after any lost connection. A call the server is still running (a lock wait) is left alone,
// and so is every call while the server cannot be reached.
void PostoLancamento::Compartilhado::vigiar(db::Connection& conexao)
{
    quint64 ociosoNaChamada = 0;
    for (;;) {
        quint64 vista = 0;
        qint64 id = 0;
        QString inicio;
        {
            std::unique_lock<std::mutex> trava(mutex);
            if (pararVigia.wait_for(trava, std::chrono::milliseconds(kIntervaloVigiaMs), [this] { return parar; }))
                return;
            if (!ocupado || idAnexo == 0 || ocupadoDesde.elapsed() < kSemRespostaMs)
                continue;
            vista = chamada;
            id = idAnexo;
            inicio = inicioAnexo;
        }
        const std::optional<int> estado = sondar(id, inicio, ociosoNaChamada == vista);
        if (!estado || *estado > 0) {
            ociosoNaChamada = 0;
            continue;
        }
        if (*estado == 0 && ociosoNaChamada != vista) {
            ociosoNaChamada = vista;
            continue;
        }
        {
            std::lock_guard<std::mutex> trava(mutex);
            if (!ocupado || chamada != vista)
                continue;
        }
        conexao.abortar();
    }
}

void PostoLancamento::Compartilhado::executar()
{
    db::Connection conexao;
    conexao.setParams(parametrosConexao);
    LancamentoCaixaUnitaria lancamento(sentido);
    lancamento.SalvarConsultaCaixa = false;
    quint64 seqAtual = 0;
    lancamento.aoLocalizarCaixa = [this, &seqAtual](const CaixaUnitaria& caixa) {
        std::lock_guard<std::mutex> trava(mutex);
        localizada = Localizada{seqAtual, caixa};
    };

    // Over a server only: the embedded engine has no link to lose.
    std::thread vigia;
    if (db::Connection::isRemoteLocation(conexao.param(QStringLiteral("Database"))))
        vigia = std::thread([this, &conexao] { vigiar(conexao); });

    bool preparado = false;
    // The window's settings, when the worker reads them: what codes queued without their own
    // are posted with.
    Parametros lidos;
    // The server refused the settings: the window is told, and the worker ends.
    bool configuracaoFalhou = false;
    const auto recusada = [&](const QString& erro) {
        avisar([erro](PostoLancamento* p) { emit p->configuracaoFalhou(erro); });
        configuracaoFalhou = true;
    };
    int tentativa = 0;
    const auto conexaoCaiu = [&](const QString& erro) {
        preparado = false;
        {
            std::lock_guard<std::mutex> trava(mutex);
            idAnexo = 0;
        }
        ++tentativa;
        avisar([tentativa, erro](PostoLancamento* p) {
            emit p->estadoMudou(Estado::Reconectando, tentativa, erro);
        });
    };

    for (;;) {
        {
            std::unique_lock<std::mutex> trava(mutex);
            // The attachment is made at once, so the first code does not wait for it and the
            // health line tells from the start whether the server answers.
            mudou.wait(trava, [this, &preparado] {
                return parar || !preparado || !fila.empty() || !incertos.empty();
            });
            if (parar) break;
        }
        if (!preparado) {
            try {
                conexao.open();
                if (vigia.joinable())
                    conhecerAnexo(conexao);
                if (marcas) {
                    lancamento.Preparar(&conexao, &*marcas);
                } else {
                    try {
                        // Watched like a posting: an answer lost for good here would hold
                        // the window's settings, and every code, as long.
                        const Ocupado o(*this);
                        lancamento.CarregarParametros(conexao);
                        lancamento.Preparar(&conexao);
                    } catch (const db::DatabaseError& e) {
                        if (e.isConnectionLost())
                            throw;
                        // The server's answer, not the link's: trying again would get the same.
                        recusada(e.message());
                        break;
                    }
                    marcas = lancamento.marcas();
                    lidos.filial = lancamento.Filial;
                    lidos.prodEstoqueMov = lancamento.ProdEstoqueMov;
                    lidos.tipoMovimento = lancamento.TipoMovimento;
                    lidos.permitirNegativo = lancamento.PermitirNegativo;
                    lidos.esperaBloqueio = lancamento.EsperaBloqueio;
                    const Configuracao c{lidos, lancamento.AlertaSonoro, *marcas};
                    avisar([c](PostoLancamento* p) { emit p->configuracaoLida(c); });
                }
                preparado = true;
                tentativa = 0;
                avisar([](PostoLancamento* p) { emit p->estadoMudou(Estado::Conectado, 0, QString()); });
            } catch (const db::DatabaseError& e) {
                conexao.close();
                if (!marcas && e.isAttachRefused()) {
                    // Never attached, and the server says the settings name a login or a
                    // file it will not take: waiting would not change that.
                    recusada(e.message());
                    break;
                }
                conexaoCaiu(e.message());
                if (!pausar(pausaReconexaoMs(tentativa))) break;
                continue;
            }
        }

        // Postings whose outcome is unknown are settled before the next code, when the server
        // can already tell.
        bool aindaIncerto = false;
        for (;;) {
            Incerto incerto{};
            {
                std::lock_guard<std::mutex> trava(mutex);
                if (incertos.empty()) break;
                incerto = incertos.front();
            }
            try {
                lancamento.EsperaBloqueio = kEsperaConfirmacaoSegundos;
                std::optional<bool> lancada;
                {
                    const Ocupado o(*this);
                    lancada = lancamento.ConfirmarLancamento(incerto.codigo, incerto.codigoMovimento);
                }
                if (!lancada) {
                    aindaIncerto = true;
                    break;
                }
                {
                    std::lock_guard<std::mutex> trava(mutex);
                    incertos.pop_front();
                }
                const quint64 seq = incerto.seq;
                const bool l = *lancada;
                avisar([seq, l](PostoLancamento* p) { emit p->confirmada(seq, l); });
            } catch (const db::DatabaseError& e) {
                if (e.isConnectionLost())
                    conexaoCaiu(e.message());
                else
                    aindaIncerto = true;
                break;
            }
        }
        if (!preparado) continue;

        Pedido pedido;
        {
            std::unique_lock<std::mutex> trava(mutex);
            if (fila.empty()) {
                // Only unknown outcomes left: ask again in a while.
                if (aindaIncerto)
                    mudou.wait_for(trava, std::chrono::milliseconds(kIntervaloConfirmacaoMs),
                                   [this] { return parar || !fila.empty(); });
                continue;
            }
            pedido = fila.front();
            lancamento.antesDeConfirmar = antesDeConfirmar;
            emAndamento = true;
            inicio.start();
        }
        seqAtual = pedido.seq;
        const Parametros& parametros = pedido.parametros ? *pedido.parametros : lidos;
        lancamento.Filial = parametros.filial;
        lancamento.ProdEstoqueMov = parametros.prodEstoqueMov;
        lancamento.TipoMovimento = parametros.tipoMovimento;
        lancamento.PermitirNegativo = parametros.permitirNegativo;
        lancamento.EsperaBloqueio = parametros.esperaBloqueio;

        const auto terminar = [this, &conexao] {
            std::lock_guard<std::mutex> trava(mutex);
            fila.pop_front();
            emAndamento = false;
            chamadasServidor = conexao.serverCalls();
        };
        const quint64 seq = pedido.seq;
        QElapsedTimer relogio;
        relogio.start();
        try {
            ResultadoBipagem r;
            {
                const Ocupado o(*this);
                r = lancamento.LancarBipagem(pedido.texto);
            }
            const qint64 ms = relogio.elapsed();
            terminar();
            avisar([seq, r, ms](PostoLancamento* p) {
                emit p->tempoResposta(ms);
                emit p->respondida(seq, r);
            });
        } catch (const DesfechoIncerto& d) {
            {
                std::lock_guard<std::mutex> trava(mutex);
                fila.pop_front();
                emAndamento = false;
                incertos.push_back({seq, d.codigo, d.codigoMovimento});
            }
            const QString erro = d.message();
            const CaixaUnitaria caixa = d.caixa;
            avisar([seq, erro, caixa](PostoLancamento* p) {
                emit p->caixaLocalizada(seq, caixa);
                emit p->naoConfirmada(seq, erro);
            });
            conexaoCaiu(erro);
        } catch (const db::DatabaseError& e) {
            if (e.isConnectionLost()) {
                // Nothing was committed: the same code goes again once the server answers.
                {
                    std::lock_guard<std::mutex> trava(mutex);
                    emAndamento = false;
                }
                conexaoCaiu(e.message());
                continue;
            }
            terminar();
            falhar(seq, e.message());
        } catch (const std::exception& e) {
            terminar();
            falhar(seq, QString::fromLocal8Bit(e.what()));
        }
    }
    if (configuracaoFalhou) {
        // Nothing more will be posted: the watch is told to end as at a stop.
        std::lock_guard<std::mutex> trava(mutex);
        parar = true;
        pararVigia.notify_all();
    }
    if (vigia.joinable())
        vigia.join();
    try {
        conexao.close();
    } catch (const db::DatabaseError&) {
        // Ending anyway; the server lets the attachment go.
    }
    std::lock_guard<std::mutex> trava(mutex);
    terminou = true;
    mudou.notify_all();
}

PostoLancamento::PostoLancamento(SentidoLancamento sentido, const QStringList& connectionParams,
                                 const std::optional<LancamentoCaixaUnitaria::Marcas>& marcas, QObject* parent)
    : QObject(parent), m_comum(std::make_shared<Compartilhado>())
{
    qRegisterMetaType<CaixaUnitaria>();
    qRegisterMetaType<ResultadoBipagem>();
    qRegisterMetaType<PostoLancamento::Estado>();
    qRegisterMetaType<PostoLancamento::Configuracao>();
    m_comum->sentido = sentido;
    m_comum->parametrosConexao = connectionParams;
    m_comum->marcas = marcas;
    m_comum->dono = this;
    std::shared_ptr<Compartilhado> comum = m_comum;
    m_comum->trabalhador = std::thread([comum] { comum->executar(); });
}

PostoLancamento::~PostoLancamento()
{
    parar(5000);
}

bool PostoLancamento::parar(int esperaMs)
{
    std::unique_lock<std::mutex> trava(m_comum->mutex);
    m_comum->parar = true;
    m_comum->mudou.notify_all();
    m_comum->pararVigia.notify_all();
    const bool terminou = m_comum->mudou.wait_for(trava, std::chrono::milliseconds(esperaMs),
                                                  [this] { return m_comum->terminou; });
    m_comum->dono = nullptr;
    trava.unlock();
    if (m_comum->trabalhador.joinable()) {
        if (terminou)
            m_comum->trabalhador.join();
        else
            m_comum->trabalhador.detach(); // it holds its own share of the state
    }
    return terminou;
}

void PostoLancamento::enfileirar(quint64 seq, const QString& texto, const std::optional<Parametros>& parametros)
{
    std::lock_guard<std::mutex> trava(m_comum->mutex);
    m_comum->fila.push_back({seq, texto, parametros});
    m_comum->mudou.notify_all();
}

std::optional<PostoLancamento::Localizada> PostoLancamento::ultimaLocalizada() const
{
    std::lock_guard<std::mutex> trava(m_comum->mutex);
    return m_comum->localizada;
}

int PostoLancamento::aguardando() const
{
    std::lock_guard<std::mutex> trava(m_comum->mutex);
    return static_cast<int>(m_comum->fila.size());
}

qint64 PostoLancamento::esperaAtualMs() const
{
    std::lock_guard<std::mutex> trava(m_comum->mutex);
    return m_comum->emAndamento ? m_comum->inicio.elapsed() : -1;
}

quint64 PostoLancamento::chamadasServidor() const
{
    std::lock_guard<std::mutex> trava(m_comum->mutex);
    return m_comum->chamadasServidor;
}

QList<quint64> PostoLancamento::descartarPendentes()
{
    std::lock_guard<std::mutex> trava(m_comum->mutex);
    QList<quint64> descartados;
    auto& fila = m_comum->fila;
    const size_t manter = m_comum->emAndamento && !fila.empty() ? 1 : 0;
    while (fila.size() > manter) {
        descartados.append(fila.back().seq);
        fila.pop_back();
    }
    std::reverse(descartados.begin(), descartados.end());
    return descartados;
}

void PostoLancamento::setAntesDeConfirmar(std::function<void()> f)
{
    std::lock_guard<std::mutex> trava(m_comum->mutex);
    m_comum->antesDeConfirmar = std::move(f);
}

int PostoLancamento::pausaReconexaoMs(int tentativa)
{
    int ms = 1000;
    for (int i = 1; i < tentativa && ms < 30000; ++i)
        ms *= 2;
    return std::min(ms, 30000);
}
