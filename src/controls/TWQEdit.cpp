#include "TWQEdit.h"

#include "FonteTempoTecla.h"
#include "core/TSistema.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTimer>

TWQEdit::TWQEdit(QWidget* owner) : QLineEdit(owner) {}

void TWQEdit::setAlignment(TAlignment alinhamento)
{
    m_alignment = alinhamento;
    const Qt::Alignment horizontal = alinhamento == taRightJustify ? Qt::AlignRight
                                     : alinhamento == taCenter     ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft;
    QLineEdit::setAlignment(horizontal | Qt::AlignVCenter);
}

void TWQEdit::setPermitirSomenteNumeros(bool ativo)
{
    m_somenteNumeros = ativo;
    // The validator also stops pasted text that is not all digits, which a key filter alone misses.
    if (ativo)
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    else
        setValidator(nullptr);
}

void TWQEdit::setLeitorCodBarras(bool ativo)
{
    m_leitor = ativo;
    if (ativo && !m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kIntervaloTimerMs);
        connect(m_timer, &QTimer::timeout, this, &TWQEdit::tick);
    }
    if (!ativo && m_timer)
        m_timer->stop();
    m_ultimaTecla = -1;
    m_ultimoCarimbo = 0;
    // A reader neither pastes nor drops text.
    setAcceptDrops(!ativo);
    // The edit handles its own Enter: a child window's Enter-as-next-field leaves it alone,
    // so the edit is emptied and keeps the focus for the next scan.
    setProperty("temTratadorTecla", ativo);
}

int TWQEdit::EstadoLeitura()
{
    if (!m_leitor || m_ultimaTecla < 0)
        return 0;
    const qint64 passado = FonteTempoTecla::atual().agoraMs() - m_ultimaTecla;
    if (passado <= kIntervaloTimerMs)
        return 1;
    return passado <= kIntervaloMaximoMs ? 2 : 0;
}

void TWQEdit::tick()
{
    if (EstadoLeitura() != 0)
        return;
    m_timer->stop();
    m_ultimaTecla = -1;
    m_ultimoCarimbo = 0;
    clear();
}

bool TWQEdit::descartadaPeloLeitor(const QKeyEvent* event) const
{
    return event->key() == Qt::Key_Control || event->key() == Qt::Key_F10 ||
           event->modifiers().testFlag(Qt::ControlModifier) || event->matches(QKeySequence::Paste);
}

void TWQEdit::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    emit OnKeyDown(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    if (m_leitor) {
        if (descartadaPeloLeitor(event)) {
            event->accept();
            return;
        }
        const qint64 agora = FonteTempoTecla::atual().agoraMs();
        // What was typed before a pause is not a reading: the timer may not have run yet
        // when the main thread was busy, so the gap is checked here too. Keys that waited
        // in the queue meanwhile arrive together, so the gap between them is the one the
        // platform stamped on them when they were typed; the clock serves when it stamps none.
        const ulong carimbo = event->timestamp();
        const qint64 intervalo = carimbo != 0 && m_ultimoCarimbo != 0
                                     ? static_cast<qint64>(static_cast<quint32>(carimbo - m_ultimoCarimbo))
                                     : agora - m_ultimaTecla;
        if (m_ultimaTecla >= 0 && intervalo > kIntervaloMaximoMs)
            clear();
        m_ultimaTecla = agora;
        m_ultimoCarimbo = carimbo;
        m_timer->start();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_timer->stop();
            m_ultimaTecla = -1;
            m_ultimoCarimbo = 0;
            clear();
            event->accept();
            return;
        }
    }
    // Shortcuts (Ctrl+V, Ctrl+A...) are not typed characters; a paste is checked by the validator.
    const bool atalho = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (m_somenteNumeros && !atalho) {
        const QString texto = event->text();
        if (!texto.isEmpty() && texto.at(0).isPrint() && !texto.at(0).isDigit()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TWQEdit::mousePressEvent(QMouseEvent* event)
{
    if (m_leitor && event->button() == Qt::RightButton) {
        event->accept();
        Erro(QStringLiteral("Opção inválida!"));
        return;
    }
    // The middle button pastes the selection on some desktops.
    if (m_leitor && event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TWQEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button's press already said why there is no menu.
    if (m_leitor) {
        event->accept();
        return;
    }
    QLineEdit::contextMenuEvent(event);
}

void TWQEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_leitor) {
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void TWQEdit::dropEvent(QDropEvent* event)
{
    if (m_leitor) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}
