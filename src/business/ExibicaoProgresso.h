#pragma once

#include <QString>
#include <QtGlobal>

// What the tax-table module needs of a progress display: a text, a range and a position.
// The window supplies one on its button panel; tests record the calls.
class ExibicaoProgresso
{
public:
    virtual ~ExibicaoProgresso() = default;
    virtual void setTexto(const QString& texto) = 0;
    virtual void setMaximo(qint64 maximo) = 0;
    virtual void setPosicao(qint64 posicao) = 0;
    virtual void Avancar() = 0;
    // From here on the work cannot be stopped (an import inside its transaction): the
    // display offers no "Cancelar" and the program takes no input until it ends.
    virtual void setInterrompivel(bool) {}
    // The work is over: the display goes away (it may free itself).
    virtual void Fechar() = 0;
};
