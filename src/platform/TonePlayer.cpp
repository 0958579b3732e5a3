/*
 * Returns the installed player when one is set, else a function-local AlsaTonePlayer created on
 * first use; setCurrent stores the pointer without taking ownership.
 */
#include "TonePlayer.h"

#include "AlsaTonePlayer.h"

namespace platform {

namespace {
TonePlayer*& installed()
{
    static TonePlayer* player = nullptr;
    return player;
}
} // namespace

TonePlayer& TonePlayer::current()
{
    if (TonePlayer* player = installed())
        return *player;
    static AlsaTonePlayer alsa;
    return alsa;
}

void TonePlayer::setCurrent(TonePlayer* player)
{
    installed() = player;
}

} // namespace platform
