// Where decoded sound goes to be heard. The program plays through ALSA's
// default device; tests put in an output that counts instead.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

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

// Plays through ALSA's "default" device. Each play returns once the device
// reports its last frame played, not after a drain: a sound server confirms
// a drained stream only a good while after the sound has ended.
//
// A sound server's device (an external ALSA plugin) is kept open for the
// next sound of the same format: each opening is a new stream that the
// server must first connect to its output, which costs more than the click
// itself. Any other device is closed after each sound, so that the game
// does not hold a sound card that other programs want.
//
// A device that is missing, busy or refuses the sound plays nothing and
// says so on stderr in one line; the same failure again stays quiet, a
// different one gets its own line.
class AlsaSoundOutput : public SoundOutput {
public:
    AlsaSoundOutput() = default;
    ~AlsaSoundOutput() override;
    AlsaSoundOutput(const AlsaSoundOutput&) = delete;
    AlsaSoundOutput& operator=(const AlsaSoundOutput&) = delete;

    void Play(const Sound& sound) override;

private:
    bool openFor(const Sound& sound);
    void close();
    void report(const std::string& what, int err);

    snd_pcm_t* pcm_ = nullptr;
    bool keepOpen_ = false;
    int channels_ = 0;
    int rate_ = 0;
    std::set<std::string> told_;  // failures already written to stderr
};

}  // namespace platform
