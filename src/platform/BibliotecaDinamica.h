#pragma once

#include <QString>

namespace platform {

// A shared library opened by name at run time, for libraries that only some windows need:
// linked into the program they would be loaded, relocated and initialised at every start.
// It is never closed, since what it handed out may be in use until the program ends.
class BibliotecaDinamica
{
public:
    explicit BibliotecaDinamica(const char* nome);

    // Opened, with every symbol asked for found.
    bool usavel() const { return m_handle != nullptr && m_erro.isEmpty(); }
    // The first failure, in the dynamic loader's words.
    QString erro() const { return m_erro; }

    // Sets destino to the symbol's address; a missing one makes the library unusable.
    template <typename F> void resolver(const char* simbolo, F& destino)
    {
        destino = reinterpret_cast<F>(endereco(simbolo));
    }

private:
    void* endereco(const char* simbolo);

    void* m_handle = nullptr;
    QString m_erro;
};

} // namespace platform
