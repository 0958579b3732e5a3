/*
 * Returns the progress pictures from a per-object cache. Imagem checks the percentage, then
 * returns the picture stored in its slot, drawing it through Desenhar the first time that slot is
 * asked for. Each of the 101 slots is drawn at most once per object.
 */
#include "TdmProgresso.h"

#include <QPainter>
#include <QPainterPath>
#include <stdexcept>

TdmProgresso::TdmProgresso(QObject* parent) : QObject(parent), m_imagens(kQuantidade) {}

const QImage& TdmProgresso::Imagem(int percentual)
{
    if (percentual < 0 || percentual >= kQuantidade)
        throw std::out_of_range("TdmProgresso: percentual fora de 0..100");
    // A reference into the vector, so the freshly drawn picture is stored in its slot. The
    // constructor sized the vector to kQuantidade, so every index that passed the check exists.
    QImage& imagem = m_imagens[static_cast<size_t>(percentual)];
    if (imagem.isNull())
        imagem = Desenhar(percentual);
    return imagem;
}

QImage TdmProgresso::Desenhar(int percentual, int lado)
{
    QImage imagem(lado, lado, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal espessura = lado * 0.1;
    // The ring is inset by half the pen width plus one pixel so the thick stroke stays inside the
    // picture. At 300 pixels the pen is 30 wide and the ring's square starts at 16 and spans 268.
    const QRectF anel(espessura / 2 + 1, espessura / 2 + 1, lado - espessura - 2, lado - espessura - 2);

    p.setPen(QPen(QColor(225, 232, 240), espessura, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(anel);
    if (percentual > 0) {
        // From twelve o'clock, clockwise; Qt counts sixteenths of a degree, counter-clockwise.
        p.setPen(QPen(QColor(0, 101, 202), espessura, Qt::SolidLine, Qt::FlatCap));
        // For 25 percent the span is -25*360*16/100 = -1440: a quarter turn clockwise from the
        // 1440 start.
        p.drawArc(anel, 90 * 16, -percentual * 360 * 16 / 100);
    }
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(lado / 5);
    fonte.setBold(true);
    p.setFont(fonte);
    p.setPen(QColor(0, 78, 155));
    p.drawText(QRectF(0, 0, lado, lado), Qt::AlignCenter, QStringLiteral("%1%").arg(percentual));
    return imagem;
}
