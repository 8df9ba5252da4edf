// Sound output through ALSA.
#include "SoundOutput.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>

namespace platform {

namespace {

SoundOutput*& current()
{
    static SoundOutput* output = nullptr;
    return output;
}

// alsa-lib writes its own lines to stderr; we say once what matters.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void reportMissingDevice(int err)
{
    static bool told = false;
    if (!told) {
        told = true;
        std::fprintf(stderr, "korvan-memo: no sound device (%s); playing silently\n", snd_strerror(err));
    }
}

}  // namespace

SoundOutput& CurrentSoundOutput()
{
    static AlsaSoundOutput alsa;
    return current() ? *current() : alsa;
}

void SetSoundOutput(SoundOutput* output) { current() = output; }

void AlsaSoundOutput::Play(const Sound& sound)
{
    if (sound.samples.empty() || sound.channels <= 0 || sound.sampleRate <= 0)
        return;
    snd_lib_error_set_handler(quietAlsa);
    snd_pcm_t* pcm = nullptr;
    int err = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) {
        reportMissingDevice(err);
        return;
    }
    err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                             static_cast<unsigned>(sound.channels), static_cast<unsigned>(sound.sampleRate),
                             1, 100000);
    if (err < 0) {
        reportMissingDevice(err);
        snd_pcm_close(pcm);
        return;
    }
    const snd_pcm_uframes_t frames = sound.samples.size() / static_cast<size_t>(sound.channels);
    snd_pcm_uframes_t done = 0;
    while (done < frames) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, sound.samples.data() + done * sound.channels, frames - done);
        if (n < 0)
            n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
        if (n < 0)
            break;
        done += static_cast<snd_pcm_uframes_t>(n);
    }
    snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
}

}  // namespace platform
