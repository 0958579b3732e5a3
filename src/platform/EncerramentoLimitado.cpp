#include "EncerramentoLimitado.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform {

void EncerramentoLimitado::Armar(int codigoSaida, std::chrono::milliseconds limite)
{
    static std::atomic<bool> armado{false};
    if (armado.exchange(true))
        return;
    // A thread of its own that only sleeps: the process normally ends long before it wakes.
    // _Exit runs no destructor and no handler, which are what may be stuck.
    std::thread([codigoSaida, limite] {
        std::this_thread::sleep_for(limite);
        std::fputs("Gavinet: o encerramento passou do limite (conexão sem resposta); o processo termina agora.\n",
                   stderr);
        std::fflush(nullptr);
        std::_Exit(codigoSaida);
    }).detach();
}

} // namespace platform
