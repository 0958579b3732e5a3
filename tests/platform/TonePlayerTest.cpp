#include "platform/TonePlayer.h"
#include "platform/AlsaTonePlayer.h"
#include "platform/RecordingTonePlayer.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using platform::AlsaTonePlayer;
using platform::RecordingTonePlayer;
using platform::TonePlayer;

namespace {

TEST(TonePlayerTest, CurrentPlayerCanBeReplacedAndRestored)
{
    TonePlayer& standard = TonePlayer::current();
    EXPECT_NE(dynamic_cast<AlsaTonePlayer*>(&standard), nullptr);

    RecordingTonePlayer recorder;
    TonePlayer::setCurrent(&recorder);
    EXPECT_EQ(&TonePlayer::current(), &recorder);

    QElapsedTimer clock;
    clock.start();
    TonePlayer::current().beep(2000, 3000);
    TonePlayer::current().beep(500, 200);
    TonePlayer::current().beep(2000, 3000);
    EXPECT_LT(clock.elapsed(), 500) << "the recorder must not wait out the tones";
    using Tone = RecordingTonePlayer::Tone;
    EXPECT_EQ(recorder.tones(), (QList<Tone>{{2000, 3000}, {500, 200}, {2000, 3000}}));

    TonePlayer::setCurrent(nullptr);
    EXPECT_EQ(&TonePlayer::current(), &standard);
}

// This machine has no sound card: the tone cannot be played and must not hold the caller.
// On a machine with sound the same calls play and return right after the tone.
TEST(TonePlayerTest, AlsaPlayerWithoutDeviceOrWithInvalidInputReturnsPromptly)
{
    struct Case
    {
        int frequencyHz;
        int durationMs;
    };
    const Case cases[] = {{750, 50}, {0, 50}, {-440, 50}, {750, 0}, {750, -100}, {30000, 50}};
    AlsaTonePlayer player;
    for (const Case& c : cases) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_NO_THROW(player.beep(c.frequencyHz, c.durationMs))
            << c.frequencyHz << " Hz " << c.durationMs << " ms";
        EXPECT_LT(clock.elapsed(), 1000) << c.frequencyHz << " Hz " << c.durationMs << " ms";
    }
}

} // namespace
