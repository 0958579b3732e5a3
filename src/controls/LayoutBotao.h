#pragma once

#include <QPoint>
#include <QSize>

// Where a button puts its glyph and its caption, by the same rules as the suite's original
// bit buttons, so that screens keep their look: glyph on one side, caption beside it,
// Margin from the edge (-1 centres) and Spacing between them (-1 spreads them evenly).
class LayoutBotao
{
public:
    enum Posicao
    {
        blGlyphLeft,
        blGlyphRight,
        blGlyphTop,
        blGlyphBottom
    };

    struct Resultado
    {
        QPoint glifo;
        QPoint texto;
    };

    // Positions relative to the top left corner of the area.
    static Resultado Calcular(QSize area, QSize glifo, QSize texto, Posicao posicao, int margem, int espaco);
};
