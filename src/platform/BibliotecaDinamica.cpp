/*
 * Opens a shared library with dlopen and looks up symbols with dlsym, keeping the first failure as
 * text.
 */
#include "BibliotecaDinamica.h"

#include <QtGlobal>
#include <dlfcn.h>

namespace platform {

BibliotecaDinamica::BibliotecaDinamica(const char* nome)
{
    // RTLD_NOW makes unresolved dependencies fail here rather than at a later call.
    m_handle = dlopen(nome, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_erro = QString::fromLocal8Bit(dlerror());
        qWarning("%s", qPrintable(m_erro));
    }
}

void* BibliotecaDinamica::endereco(const char* simbolo)
{
    if (!m_handle)
        return nullptr;
    void* p = dlsym(m_handle, simbolo);
    if (!p && m_erro.isEmpty()) {
        m_erro = QString::fromLocal8Bit(dlerror());
        qWarning("%s", qPrintable(m_erro));
    }
    return p;
}

} // namespace platform
