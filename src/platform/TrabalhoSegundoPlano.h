#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <curl/system.h>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

namespace platform {

// The user asked the work to stop; what was done before the request stays, nothing after it.
class ErroCancelado : public std::runtime_error
{
public:
    ErroCancelado() : std::runtime_error("Operação cancelada pelo usuário.") {}
    static QString Texto() { return QStringLiteral("Operação cancelada pelo usuário."); }
};

// One window's outside work on one worker thread: the window stays responsive, hears what is
// being done (Progresso, Registro) and how it ended (Concluido), all in its own thread, and
// can cancel. The request is seen at the next check of the work (CanceladoAqui, and libcurl's
// progress callback between reads, about once a second). Destroying the object cancels the
// work and waits for its thread, so a window closed mid-request leaves no thread behind.
class TrabalhoSegundoPlano : public QObject
{
    Q_OBJECT
    struct Estado;

public:
    struct Fim
    {
        bool cancelado = false;
        std::exception_ptr erro; // what the work threw, other than the cancellation
        // The error's text (ESistemaError, ErroHttp and the like carry theirs in what()).
        QString mensagem() const;
    };
    using Tarefa = std::function<void()>;
    using AoConcluir = std::function<void(const Fim&)>;

    explicit TrabalhoSegundoPlano(QObject* dono = nullptr);
    ~TrabalhoSegundoPlano() override;

    // Runs the task on a new worker; aoConcluir runs in this object's thread once the worker
    // has ended. Throws std::logic_error while another task runs or its end is being told;
    // aoConcluir itself may start the next one.
    void Iniciar(const QString& texto, Tarefa tarefa, AoConcluir aoConcluir = {});
    // True from Iniciar until aoConcluir has returned: the display's closing and the
    // handler's boxes let queued clicks run, and those must not start a second piece of
    // work over what the first one's handler is still reading.
    bool EmAndamento() const { return m_estado != nullptr || m_fase != Fase::Livre; }
    // Asks the running task to stop; it ends soon after with Fim::cancelado.
    void Cancelar();
    bool CancelamentoPedido() const;
    // Runs the event loop until the task has ended (tests, and callers that must wait).
    void Aguardar();

    // --- called by the task, on its worker ---
    // What is being done now, and how far (maximo 0: not known).
    static void Informar(const QString& texto, qint64 maximo = 0, qint64 posicao = 0);
    // A line for the window's log.
    static void Registrar(const QString& linha);
    // True when the work running on this thread was asked to stop.
    static bool CanceladoAqui();
    // Throws ErroCancelado when so.
    static void PararSeCancelado();
    // For libcurl's CURLOPT_XFERINFOFUNCTION: non-zero aborts the transfer when cancelled.
    static int ProgressoCurl(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    // While it lives on the worker, `cortar` runs when the work is cancelled (on the thread
    // that cancels, at once if it already was): for a wait that no check reaches, such as
    // libcurl's for an SMTP server's answer after the message's end, which it does not
    // interrupt for the progress callback. `cortar` must be safe from another thread.
    class Corte
    {
    public:
        explicit Corte(std::function<void()> cortar);
        ~Corte();
        Corte(const Corte&) = delete;
        Corte& operator=(const Corte&) = delete;

    private:
        Estado* m_estado;
        std::function<void()> m_cortar;
    };

signals:
    void Iniciado(const QString& texto);
    void Progresso(const QString& texto, qint64 maximo, qint64 posicao);
    void Registro(const QString& linha);
    void Concluido(bool cancelado);
    // The window's handler of the last task has returned and no other task runs.
    void Livre();

private:
    class Executor;
    void terminou();

    // The work running on this thread, if any.
    static thread_local Estado* s_estado;

    std::shared_ptr<Estado> m_estado;
    Executor* m_thread = nullptr;
    AoConcluir m_aoConcluir;
    enum class Fase
    {
        Livre,
        AvisandoFim,      // Concluido is being emitted
        ExecutandoTratador // aoConcluir runs
    };
    Fase m_fase = Fase::Livre;
};

} // namespace platform
