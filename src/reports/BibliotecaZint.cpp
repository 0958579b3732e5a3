/*
 * Opens the zint library once, on first use, and resolves the four functions that bar-code drawing
 * needs into the singleton's pointers.
 */
#include "BibliotecaZint.h"

BibliotecaZint::BibliotecaZint() : m_biblioteca("libzint.so.2.11")
{
    m_biblioteca.resolver("ZBarcode_Create", create);
    m_biblioteca.resolver("ZBarcode_Delete", destroy);
    m_biblioteca.resolver("ZBarcode_Encode", encode);
    m_biblioteca.resolver("ZBarcode_Buffer_Vector", bufferVector);
}

const BibliotecaZint& BibliotecaZint::instancia()
{
    static const BibliotecaZint zint;
    return zint;
}
