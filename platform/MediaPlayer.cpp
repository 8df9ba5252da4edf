// Reading WAV files through libsndfile and handing them to the sound output.
#include "MediaPlayer.h"

#include "Error.h"
#include "Paths.h"

#include <sndfile.h>

#include <limits>

namespace platform {

MediaPlayer::MediaPlayer(Form&) {}

void MediaPlayer::Open()
{
    Close();
    SF_INFO info{};
    SNDFILE* file = sf_open(HostPath(FileName).c_str(), SFM_READ, &info);
    if (!file)
        throw Error(sf_strerror(nullptr));
    // A click is a short sound: anything longer than a minute is not one of
    // ours, and reading it would only hold the game up.
    const sf_count_t maxFrames = 60LL * 192000;
    if (info.channels <= 0 || info.channels > 8 || info.samplerate <= 0 || info.frames < 0 ||
        info.frames > maxFrames) {
        sf_close(file);
        throw Error("Unsupported sound format.");
    }
    Sound sound;
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    sound.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_short(file, sound.samples.data(), info.frames);
    sound.samples.resize(static_cast<size_t>(got < 0 ? 0 : got) * static_cast<size_t>(info.channels));
    const int err = sf_error(file);
    std::string text = err ? sf_strerror(file) : std::string();
    sf_close(file);
    if (err)
        throw Error(text);
    sound_ = std::move(sound);
    open_ = true;
}

void MediaPlayer::Play()
{
    if (!open_)
        return;
    CurrentSoundOutput().Play(sound_);
}

void MediaPlayer::Close()
{
    sound_ = Sound();
    open_ = false;
}

}  // namespace platform
