#include "TWQBackgroundPanel.h"

#include "OperacoesPixel.h"

#include <QEvent>
#include <QPainter>

TWQBackgroundPanel::TWQBackgroundPanel(QWidget* owner) : QFrame(owner), m_dono(owner)
{
    hide();
    setFrameShape(QFrame::NoFrame);
}

void TWQBackgroundPanel::Capturar(int brilho, int contraste)
{
    if (!m_dono) return;
    // Only the client area: the picture is drawn at the panel's origin, so a frame in it would
    // shift everything by the title bar.
    hide();
    m_imagem = m_dono->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (brilho != 0) OperacoesPixel::Clarear(m_imagem, brilho);
    if (contraste != 0) OperacoesPixel::Contrastar(m_imagem, contraste);

    setGeometry(m_dono->rect());
    m_dono->removeEventFilter(this);
    m_dono->installEventFilter(this);
    show();
    raise();
    update();
}

bool TWQBackgroundPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Anchored to all four sides of the owner.
    if (watched == m_dono && event->type() == QEvent::Resize) setGeometry(m_dono->rect());
    return QFrame::eventFilter(watched, event);
}

void TWQBackgroundPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_imagem.isNull()) return;
    QPainter p(this);
    p.drawImage(QPoint(0, 0), m_imagem);
}
