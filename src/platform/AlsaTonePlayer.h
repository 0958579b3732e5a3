#pragma once

#include "TonePlayer.h"

namespace platform {

// A sine tone through ALSA's "default" device (S16_LE, mono, 44100 Hz), which the desktop's
// sound server usually takes. The call blocks until the device has played the tone.
// Without a usable device (no sound card, device busy or refused) it returns at once
// instead of waiting out the duration: a scanning station without speakers keeps its pace.
class AlsaTonePlayer : public TonePlayer
{
public:
    static constexpr unsigned kSampleRate = 44100;

    // Frequencies of zero or less, or at or above half the sample rate, play nothing.
    void beep(int frequencyHz, int durationMs) override;
};

} // namespace platform
