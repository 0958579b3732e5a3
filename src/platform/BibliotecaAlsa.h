#pragma once

#include "BibliotecaDinamica.h"

#include <alsa/asoundlib.h>

namespace platform {

// ALSA's library, opened the first time a tone is played: stations with the sound alert
// off never load it. The tone player calls the usual snd_* functions, defined here and
// forwarded.
class BibliotecaAlsa
{
public:
    static const BibliotecaAlsa& instancia();
    bool carregada() const { return m_biblioteca.usavel(); }

    decltype(&::snd_lib_error_set_handler) lib_error_set_handler = nullptr;
    decltype(&::snd_pcm_open) pcm_open = nullptr;
    decltype(&::snd_pcm_nonblock) pcm_nonblock = nullptr;
    decltype(&::snd_pcm_set_params) pcm_set_params = nullptr;
    decltype(&::snd_pcm_writei) pcm_writei = nullptr;
    decltype(&::snd_pcm_recover) pcm_recover = nullptr;
    decltype(&::snd_pcm_drain) pcm_drain = nullptr;
    decltype(&::snd_pcm_close) pcm_close = nullptr;

private:
    BibliotecaAlsa();
    BibliotecaDinamica m_biblioteca;
};

} // namespace platform
