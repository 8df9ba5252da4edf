// Fuzz target for the sound loader: any bytes either decode into a sound
// the output can take or fail with an error that carries a text.
#include "platform/core/Error.h"
#include "platform/sound/MediaPlayer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using platform::MediaPlayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const platform::Sound sound = MediaPlayer::Decode(data, size);
        if (sound.channels < 1 || sound.channels > MediaPlayer::MaxChannels || sound.sampleRate <= 0 ||
            sound.samples.size() % static_cast<size_t>(sound.channels) != 0 ||
            sound.samples.size() / static_cast<size_t>(sound.channels) > MediaPlayer::MaxFrames)
            std::abort();
        long long sum = 0;
        for (int16_t s : sound.samples)
            sum += s;
        volatile long long sink = sum;
        (void)sink;
    } catch (const platform::Error& e) {
        if (std::string(e.what()).empty())
            std::abort();
    }
    return 0;
}
