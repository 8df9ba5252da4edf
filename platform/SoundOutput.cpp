// Sound output through ALSA.
#include "SoundOutput.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

SoundOutput*& current()
{
    static SoundOutput* output = nullptr;
    return output;
}

// alsa-lib writes its own lines to stderr; we say once what matters.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

std::string describe(const Sound& sound)
{
    const char* channels = sound.channels == 1 ? "mono" : sound.channels == 2 ? "stereo" : nullptr;
    return "16-bit " + (channels ? std::string(channels) : std::to_string(sound.channels) + " channels") + " at "
           + std::to_string(sound.sampleRate) + " Hz";
}

// The latency asked of the device. The period sets how often a sound server
// takes the next frames, and so its share of the wait at the end of a
// sound. Shorter periods than this made PipeWire on a busy machine skip
// parts of the click (at 5 and 10 ms); this one never did. The buffer holds
// a whole click, so that a busy machine can't starve it half-way.
constexpr unsigned PeriodMicroseconds = 25000;
constexpr unsigned BufferMicroseconds = 200000;

// Asks the device for the sound's format, the period and buffer above, and
// lets it start as soon as the first frames arrive.
int setFormat(snd_pcm_t* pcm, const Sound& sound)
{
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    int err = snd_pcm_hw_params_any(pcm, hw);
    if (err >= 0)
        err = snd_pcm_hw_params_set_rate_resample(pcm, hw, 1);
    if (err >= 0)
        err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (err >= 0)
        err = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16);
    if (err >= 0)
        err = snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(sound.channels));
    if (err >= 0)
        err = snd_pcm_hw_params_set_rate(pcm, hw, static_cast<unsigned>(sound.sampleRate), 0);
    if (err < 0)
        return err;
    // Latency is only asked for: a device that can't meet it plays anyway
    // with what it can do.
    unsigned buffer = BufferMicroseconds;
    unsigned period = PeriodMicroseconds;
    snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer, nullptr);
    snd_pcm_hw_params_set_period_time_near(pcm, hw, &period, nullptr);
    err = snd_pcm_hw_params(pcm, hw);
    if (err < 0)
        return err;

    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    err = snd_pcm_sw_params_current(pcm, sw);
    if (err >= 0)
        err = snd_pcm_sw_params_set_start_threshold(pcm, sw, 1);
    if (err >= 0)
        err = snd_pcm_sw_params(pcm, sw);
    return err;
}

// Returns once the device has played every frame written, but not before
// the sound's own length has passed since `started` (a device such as ALSA's
// null device takes everything at once), and never after `latest` (a device
// that stops moving must not hold the game).
void waitForEnd(snd_pcm_t* pcm, int rate, Clock::time_point earliest, Clock::time_point latest)
{
    using std::chrono::microseconds;
    while (Clock::now() < latest && snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING) {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0)
            break;
        const microseconds left(static_cast<long long>(delay) * 1'000'000 / rate);
        std::this_thread::sleep_for(std::clamp(left, microseconds(500), microseconds(10'000)));
    }
    std::this_thread::sleep_until(std::min(earliest, latest));
}

}  // namespace

SoundOutput& CurrentSoundOutput()
{
    static AlsaSoundOutput alsa;
    return current() ? *current() : alsa;
}

void SetSoundOutput(SoundOutput* output) { current() = output; }

AlsaSoundOutput::~AlsaSoundOutput() { close(); }

void AlsaSoundOutput::report(const std::string& what, int err)
{
    const std::string line = "korvan-memo: " + what + " (" + snd_strerror(err) + "); playing silently";
    if (told_.insert(line).second)
        std::fprintf(stderr, "%s\n", line.c_str());
}

void AlsaSoundOutput::close()
{
    if (pcm_)
        snd_pcm_close(pcm_);
    pcm_ = nullptr;
    keepOpen_ = false;
    channels_ = rate_ = 0;
}

bool AlsaSoundOutput::openFor(const Sound& sound)
{
    if (pcm_ && channels_ == sound.channels && rate_ == sound.sampleRate)
        return true;
    close();
    snd_lib_error_set_handler(quietAlsa);
    // Opened without blocking: a device held by another program answers
    // "busy" at once instead of holding the game until it is free. Writes
    // then block, so that a play lasts as long as the sound.
    snd_pcm_t* pcm = nullptr;
    int err = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
        report(err == -EBUSY ? "sound device busy" : "no sound device", err);
        return false;
    }
    err = snd_pcm_nonblock(pcm, 0);
    if (err < 0) {
        report("the sound device can't switch to blocking writes", err);
        snd_pcm_close(pcm);
        return false;
    }
    err = setFormat(pcm, sound);
    if (err < 0) {
        report("the sound device refuses " + describe(sound), err);
        snd_pcm_close(pcm);
        return false;
    }
    pcm_ = pcm;
    keepOpen_ = snd_pcm_type(pcm) == SND_PCM_TYPE_IOPLUG;
    channels_ = sound.channels;
    rate_ = sound.sampleRate;
    return true;
}

void AlsaSoundOutput::Play(const Sound& sound)
{
    if (sound.samples.empty() || sound.channels <= 0 || sound.sampleRate <= 0)
        return;
    if (!openFor(sound))
        return;
    if (snd_pcm_state(pcm_) != SND_PCM_STATE_PREPARED) {
        const int err = snd_pcm_prepare(pcm_);
        if (err < 0) {
            report("the sound device stopped", err);
            close();
            return;
        }
    }
    const snd_pcm_uframes_t frames = sound.samples.size() / static_cast<size_t>(sound.channels);
    const auto length = std::chrono::microseconds(static_cast<long long>(frames) * 1'000'000 / sound.sampleRate);
    const auto started = Clock::now();
    snd_pcm_uframes_t done = 0;
    while (done < frames) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, sound.samples.data() + done * sound.channels, frames - done);
        if (n < 0)
            n = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
        if (n < 0) {
            report("the sound device stopped", static_cast<int>(n));
            close();
            return;
        }
        done += static_cast<snd_pcm_uframes_t>(n);
    }
    waitForEnd(pcm_, sound.sampleRate, started + length, Clock::now() + length + std::chrono::seconds(1));
    // Every frame has been played: stopping now cuts nothing off.
    snd_pcm_drop(pcm_);
    if (!keepOpen_)
        close();
}

}  // namespace platform
