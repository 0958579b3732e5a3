#pragma once

#include <QChar>

// Keyboard helpers for edits that take numbers.
class TecladoRotinas
{
public:
    static constexpr QChar kBackspace = QChar(8);
    static constexpr QChar kNenhumaTecla = QChar(0);

    // The key itself when it is a digit or backspace (or "," when `aceitaVirgula`);
    // otherwise kNenhumaTecla, so the edit ignores the key.
    static QChar FiltrarTeclaNumerica(QChar tecla, bool aceitaVirgula);
    // True while the key with that Windows virtual-key code is held down.
    static bool TeclaPressionada(int codigo);
};
