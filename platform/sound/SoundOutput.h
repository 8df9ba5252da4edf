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
// played the last frame. Nothing queued is ever dropped.
//
// A sound server's device (an external ALSA plugin) is followed until the
// server has played the end: its delay, read while the stream runs, after
// the stream has run dry (an underrun, where the delay stands still), or,
// where the plugin's buffer never reads as empty, once the delay has stayed
// at zero for a moment. However long the server's latency (a wireless
// headset's), the play waits it out. Any other device is drained.
//
// The device is driven from a thread of its own, because a sound server
// that stalls (stopped, or without an output) makes ALSA calls block for as
// long as it stalls, the opening of a stream included. Trouble is a device
// that makes no progress: no frames taken and a delay that does not fall
// for NoProgressFor, or for FirstFramesWithin before a stream's first
// frames (a sink waking from sleep). No play holds the game longer than its
// sound and MaxHold, whatever the device reports. A sound given up is told
// on stderr, with what was seen. From then on a play holds the game no
// longer than its sound, until a sound has been played to its end again;
// while the device thread hangs, later plays are silent and return at once,
// until it has come free or, 2 s on, a fresh device thread takes over (a
// few at most).
//
// A sound server's stream is kept for the next sound, which is written
// into it while it still runs: each opening is a new connection, and a
// plugin that reconnects on a restart would cut what the server still
// plays. After IdleClose without a sound the device is closed, so that the
// server may let its sink sleep. Any other device is closed after each
// sound, so that the game does not hold a sound card other programs want.
//
// Trouble is told in one English line per kind ("korvan-memo: …; playing
// silently"); the same trouble again stays quiet until a sound has played,
// after which it is told again.
//
// alsa-lib is loaded by the device thread when it first opens the device; a
// system where it can't be loaded has no sound device, told as such.
class AlsaSoundOutput : public SoundOutput {
public:
    static constexpr std::chrono::milliseconds NoProgressFor{300};
    static constexpr std::chrono::milliseconds FirstFramesWithin{600};
    static constexpr std::chrono::milliseconds MaxHold{2500};
    static constexpr std::chrono::milliseconds IdleClose{3000};

    AlsaSoundOutput();
    ~AlsaSoundOutput() override;
    AlsaSoundOutput(const AlsaSoundOutput&) = delete;
    AlsaSoundOutput& operator=(const AlsaSoundOutput&) = delete;

    void Play(const Sound& sound) override;

    struct Shared;  // what the game's thread and the device thread share

private:
    // Tells the trouble once per kind.
    void report(const std::string& kind, const std::string& what);

    std::shared_ptr<Shared> shared_;
    std::thread device_;
    std::set<std::string> told_;  // kinds of trouble already written to stderr
    bool hung_ = false;           // the device thread is known to hang
    bool stalled_ = false;        // a sound was given up, none has played since
    std::chrono::steady_clock::time_point hungSince_;
};

}  // namespace platform
