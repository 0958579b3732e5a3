/*
 * Each beep only appends its tone, without sounding or waiting.
 */
#include "RecordingTonePlayer.h"

namespace platform {

void RecordingTonePlayer::beep(int frequencyHz, int durationMs)
{
    m_tones.append({frequencyHz, durationMs});
}

} // namespace platform
