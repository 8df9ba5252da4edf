// Where decoded sound goes to be heard. The program plays through ALSA's
// default device; tests put in an output that counts instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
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

// Plays through ALSA's default device and returns once the device has
// played the last frame: a sound server's stream is followed by the
// server's own delay until it has played the last frame, any other device
// is drained. Nothing queued is ever dropped.
//
// A play never holds the game longer than the sound plus MaxOverrun,
// whatever the device does: the device is driven from a thread of its own,
// because a sound server that stalls (stopped, or without an output) makes
// ALSA calls block for as long as it stalls, the opening of a stream
// included. Past the bound the play ends and the device thread goes on with
// the sound. A server that is only slow to confirm the end comes free during
// the next sound's time, which then plays. Trouble is a device thread still
// busy after that, or a next sound that runs past its bound as well: the
// player is told, and while the thread hangs later plays are silent and
// return at once, until it has come free or, 2 s on, a fresh device thread
// takes over (a few at most).
//
// A sound server's device (an external ALSA plugin) is kept open for the
// next sound of the same format: each opening is a new connection to the
// server. Any other device is closed after each sound, so that the game
// does not hold a sound card that other programs want.
//
// Trouble is told on stderr in one English line per kind, naming the cause
// ("korvan-memo: …; playing silently"); the same trouble again stays quiet
// until a sound has played, after which it is told again.
//
// alsa-lib is loaded by the device thread when it first opens the device; a
// system where it can't be loaded has no sound device, told as such.
class AlsaSoundOutput : public SoundOutput {
public:
    static constexpr std::chrono::milliseconds MaxOverrun{150};

    AlsaSoundOutput();
    ~AlsaSoundOutput() override;
    AlsaSoundOutput(const AlsaSoundOutput&) = delete;
    AlsaSoundOutput& operator=(const AlsaSoundOutput&) = delete;

    void Play(const Sound& sound) override;

    struct Shared;  // what the game's thread and the device thread share

private:
    void report(const std::string& line);

    std::shared_ptr<Shared> shared_;
    std::thread device_;
    std::set<std::string> told_;  // trouble already written to stderr
    bool hung_ = false;           // the device thread is known to hang
    bool overran_ = false;        // the play before ran past its bound
    std::chrono::steady_clock::time_point hungSince_;
};

}  // namespace platform
