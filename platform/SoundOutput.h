// Where decoded sound goes to be heard. The program plays through ALSA's
// default device; tests put in an output that counts instead.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct Sound {
    std::vector<int16_t> samples;  // interleaved frames
    int channels = 1;
    int sampleRate = 44100;
};

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays the sound and returns when it has ended. A machine without a
    // sound device plays nothing and does not fail.
    virtual void Play(const Sound& sound) = 0;
};

SoundOutput& CurrentSoundOutput();
void SetSoundOutput(SoundOutput* output);  // nullptr: back to ALSA

// Plays through ALSA's "default" device, opened anew for every sound.
class AlsaSoundOutput : public SoundOutput {
public:
    void Play(const Sound& sound) override;
};

}  // namespace platform
