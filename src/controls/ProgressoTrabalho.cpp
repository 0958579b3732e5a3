#include "ProgressoTrabalho.h"

#include "TPanelDraw.h"
#include "TProgresso.h"
#include "TWQButton.h"
#include "db/Query.h"
#include "platform/TrabalhoSegundoPlano.h"
#include <QProgressBar>

#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <utility>

namespace {
constexpr int kEscala = 1000;

// A long text (a recipient's address) on a narrow sheet gets a smaller font rather than cut ends.
void caber(QLabel* rotulo)
{
    if (!rotulo) return;
    QFont f = rotulo->font();
    f.setPointSize(14);
    while (f.pointSize() > 8 && QFontMetrics(f).horizontalAdvance(rotulo->text()) > rotulo->width() - 8)
        f.setPointSize(f.pointSize() - 1);
    rotulo->setFont(f);
}
} // namespace

ProgressoTrabalho::ProgressoTrabalho(platform::TrabalhoSegundoPlano* trabalho, QWidget* painel)
    : QObject(trabalho), m_trabalho(trabalho), m_painel(painel)
{
    using T = platform::TrabalhoSegundoPlano;
    connect(trabalho, &T::Iniciado, this, &ProgressoTrabalho::iniciar);
    connect(trabalho, &T::Progresso, this, &ProgressoTrabalho::progresso);
    connect(trabalho, &T::Concluido, this, &ProgressoTrabalho::fechar);
    connect(trabalho, &T::Livre, this, &ProgressoTrabalho::liberarBotoes);
}

void ProgressoTrabalho::DesabilitarDurante(const QList<QWidget*>& botoes)
{
    for (QWidget* b : botoes)
        if (b) m_botoes.append(b);
}

bool ProgressoTrabalho::AdiarFechamento(QDialog* janela)
{
    if (!m_trabalho->EmAndamento()) return false;
    // A request may be on the wire: the window waits for its end, so what the server
    // answered, or that it may hold what was sent, is told before it closes.
    m_trabalho->Cancelar();
    m_fecharAoTerminar = janela;
    return true;
}

void ProgressoTrabalho::liberarBotoes()
{
    if (m_trabalho->EmAndamento()) return;
    if (QDialog* janela = std::exchange(m_fecharAoTerminar, nullptr); janela && janela->isVisible())
        QMetaObject::invokeMethod(janela, &QDialog::reject, Qt::QueuedConnection);
    // Only what the work disabled comes back: a button the window turned off stays off.
    const QList<QPointer<QWidget>> botoes = std::exchange(m_desabilitados, {});
    for (const QPointer<QWidget>& b : botoes)
        if (b) b->setEnabled(true);
}

bool ProgressoTrabalho::ExecutarSobre(QWidget* dono, const QString& nomeFaixa, const QString& texto,
                                      std::function<void()> tarefa)
{
    // The display covers the owner from a strip of its own, gone with this call (or with the
    // owner, should it be closed meanwhile).
    QPointer<QWidget> vivo(dono);
    QPointer<QFrame> faixa;
    if (dono) {
        faixa = new QFrame(dono);
        faixa->setObjectName(nomeFaixa);
        faixa->setGeometry(0, qMax(0, dono->height() - 2), dono->width(), 2);
    }
    platform::TrabalhoSegundoPlano trabalho;
    ProgressoTrabalho progresso(&trabalho, faixa.data());
    progresso.setParent(nullptr);
    if (dono) QObject::connect(dono, &QObject::destroyed, &trabalho, &platform::TrabalhoSegundoPlano::Cancelar);
    platform::TrabalhoSegundoPlano::Fim fim;
    bool terminou = false;
    QEventLoop espera;
    trabalho.Iniciar(texto, std::move(tarefa), [&](const platform::TrabalhoSegundoPlano::Fim& f) {
        fim = f;
        terminou = true;
        espera.quit();
    });
    espera.exec();
    delete faixa.data();
    if (!terminou) {
        // The wait ended without the work (the application is quitting, which ends every
        // loop): what the work writes may still be being written, so it is not read; the
        // worker is stopped and joined as `trabalho` goes.
        trabalho.Cancelar();
        return false;
    }
    if (fim.erro) std::rethrow_exception(fim.erro);
    return !fim.cancelado && (!dono || vivo);
}

bool ProgressoTrabalho::LerNoServidor(QWidget* dono, const QStringList& parametrosConexao, const QString& oQue,
                                      std::function<void(db::Connection&)> leitura)
{
    return ExecutarSobre(dono, QStringLiteral("pnProgressoLeitura"), QStringLiteral("Lendo %1...").arg(oQue), [=] {
        db::Connection conexao;
        conexao.setParams(parametrosConexao);
        platform::TrabalhoSegundoPlano::Corte corte([&conexao] { conexao.abortar(); });
        try {
            leitura(conexao);
        } catch (const db::DatabaseError& e) {
            // The client's words alone ("connection rejected by remote interface" for a server
            // that never answered) do not say what was being done.
            throw db::DatabaseError(QStringLiteral("Não foi possível ler %1 no servidor.").arg(oQue) +
                                        QLatin1Char('\r') + e.message(),
                                    e.errorCode(), e.sqlCode());
        }
    });
}

ProgressoTrabalho::~ProgressoTrabalho()
{
    // Destroyed with the work, usually as its window goes: no events may run now.
    if (m_progresso) m_progresso->Descartar();
}

TWQButton* ProgressoTrabalho::btCancelar() const
{
    return m_btCancelar;
}

void ProgressoTrabalho::iniciar(const QString& texto)
{
    for (const QPointer<QWidget>& b : m_botoes)
        if (b && b->isEnabled() && !m_desabilitados.contains(b)) {
            b->setEnabled(false);
            m_desabilitados.append(b);
        }
    if (!m_painel) return;
    fechar();
    // The window's loop is free while the work runs: the display lets no event run inside its
    // calls, so nothing (the work's end, its news) is handled in the middle of one.
    m_progresso = std::make_unique<TProgresso>(m_painel, true, false);
    m_progresso->DefinirTotal(kEscala);
    if (TPanelDraw* folha = m_progresso->Folha()) {
        m_btCancelar = new TWQButton(QStringLiteral("Cancelar"), QStringLiteral("CANCELAR"), folha);
        m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
        const int largura = 130;
        const int altura = 30;
        m_btCancelar->setGeometry(folha->width() - largura - 8, folha->height() - 24 - altura - 8, largura,
                                  altura);
        m_btCancelar->show();
        m_btCancelar->raise();
        connect(m_btCancelar, &QPushButton::clicked, this, &ProgressoTrabalho::cancelar);
    }
    m_texto = texto;
    m_progresso->DefinirTexto(texto);
    caber(m_progresso->Rotulo());
}

void ProgressoTrabalho::progresso(const QString& texto, qint64 maximo, qint64 posicao)
{
    if (!m_progresso) return;
    // Once asked to stop, the display says so rather than what the work reports.
    if (!m_trabalho->CancelamentoPedido() && !texto.isEmpty() && texto != m_texto) {
        m_texto = texto;
        m_progresso->DefinirTexto(texto);
        caber(m_progresso->Rotulo());
    }
    if (maximo > 0) {
        const qint64 escalado = qBound<qint64>(0, posicao, maximo) * kEscala / maximo;
        m_progresso->DefinirPosicao(static_cast<int>(escalado) - 1);
    }
}

void ProgressoTrabalho::cancelar()
{
    m_trabalho->Cancelar();
    if (m_btCancelar) {
        m_btCancelar->setEnabled(false);
        m_btCancelar->setText(QStringLiteral("Cancelando..."));
    }
    if (m_progresso) {
        m_texto = QStringLiteral("Cancelando...");
        m_progresso->DefinirTexto(m_texto);
    }
}

void ProgressoTrabalho::fechar()
{
    if (!m_progresso) return;
    // The button lives on the sheet, which Fechar frees.
    std::unique_ptr<TProgresso> p = std::move(m_progresso);
    p->Fechar();
}
