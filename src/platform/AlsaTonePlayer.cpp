#include "AlsaTonePlayer.h"

#include <alsa/asoundlib.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

namespace platform {

namespace {

// ALSA reports every failed device probe on stderr; a station without sound is normal here.
void ignorarErro(const char*, int, const char*, int, const char*, ...) {}

struct PcmCloser
{
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};

} // namespace

void AlsaTonePlayer::beep(int frequencyHz, int durationMs)
{
    if (frequencyHz <= 0 || durationMs <= 0 || frequencyHz >= static_cast<int>(kSampleRate / 2))
        return;

    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(&ignorarErro); });

    // Opened non-blocking so a device held by another program fails at once instead of
    // hanging the window; the writes below block again so the call lasts as long as the tone.
    snd_pcm_t* raw = nullptr;
    if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return;
    std::unique_ptr<snd_pcm_t, PcmCloser> pcm(raw);
    if (snd_pcm_nonblock(pcm.get(), 0) < 0)
        return;
    if (snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate,
                           1, 100000)
        < 0)
        return;

    const std::int64_t total = static_cast<std::int64_t>(durationMs) * kSampleRate / 1000;
    // Short fades at both ends keep the speaker from clicking.
    const std::int64_t fade = std::min<std::int64_t>(kSampleRate / 200, total / 2);
    const double step = 2.0 * std::numbers::pi * frequencyHz / kSampleRate;
    constexpr double amplitude = 0.3 * 32767;

    std::vector<std::int16_t> chunk(2048);
    std::int64_t written = 0;
    while (written < total) {
        const auto count = static_cast<snd_pcm_uframes_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(chunk.size()), total - written));
        for (snd_pcm_uframes_t i = 0; i < count; ++i) {
            const std::int64_t n = written + static_cast<std::int64_t>(i);
            double gain = 1.0;
            if (fade > 0 && n < fade)
                gain = static_cast<double>(n) / fade;
            else if (fade > 0 && total - n <= fade)
                gain = static_cast<double>(total - n - 1) / fade;
            chunk[i] = static_cast<std::int16_t>(std::lround(amplitude * gain * std::sin(step * (n % kSampleRate))));
        }
        const snd_pcm_sframes_t done = snd_pcm_writei(pcm.get(), chunk.data(), count);
        if (done < 0) {
            // An underrun or a suspend can be recovered from; anything else ends the tone.
            if (snd_pcm_recover(pcm.get(), static_cast<int>(done), 1) < 0)
                return;
            continue;
        }
        written += done;
    }
    snd_pcm_drain(pcm.get());
}

} // namespace platform
