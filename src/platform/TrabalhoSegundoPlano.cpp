#include "TrabalhoSegundoPlano.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <mutex>
#include <vector>

namespace platform {

struct TrabalhoSegundoPlano::Estado
{
    std::atomic<bool> cancelado{false};
    // The worker's waits to cut when cancelled (Corte), under their lock.
    std::mutex cortes;
    std::vector<std::function<void()>*> aCortar;
    void cancelar()
    {
        cancelado = true;
        std::lock_guard<std::mutex> trava(cortes);
        for (auto* c : aCortar)
            (*c)();
    }
    // Signals are emitted on the owner from the worker: Qt queues them to its thread. The
    // owner outlives the worker (its destructor joins it), so the pointer stays valid.
    TrabalhoSegundoPlano* dono = nullptr;
    Fim fim;
};

thread_local TrabalhoSegundoPlano::Estado* TrabalhoSegundoPlano::s_estado = nullptr;

class TrabalhoSegundoPlano::Executor : public QThread
{
public:
    Executor(std::shared_ptr<Estado> estado, Tarefa tarefa)
        : m_estado(std::move(estado)), m_tarefa(std::move(tarefa))
    {
    }

protected:
    void run() override
    {
        s_estado = m_estado.get();
        try {
            m_tarefa();
            m_estado->fim.cancelado = m_estado->cancelado;
        } catch (const ErroCancelado&) {
            m_estado->fim.cancelado = true;
        } catch (...) {
            // A request cut by the cancellation surfaces as the transport's error; it is the
            // cancellation all the same.
            if (m_estado->cancelado)
                m_estado->fim.cancelado = true;
            else
                m_estado->fim.erro = std::current_exception();
        }
        m_tarefa = nullptr;
        s_estado = nullptr;
    }

private:
    std::shared_ptr<Estado> m_estado;
    Tarefa m_tarefa;
};

QString TrabalhoSegundoPlano::Fim::mensagem() const
{
    if (!erro) return cancelado ? ErroCancelado::Texto() : QString();
    try {
        std::rethrow_exception(erro);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

TrabalhoSegundoPlano::TrabalhoSegundoPlano(QObject* dono) : QObject(dono) {}

TrabalhoSegundoPlano::~TrabalhoSegundoPlano()
{
    if (m_thread) {
        // Nothing reaches the owner any more: its queued signals die with this object.
        m_estado->cancelar();
        m_thread->wait();
        delete m_thread;
    }
}

void TrabalhoSegundoPlano::Iniciar(const QString& texto, Tarefa tarefa, AoConcluir aoConcluir)
{
    if (m_thread || m_fase == Fase::AvisandoFim)
        throw std::logic_error("TrabalhoSegundoPlano::Iniciar while a task runs");
    m_estado = std::make_shared<Estado>();
    m_estado->dono = this;
    m_aoConcluir = std::move(aoConcluir);
    m_thread = new Executor(m_estado, std::move(tarefa));
    // The system's name of the thread, as tools and tests list them.
    m_thread->setObjectName(QStringLiteral("TrabalhoSegundoPlano"));
    connect(m_thread, &QThread::finished, this, &TrabalhoSegundoPlano::terminou, Qt::QueuedConnection);
    emit Iniciado(texto);
    m_thread->start();
}

void TrabalhoSegundoPlano::Cancelar()
{
    if (m_estado) m_estado->cancelar();
}

TrabalhoSegundoPlano::Corte::Corte(std::function<void()> cortar) : m_estado(s_estado), m_cortar(std::move(cortar))
{
    if (!m_estado) return;
    std::lock_guard<std::mutex> trava(m_estado->cortes);
    m_estado->aCortar.push_back(&m_cortar);
    if (m_estado->cancelado) m_cortar();
}

TrabalhoSegundoPlano::Corte::~Corte()
{
    if (!m_estado) return;
    std::lock_guard<std::mutex> trava(m_estado->cortes);
    std::erase(m_estado->aCortar, &m_cortar);
}

bool TrabalhoSegundoPlano::CancelamentoPedido() const
{
    return m_estado && m_estado->cancelado;
}

void TrabalhoSegundoPlano::Aguardar()
{
    if (!m_thread) return;
    QEventLoop laco;
    QPointer<TrabalhoSegundoPlano> vivo(this);
    connect(this, &TrabalhoSegundoPlano::Concluido, &laco, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &laco, &QEventLoop::quit);
    if (vivo && m_thread) laco.exec();
}

void TrabalhoSegundoPlano::terminou()
{
    if (!m_thread) return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    const Fim fim = m_estado->fim;
    m_estado.reset();
    AoConcluir aoConcluir = std::move(m_aoConcluir);
    m_aoConcluir = nullptr;
    // The display goes first, so that what the handler tells is not shown under it; the
    // handler may free the owner, and this object with it.
    QPointer<TrabalhoSegundoPlano> vivo(this);
    m_fase = Fase::AvisandoFim;
    emit Concluido(fim.cancelado);
    if (!vivo) return;
    m_fase = Fase::ExecutandoTratador;
    if (aoConcluir) aoConcluir(fim);
    if (!vivo) return;
    m_fase = Fase::Livre;
    if (!m_estado) emit Livre();
}

void TrabalhoSegundoPlano::Informar(const QString& texto, qint64 maximo, qint64 posicao)
{
    // Emitted from the owner's thread, so every handler runs there, whatever its connection.
    if (!s_estado || !s_estado->dono) return;
    TrabalhoSegundoPlano* dono = s_estado->dono;
    QMetaObject::invokeMethod(
        dono, [dono, texto, maximo, posicao] { emit dono->Progresso(texto, maximo, posicao); },
        Qt::QueuedConnection);
}

void TrabalhoSegundoPlano::Registrar(const QString& linha)
{
    if (!s_estado || !s_estado->dono) return;
    TrabalhoSegundoPlano* dono = s_estado->dono;
    QMetaObject::invokeMethod(
        dono, [dono, linha] { emit dono->Registro(linha); }, Qt::QueuedConnection);
}

bool TrabalhoSegundoPlano::CanceladoAqui()
{
    return s_estado && s_estado->cancelado;
}

void TrabalhoSegundoPlano::PararSeCancelado()
{
    if (CanceladoAqui()) throw ErroCancelado();
}

int TrabalhoSegundoPlano::ProgressoCurl(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return CanceladoAqui() ? 1 : 0;
}

} // namespace platform
