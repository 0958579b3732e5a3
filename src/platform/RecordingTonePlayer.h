#pragma once

#include "TonePlayer.h"

#include <QList>

namespace platform {

// Remembers every tone asked for, in order, and returns at once: lets tests check a
// window's melody without a sound card and without waiting for it.
class RecordingTonePlayer : public TonePlayer
{
public:
    struct Tone
    {
        int frequencyHz = 0;
        int durationMs = 0;
        friend bool operator==(const Tone&, const Tone&) = default;
    };

    void beep(int frequencyHz, int durationMs) override;

    const QList<Tone>& tones() const { return m_tones; }
    void clear() { m_tones.clear(); }

private:
    QList<Tone> m_tones;
};

} // namespace platform
