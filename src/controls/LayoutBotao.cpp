/*
 * Places a button's glyph and caption inside its area. Across the main axis, each item is centred
 * on its own; the main axis is horizontal for left and right, vertical for top and bottom. Along
 * it, a margin or spacing of -1 is derived from the free length before the switch sets the glyph
 * from its edge and the caption beyond it.
 */
#include "LayoutBotao.h"

LayoutBotao::Resultado LayoutBotao::Calcular(QSize area, QSize glifo, QSize texto, Posicao posicao,
                                             int margem, int espaco)
{
    const bool horizontal = posicao == blGlyphLeft || posicao == blGlyphRight;
    Resultado r;
    if (horizontal) {
        // Centred across the main axis, with an odd leftover rounding toward the far side: a
        // height of 25 and a glyph of 16 give (25-16+1)/2 = 5.
        r.glifo.setY((area.height() - glifo.height() + 1) / 2);
        r.texto.setY((area.height() - texto.height() + 1) / 2);
    } else {
        r.glifo.setX((area.width() - glifo.width() + 1) / 2);
        r.texto.setX((area.width() - texto.width() + 1) / 2);
    }
    // Without a caption or without a glyph there is nothing to keep apart.
    if (texto.width() == 0 || glifo.width() == 0) espaco = 0;

    const int extensaoArea = horizontal ? area.width() : area.height();
    const int extensaoGlifo = horizontal ? glifo.width() : glifo.height();
    const int extensaoTexto = horizontal ? texto.width() : texto.height();
    if (margem == -1) {
        if (espaco == -1) {
            // With both free, the leftover is split into three equal parts: margin, gap and what
            // stays after the caption. A width of 100, glyph 16 and caption 40 give 14, so the
            // glyph sits at 14 and the caption at 44.
            margem = (extensaoArea - (extensaoGlifo + extensaoTexto)) / 3;
            espaco = margem;
        } else {
            // With spacing fixed, the margin centres the glyph-gap-caption group, and an odd
            // leftover rounds the margin up.
            margem = (extensaoArea - (extensaoGlifo + espaco + extensaoTexto) + 1) / 2;
        }
    } else if (espaco == -1) {
        // With the margin fixed, half of what remains after margin, glyph and caption goes between
        // them.
        espaco = (extensaoArea - (margem + extensaoGlifo) - extensaoTexto) / 2;
    }

    switch (posicao) {
    case blGlyphLeft:
        r.glifo.setX(margem);
        r.texto.setX(r.glifo.x() + glifo.width() + espaco);
        break;
    case blGlyphRight:
        // Mirrored: the margin counts from the right edge, and the caption ends spacing pixels
        // left of the glyph.
        r.glifo.setX(area.width() - margem - glifo.width());
        r.texto.setX(r.glifo.x() - espaco - texto.width());
        break;
    case blGlyphTop:
        r.glifo.setY(margem);
        r.texto.setY(r.glifo.y() + glifo.height() + espaco);
        break;
    case blGlyphBottom:
        r.glifo.setY(area.height() - margem - glifo.height());
        r.texto.setY(r.glifo.y() - espaco - texto.height());
        break;
    }
    return r;
}
