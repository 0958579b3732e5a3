/*
 * isKeyDown forwards to the provider held in a function-local std::function and answers false
 * while it is empty; setProvider replaces it by moving.
 */
#include "KeyboardState.h"

#include <utility>

namespace platform {

namespace {
KeyboardState::Provider& installed()
{
    static KeyboardState::Provider provider;
    return provider;
}
} // namespace

bool KeyboardState::isKeyDown(int virtualKey)
{
    const Provider& provider = installed();
    return provider ? provider(virtualKey) : false;
}

void KeyboardState::setProvider(Provider provider)
{
    installed() = std::move(provider);
}

} // namespace platform
