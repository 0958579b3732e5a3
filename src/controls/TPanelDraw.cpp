/*
 * A frameless sheet that paints white and then the last image given to MostrarImagem, scaled into
 * its rectangle; each call is counted and schedules one repaint.
 */
#include "TPanelDraw.h"

#include <QPainter>

TPanelDraw::TPanelDraw(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void TPanelDraw::MostrarImagem(const QImage& imagem)
{
    m_imagem = imagem;
    ++m_exibicoes;
    update();
}

void TPanelDraw::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Nothing is drawn over the white until both an image and a valid rectangle are set.
    if (!m_imagem.isNull() && m_retangulo.isValid()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(m_retangulo, m_imagem);
    }
}
