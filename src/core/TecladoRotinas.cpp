/*
 * Filters keys typed into numeric edits and asks the platform keyboard state whether a key is held
 * down.
 */
#include "TecladoRotinas.h"

#include "platform/KeyboardState.h"

QChar TecladoRotinas::FiltrarTeclaNumerica(QChar tecla, bool aceitaVirgula)
{
    // A period is always rejected, so decimals are typed with a comma.
    const bool aceita = (tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9')) || tecla == kBackspace ||
                        (aceitaVirgula && tecla == QLatin1Char(','));
    return aceita ? tecla : kNenhumaTecla;
}

bool TecladoRotinas::TeclaPressionada(int codigo)
{
    return platform::KeyboardState::isKeyDown(codigo);
}
