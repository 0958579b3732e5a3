/*
 * Loads libasound.so.2 on the first call to any snd_* function defined here and forwards each call
 * through the pointers resolved into one shared instance. Only the error handler and snd_pcm_open
 * check that the library loaded; in the tone player the other functions are reached only with a
 * device that snd_pcm_open gave, so the library is loaded by then.
 */
#include "BibliotecaAlsa.h"

#include <cerrno>

namespace platform {

// The soname with its ABI version, matching the headers compiled against.
BibliotecaAlsa::BibliotecaAlsa() : m_biblioteca("libasound.so.2")
{
    m_biblioteca.resolver("snd_lib_error_set_handler", lib_error_set_handler);
    m_biblioteca.resolver("snd_pcm_open", pcm_open);
    m_biblioteca.resolver("snd_pcm_nonblock", pcm_nonblock);
    m_biblioteca.resolver("snd_pcm_set_params", pcm_set_params);
    m_biblioteca.resolver("snd_pcm_writei", pcm_writei);
    m_biblioteca.resolver("snd_pcm_recover", pcm_recover);
    m_biblioteca.resolver("snd_pcm_drain", pcm_drain);
    m_biblioteca.resolver("snd_pcm_close", pcm_close);
}

const BibliotecaAlsa& BibliotecaAlsa::instancia()
{
    // A function-local static: built once, on first use, and the language makes that first
    // construction thread-safe.
    static const BibliotecaAlsa alsa;
    return alsa;
}

} // namespace platform

using platform::BibliotecaAlsa;

// The functions the tone player calls. Without the library no device opens: snd_pcm_open
// fails, and the tone is skipped as on a machine without sound.
extern "C" {

int snd_lib_error_set_handler(snd_lib_error_handler_t tratador)
{
    const BibliotecaAlsa& a = BibliotecaAlsa::instancia();
    // A negative errno, as ALSA's own failures are, so the caller's < 0 checks treat a missing
    // library like a failed call.
    return a.carregada() ? a.lib_error_set_handler(tratador) : -ENOENT;
}

int snd_pcm_open(snd_pcm_t** pcm, const char* nome, snd_pcm_stream_t fluxo, int modo)
{
    const BibliotecaAlsa& a = BibliotecaAlsa::instancia();
    return a.carregada() ? a.pcm_open(pcm, nome, fluxo, modo) : -ENOENT;
}

int snd_pcm_nonblock(snd_pcm_t* pcm, int naoBloquear)
{
    return BibliotecaAlsa::instancia().pcm_nonblock(pcm, naoBloquear);
}

int snd_pcm_set_params(snd_pcm_t* pcm, snd_pcm_format_t formato, snd_pcm_access_t acesso, unsigned int canais,
                       unsigned int taxa, int reamostrar, unsigned int latencia)
{
    return BibliotecaAlsa::instancia().pcm_set_params(pcm, formato, acesso, canais, taxa, reamostrar, latencia);
}

snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t* pcm, const void* dados, snd_pcm_uframes_t quadros)
{
    return BibliotecaAlsa::instancia().pcm_writei(pcm, dados, quadros);
}

int snd_pcm_recover(snd_pcm_t* pcm, int erro, int silencioso)
{
    return BibliotecaAlsa::instancia().pcm_recover(pcm, erro, silencioso);
}

int snd_pcm_drain(snd_pcm_t* pcm)
{
    return BibliotecaAlsa::instancia().pcm_drain(pcm);
}

int snd_pcm_close(snd_pcm_t* pcm)
{
    return BibliotecaAlsa::instancia().pcm_close(pcm);
}

} // extern "C"
