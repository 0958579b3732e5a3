#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window opens: centred on the window it belongs to (or on the screen), and always
// wholly on the screen, title bar included, also where no window manager places it.
class PosicaoJanela
{
public:
    // The top-left corner of a window of the given size, centred on `centro` and kept inside
    // `tela` (a window larger than the screen keeps its top-left corner on it).
    static QPoint Centrada(const QSize& tamanho, const QRect& centro, const QRect& tela);
    // Moves the window so; `dono` may be null (the screen's centre).
    static void CentrarNoDono(QWidget* janela, const QWidget* dono);
};
