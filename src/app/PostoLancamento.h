#pragma once

#include "LancamentoCaixaUnitaria.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// A scanning window's postings, off the window's thread: codes are queued in scan order and
// posted one at a time by a worker thread with a database attachment of its own, so the
// window keeps taking codes and painting however long the server takes to answer. Answers
// come back as signals on the window's thread, each with the sequence number its code was
// queued with, in the order the codes were queued.
//
// A lost connection stops the queue: the worker reconnects with a growing pause and goes on
// with the same code once the server answers. A code whose commit was cut off is answered as
// unknown (naoConfirmada) and settled after the reconnection by asking the server
// (confirmada), before any later code is posted.
class PostoLancamento : public QObject
{
    Q_OBJECT
public:
    // The window's settings each code is posted with, taken when it is queued.
    struct Parametros
    {
        int filial = 0;
        bool prodEstoqueMov = false;
        QString tipoMovimento;
        bool permitirNegativo = false;
        int esperaBloqueio = LancamentoCaixaUnitaria::kEsperaBloqueioSegundos;
    };
    // The window's settings as the worker read them, when the window left that to it.
    struct Configuracao
    {
        Parametros parametros;
        bool alertaSonoro = false;
        LancamentoCaixaUnitaria::Marcas marcas;
    };
    enum class Estado
    {
        Conectando,
        Conectado,
        Reconectando
    };

    // connectionParams: the attachment's Name=Value list (the main connection's).
    // marcas: the brands the window read when it opened, which its postings use. Without
    // them the worker reads the window's settings and brands itself, on its own attachment,
    // as soon as it has one, and sends them (configuracaoLida) before any answer: a window
    // over a server then opens without a word to the server on its own thread.
    PostoLancamento(SentidoLancamento sentido, const QStringList& connectionParams,
                    const std::optional<LancamentoCaixaUnitaria::Marcas>& marcas, QObject* parent = nullptr);
    // Posts what is under way, stops, and waits for the worker a bounded time; a worker stuck
    // on a silent link is left to end on its own, with nothing of this object in it.
    ~PostoLancamento() override;

    // Without parameters the code is posted with the ones the worker read.
    void enfileirar(quint64 seq, const QString& texto, const std::optional<Parametros>& parametros);
    // Codes queued and not answered, the one under way included.
    int aguardando() const;
    // How long the code under way has waited for its answer; -1 when none is under way.
    qint64 esperaAtualMs() const;
    // Calls the worker's attachment has made to the server, as of its last answer.
    quint64 chamadasServidor() const;
    // Drops the codes not yet begun (the one under way goes on); returns their numbers.
    QList<quint64> descartarPendentes();
    // Stops after the code under way, waiting for it at most the given time; true when the
    // worker ended.
    bool parar(int esperaMs);

    // The box a code was found to be, as soon as the worker has found it, before the
    // posting's answer. The window looks when an answer is slow to come and with each answer:
    // a wake of its own for every quick scan would cost more than the look.
    struct Localizada
    {
        quint64 seq = 0;
        CaixaUnitaria caixa;
    };
    std::optional<Localizada> ultimaLocalizada() const;

    // Called on the worker with the movement written and the locks held, just before the
    // commit; tests hold a posting there or cut its link.
    void setAntesDeConfirmar(std::function<void()> f);

    // The pause before reconnection attempt n (1, 2, 4 ... up to 30 s).
    static int pausaReconexaoMs(int tentativa);

signals:
    // The settings the worker read (see the constructor), before its first answer.
    void configuracaoLida(const PostoLancamento::Configuracao& configuracao);
    // They could not be read, with the server's answer: the table refused, or the very first
    // attachment refused for its login or its database file (a link that fails is tried
    // again). The worker has stopped, and the codes queued were not begun.
    void configuracaoFalhou(const QString& erro);
    // Before a failed or unknown answer, the box its code was found to be.
    void caixaLocalizada(quint64 seq, const CaixaUnitaria& caixa);
    void respondida(quint64 seq, const ResultadoBipagem& resultado);
    // A database error that is the code's answer (a trigger's exception, a refusal).
    void falhou(quint64 seq, const QString& erro);
    void naoConfirmada(quint64 seq, const QString& erro);
    void confirmada(quint64 seq, bool lancada);
    // erro: why the connection is down (empty when it is up); tentativa: reconnection count.
    void estadoMudou(PostoLancamento::Estado estado, int tentativa, const QString& erro);
    // Round trip of the last answered posting.
    void tempoResposta(qint64 ms);

private:
    struct Compartilhado;
    std::shared_ptr<Compartilhado> m_comum;
};

Q_DECLARE_METATYPE(CaixaUnitaria)
Q_DECLARE_METATYPE(ResultadoBipagem)
Q_DECLARE_METATYPE(PostoLancamento::Estado)
Q_DECLARE_METATYPE(PostoLancamento::Configuracao)
