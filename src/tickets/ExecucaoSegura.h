#pragma once

#include <functional>

// Runs a window's action and shows what it throws in the error box ("Erro"), as the
// application's error handler would, so a failed request never escapes an event handler.
class ExecucaoSegura
{
public:
    // True when the action ended without an exception.
    static bool Executar(const std::function<void()>& acao);
};
