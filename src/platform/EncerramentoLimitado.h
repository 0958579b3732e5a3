#pragma once

#include <chrono>

namespace platform {

// The end of the program once its windows are gone. What is left (the database attachments
// let go of, the libraries' own clean-up) may still talk to a server, and over a link that
// stopped answering a detach never returns: the program would stay behind its closed windows,
// a process no one sees, deaf to a second SIGTERM. Armed at that point, this ends the process
// with the program's exit status if the rest has not ended within the limit. Nothing is lost
// by it: the codes waiting are in their file already, and a server rolls back what an
// attachment left open once its socket closes with the process.
class EncerramentoLimitado
{
public:
    static constexpr std::chrono::milliseconds kLimite{5000};

    // Once per process; a later call changes nothing.
    static void Armar(int codigoSaida, std::chrono::milliseconds limite = kLimite);
};

} // namespace platform
