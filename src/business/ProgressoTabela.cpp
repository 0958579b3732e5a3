/*
 * Adapts ExibicaoProgresso to a TProgresso control on a window's button panel, and owns that
 * control until Fechar. It scales 64-bit totals into int the same way as the plain bar. It adds a
 * Cancelar button to the control's sheet when a cancel action is given. When the work becomes
 * unstoppable, it blocks user input, hides that button and shows a notice in its place.
 */
#include "ProgressoTabela.h"

#include "controls/TPanelDraw.h"
#include "controls/TProgresso.h"
#include "controls/TWQButton.h"
#include "db/Query.h"
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <limits>

ProgressoTabela::ProgressoTabela(QWidget* painel, std::function<void()> aoCancelar)
    : QObject(painel), m_aoCancelar(std::move(aoCancelar))
{
    setObjectName(QStringLiteral("Progresso"));
    m_progresso = std::make_unique<TProgresso>(painel, true);
    // The button needs both a sheet to sit on and a handler; without either, the display offers no
    // cancel.
    if (TPanelDraw* folha = m_progresso->Folha(); folha && m_aoCancelar) {
        m_btCancelar = new TWQButton(QStringLiteral("Cancelar"), QStringLiteral("CANCELAR"), folha);
        m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
        m_btCancelar->setGeometry(folha->width() - 138, folha->height() - 24 - 38, 130, 30);
        m_btCancelar->show();
        m_btCancelar->raise();
        connect(m_btCancelar, &QPushButton::clicked, this, [this] {
            // The button is disabled at once, so a second click cannot call the handler again.
            m_btCancelar->setEnabled(false);
            m_btCancelar->setText(QStringLiteral("Cancelando..."));
            if (m_aoCancelar) m_aoCancelar();
        });
    }
}

ProgressoTabela::~ProgressoTabela()
{
    // Freed with its window: no events may run now.
    if (m_progresso) m_progresso->Descartar();
}

int ProgressoTabela::escalar(qint64 valor) const
{
    return static_cast<int>(std::min<qint64>(valor / m_divisor, std::numeric_limits<int>::max()));
}

void ProgressoTabela::setTexto(const QString& texto)
{
    m_texto = texto;
    if (m_progresso) m_progresso->DefinirTexto(texto);
}

void ProgressoTabela::setMaximo(qint64 maximo)
{
    m_maximo = std::max<qint64>(0, maximo);
    m_divisor = 1;
    while (m_maximo / m_divisor > std::numeric_limits<int>::max())
        m_divisor *= 1024;
    // setPosicao reads m_maximo, so positions sent before a total is set are dropped.
    if (m_progresso) m_progresso->DefinirTotal(escalar(m_maximo));
}

void ProgressoTabela::setPosicao(qint64 posicao)
{
    // An unknown total (0) shows no percentage yet.
    if (!m_progresso || m_maximo <= 0) return;
    m_progresso->DefinirPosicao(escalar(std::clamp<qint64>(posicao, 0, m_maximo)) - 1);
}

void ProgressoTabela::Avancar()
{
    if (m_progresso) m_progresso->Avancar();
}

void ProgressoTabela::setInterrompivel(bool interrompivel)
{
    if (!m_progresso) return;
    m_progresso->DefinirSemEntradaDoUsuario(!interrompivel);
    if (m_btCancelar) m_btCancelar->setVisible(interrompivel);
    TPanelDraw* folha = m_progresso->Folha();
    // Becoming interruptible again, or having no sheet, only hides any notice. The label is
    // created once and then reused.
    if (interrompivel || !folha) {
        if (m_lbAviso) m_lbAviso->hide();
        return;
    }
    if (!m_lbAviso) {
        m_lbAviso = new QLabel(folha);
        m_lbAviso->setObjectName(QStringLiteral("lbAviso"));
        m_lbAviso->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_lbAviso->setWordWrap(true);
        m_lbAviso->setGeometry(8, folha->height() - 24 - 46, folha->width() - 16, 40);
    }
    m_lbAviso->setText(QStringLiteral("A importação não pode ser interrompida; as janelas do programa "
                                      "aguardam o seu fim."));
    m_lbAviso->show();
    m_lbAviso->raise();
}

void ProgressoTabela::Fechar()
{
    // The imports that follow a download cannot be stopped half-way: the button goes first.
    if (m_progresso) {
        // m_progresso is moved out first, so it is already null while TProgresso closes. Calls
        // arriving meanwhile, and the destructor, then leave the control alone.
        std::unique_ptr<TProgresso> p = std::move(m_progresso);
        p->Fechar();
    }
    deleteLater();
}

TWQButton* ProgressoTabela::btCancelar() const
{
    return m_btCancelar;
}

int ProgressoTabela::Percentual() const
{
    // Returns 0 once the display is closed.
    return m_progresso ? m_progresso->UltimoIndice() : 0;
}
