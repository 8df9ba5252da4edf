// Desktop sound servers for the black-box tests: a private PipeWire or
// PulseAudio with a null sink, reached through ALSA's default device as
// desktop programs reach it, and a recording of what reached the sink.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// A child in a process group of its own, with the variables of `env` set
// over the test's environment: ending the group (EndGroup) ends whatever it
// started. Output goes to the log file.
pid_t SpawnGroup(const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const std::filesystem::path& log);

// 16-bit samples of the first channel of a WAV file, and its rate.
struct Samples {
    std::vector<int> values;
    int rate = 0;
    double Seconds() const { return rate > 0 ? static_cast<double>(values.size()) / rate : 0; }
};
Samples ReadWav(const std::filesystem::path& file);
// Writes a mono 16-bit WAV file.
void WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& samples, int rate);

// A stretch of a recording where a sound is: from the first to the last
// sample above an eighth of the stretch's own peak.
struct Burst {
    double start = 0;   // seconds
    double length = 0;  // seconds above an eighth of its peak
    int peak = 0;
};
// Sounds above the threshold that stand apart by at least `gap` seconds of
// near silence.
std::vector<Burst> Bursts(const Samples& s, int threshold, double gap);
std::string BurstsText(const std::vector<Burst>& bursts);

class SoundServer {
public:
    // PipeWire reached through its own ALSA plugin; PulseAudio through
    // ALSA's pulse plugin; PipeWire's Pulse server through ALSA's pulse
    // plugin; PipeWire whose default sink is a headset of HeadsetLatency
    // that tells its clients that latency, a tunnel to a PulseAudio server
    // whose null sink is what the listener hears.
    enum class Kind { PipeWire, PulseAudio, PipeWirePulse, PipeWireHeadset };
    static const char* Name(Kind kind);
    static constexpr int HeadsetLatencyMs = 250;

    // Starts the server, with a null sink "testsink" unless `sink` is false,
    // in a scratch folder of its own. Throws std::runtime_error, with the
    // server's log, when it does not come up.
    SoundServer(Kind kind, bool sink);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // The ALSA configuration that makes "default" this server.
    std::string AlsaConfig() const;
    // Records the sink's monitor from now on; returns once the recording
    // grows. PulseAudio's recorder asks for a low latency, as a desktop's
    // sound card runs: a null sink whose only other client is a recorder
    // at its default latency runs 2 s behind. PipeWire's keeps its default:
    // a 10 ms graph on a busy machine drops parts of the sound.
    void StartRecording();
    // Stops the recorder, so that the file is complete, and reads it.
    Samples StopRecording();
    // What has been recorded so far.
    Samples RecordedSoFar() const;
    // Stops (SIGSTOP) or continues (SIGCONT) the server's process.
    void Stop();
    void Continue();

    // PipeWire's playback streams from its clients: the program's, while it
    // holds its device open. -1 when PipeWire can't be asked.
    int PlaybackStreams() const;
    // The state PipeWire gives the node of that name ("running", "idle",
    // "suspended"); empty when there is none.
    std::string NodeState(const std::string& node) const;

    std::string Log() const;
    void KeepFiles() { keep_ = true; }

private:
    // Starts a PulseAudio server in `runtime` and waits until it answers.
    pid_t startPulseAudio(const std::filesystem::path& runtime, bool sink, const std::string& log);

    Kind kind_;
    std::filesystem::path scratch_, runtime_, recording_;
    std::filesystem::path headphones_;  // the headset's far end, a PulseAudio server
    pid_t session_ = -1;
    pid_t headphonesSession_ = -1;
    pid_t recorder_ = -1;
    pid_t daemon_ = -1;
    bool keep_ = false;
};

inline void PrintTo(SoundServer::Kind kind, std::ostream* os) { *os << SoundServer::Name(kind); }
