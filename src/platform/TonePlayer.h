#pragma once

namespace platform {

// Plays a tone like the Windows Beep call the scanning windows were built around: the call
// returns once the tone has sounded, so a melody is just a sequence of calls.
// Windows play through current(); tests install a RecordingTonePlayer instead.
class TonePlayer
{
public:
    virtual ~TonePlayer() = default;

    // Blocks for about durationMs while the tone sounds. A frequency or duration of zero
    // or less plays nothing. Never throws: a missing sound device must not stop a posting.
    virtual void beep(int frequencyHz, int durationMs) = 0;

    // The process-wide player; the ALSA player unless one was installed.
    static TonePlayer& current();
    // Installs a player the caller keeps alive while it is current; nullptr restores the ALSA one.
    static void setCurrent(TonePlayer* player);
};

} // namespace platform
