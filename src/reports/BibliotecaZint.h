#pragma once

#include "platform/BibliotecaDinamica.h"

#include <zint.h>

// zint, opened the first time a report draws a bar code: linked into the program, it would
// be loaded and relocated at every start, and most stations never print one.
class BibliotecaZint
{
public:
    static const BibliotecaZint& instancia();
    bool carregada() const { return m_biblioteca.usavel(); }
    QString erro() const { return m_biblioteca.erro(); }

    decltype(&::ZBarcode_Create) create = nullptr;
    decltype(&::ZBarcode_Delete) destroy = nullptr;
    decltype(&::ZBarcode_Encode) encode = nullptr;
    decltype(&::ZBarcode_Buffer_Vector) bufferVector = nullptr;

private:
    BibliotecaZint();
    platform::BibliotecaDinamica m_biblioteca;
};
