// Private sound servers and recordings of their sinks.
#include "SoundServers.h"

#include "Processes.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs private sound servers for the tests and measures what reached their sinks. SpawnGroup
// starts each session and recorder in its own process group, so that EndGroup takes down
// everything they started. The SoundServer constructor waits for a "ready" file before it reads
// the daemon's pid. StartRecording then has a recorder fill a WAV file, StopRecording reads it
// back through ReadWav, and Bursts turns the samples into sounds with a start, a length and a
// peak. Session, recorder and files share one scratch folder, which the destructor removes unless
// it is to be kept.
pid_t SpawnGroup(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& log)
{
    // The test's environment with the given variables set over it.
    std::vector<std::string> whole;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        // The name keeps its '=', so that setting "PATH=" replaces PATH but leaves a longer name
        // such as "PATHEXT=" alone.
        const std::string name = v.substr(0, v.find('=') + 1);
        if (std::none_of(env.begin(), env.end(), [&](const std::string& set) { return set.starts_with(name); }))
            whole.push_back(v);
    }
    whole.insert(whole.end(), env.begin(), env.end());
    return SpawnChild({.args = args, .env = whole, .out = log, .ownGroup = true});
}

// Walks the RIFF chunks until the first usable data chunk. A file that is missing, too short or
// not 16-bit gives no samples instead of an error, so callers have to check for emptiness.
Samples ReadWav(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) { return b[at] | b[at + 1] << 8; };
    // WAV numbers are little-endian: the bytes 44 AC 00 00 give 0xAC44, a rate of 44100.
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    Samples s;
    int channels = 0, bits = 0;
    // The first chunk follows the 12 bytes of "RIFF", the file size and "WAVE". A chunk header
    // takes 8 bytes, so the loop ends when fewer are left.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + at, b.begin() + at + 4);
        uint32_t size = u32(at + 4);
        // Offsets count from the chunk's id: 8 bytes of header and 2 of format tag come before the
        // channel count at 10. The rate is at 12 and the bits per sample at 22, so 24 bytes must
        // be present.
        if (id == "fmt " && at + 24 <= b.size()) {
            channels = u16(at + 10);
            s.rate = static_cast<int>(u32(at + 12));
            bits = u16(at + 22);
        } else if (id == "data" && channels > 0 && bits == 16) {
            // A recorder stopped from outside may leave the size unwritten.
            if (size == 0 || size == 0xffffffffu || at + 8 + size > b.size())
                size = static_cast<uint32_t>(b.size() - at - 8);
            // Steps by whole frames and takes the first channel of each; a frame cut off at the
            // end is dropped. The cast to int16_t restores the sign: 0xFFFF becomes -1, not 65535.
            for (size_t i = at + 8; i + 2 * channels <= at + 8 + size; i += 2 * channels)
                s.values.push_back(static_cast<int16_t>(u16(i)));
            break;
        }
        // Chunks are padded to an even length that their size does not count: a chunk of size 5
        // moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return s;
}

void WriteWav(const fs::path& file, const std::vector<int16_t>& samples, int rate)
{
    std::ofstream out(file, std::ios::binary);
    // Writes the number as it lies in memory, which matches the format on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data header make 36, plus the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame and bits per sample; all three follow from mono with
    // 2-byte samples and must change together.
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// Each pass of the outer loop finds one burst: it first groups samples above the threshold, then
// measures the loud part against the group's own peak. The threshold must not be negative, so that
// the peak is above 0.
std::vector<Burst> Bursts(const Samples& s, int threshold, double gap)
{
    std::vector<Burst> found;
    const size_t gapSamples = static_cast<size_t>(gap * s.rate);
    size_t i = 0;
    while (i < s.values.size()) {
        if (std::abs(s.values[i]) <= threshold) {
            ++i;
            continue;
        }
        size_t first = i, last = i;
        int peak = 0;
        // Each loud sample moves `last` on, so the silence is measured from the latest one. With a
        // gap of 100 samples, loud samples at 500 and 600 are one burst; at 500 and 601 they are
        // two.
        for (size_t j = i; j < s.values.size() && j - last <= gapSamples; ++j)
            if (std::abs(s.values[j]) > threshold) {
                last = j;
                peak = std::max(peak, std::abs(s.values[j]));
            }
        // The bounds start reversed, so the first match sets both. The peak sample itself matches,
        // so they end up in order. With a peak of 8000, a sample counts from 1001 on.
        size_t loud0 = last, loud1 = first;
        for (size_t j = first; j <= last; ++j)
            if (std::abs(s.values[j]) * 8 > peak) {
                loud0 = std::min(loud0, j);
                loud1 = std::max(loud1, j);
            }
        // The start is where the threshold was first passed, while the length covers only the loud
        // part, which may begin later. The start plus the length is therefore not necessarily the
        // end of the loud part.
        found.push_back({static_cast<double>(first) / s.rate, static_cast<double>(loud1 - loud0 + 1) / s.rate, peak});
        // The samples up to here were already searched and found quiet, so the next burst can
        // begin no earlier.
        i = last + gapSamples + 1;
    }
    return found;
}

std::string BurstsText(const std::vector<Burst>& bursts)
{
    std::string seen;
    for (const auto& b : bursts)
        seen += "\n  at " + std::to_string(b.start) + " s, " + std::to_string(b.length * 1000) + " ms loud, peak "
                + std::to_string(b.peak);
    return seen.empty() ? " nothing" : seen;
}

namespace {

// Tests the condition before the deadline, so it is tried at least once, and once more after the
// last sleep. The wait can overrun the bound by a sleep and the time `done` takes.
bool poll(std::chrono::milliseconds bound, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(15ms);
    }
    return true;
}

// A file that can't be opened reads as empty, which lets error messages quote logs that may not
// exist yet.
std::string readFile(const fs::path& file)
{
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

const char* SoundServer::Name(Kind kind)
{
    switch (kind) {
    case Kind::PipeWire: return "PipeWire";
    case Kind::PulseAudio: return "PulseAudio";
    case Kind::PipeWirePulse: return "PipeWirePulse";
    case Kind::PipeWireHeadset: return "PipeWireHeadset";
    }
    return "?";
}

namespace {

// ALSA's pulse plugin, as Debian installs it (package libasound2-plugins).
fs::path pulsePlugin()
{
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"}) {
        const fs::path plugin = fs::path(dir) / "alsa-lib" / "libasound_module_pcm_pulse.so";
        if (fs::exists(plugin))
            return plugin;
    }
    // An empty path stands for "not installed"; the constructor checks for it before AlsaConfig
    // needs the path.
    return {};
}

}  // namespace

pid_t SoundServer::startPulseAudio(const fs::path& runtime, bool sink, const std::string& log)
{
    for (const char* tool : {"apt-get", "dpkg-deb", "flock"})
        if (!have(tool))
            throw std::runtime_error(std::string(tool) + " is missing: the PulseAudio server is unpacked with it");
    std::vector<std::string> args{KORVAN_BB_SOURCE "/tools/pulseaudio-session.sh", runtime.string(), KORVAN_BB_CACHE};
    if (!sink)
        args.push_back("nosink");
    // The log has to differ between servers in one scratch folder: the headset's far end writes
    // headphones.log beside the main session.log.
    const pid_t pid = SpawnGroup(args, {}, scratch_ / log);
    // The first PulseAudio run downloads its packages.
    if (!poll(90s, [&] { return fs::exists(runtime / "ready"); })) {
        // The logs are collected before the group is ended, so the message shows the state at the
        // time-out.
        const std::string text = readFile(scratch_ / log) + "\npulseaudio.log:\n" + readFile(runtime / "pulseaudio.log");
        EndGroup(pid, SIGTERM);
        throw std::runtime_error("PulseAudio did not come up:\n" + text);
    }
    return pid;
}

SoundServer::SoundServer(Kind kind, bool sink) : kind_(kind)
{
    char tmpl[] = "/tmp/korvan-sound-XXXXXX";
    // mkdtemp replaces the X's in place, so `tmpl` must be a writable array.
    if (!mkdtemp(tmpl))
        throw std::runtime_error("cannot make a scratch folder");
    scratch_ = tmpl;
    runtime_ = scratch_ / "runtime";
    recording_ = scratch_ / "heard.wav";
    const std::string tools = KORVAN_BB_SOURCE "/tools/";
    if (kind == Kind::PulseAudio) {
        session_ = startPulseAudio(runtime_, sink, "session.log");
    } else {
        for (const char* tool : {"pipewire", "wireplumber", "pw-cli", "pw-record", "dbus-run-session"})
            if (!have(tool))
                throw std::runtime_error(std::string(tool) + " is missing (packages pipewire, pipewire-alsa, wireplumber, dbus)");
        if (!fs::exists("/usr/share/alsa/alsa.conf.d/50-pipewire.conf") && !fs::exists("/etc/alsa/conf.d/50-pipewire.conf"))
            throw std::runtime_error("ALSA does not reach PipeWire (package pipewire-alsa)");
        std::vector<std::string> args{"dbus-run-session", "--", tools + "pipewire-session.sh", runtime_.string()};
        if (!sink)
            args.push_back("nosink");
        if (kind == Kind::PipeWirePulse) {
            if (!have("pipewire-pulse"))
                throw std::runtime_error("pipewire-pulse is missing (package pipewire-pulse)");
            if (pulsePlugin().empty())
                throw std::runtime_error("ALSA's pulse plugin is missing (package libasound2-plugins)");
            args.push_back("pulse");
        } else if (kind == Kind::PipeWireHeadset) {
            headphones_ = scratch_ / "headphones";
            // The far end must be up before the PipeWire session starts, since that session is
            // given its socket and the latency to report.
            headphonesSession_ = startPulseAudio(headphones_, true, "headphones.log");
            args.insert(args.end(), {"headset", "unix:" + (headphones_ / "pulse" / "native").string(),
                                     std::to_string(HeadsetLatencyMs)});
        }
        session_ = SpawnGroup(args, {}, scratch_ / "session.log");
        // `ready` also guards the pid file read below: std::stoi throws on empty text.
        if (!poll(20s, [&] { return fs::exists(runtime_ / "ready"); })) {
            const std::string log = Log();
            EndGroup(session_, SIGTERM);
            EndGroup(headphonesSession_, SIGTERM);
            throw std::runtime_error(std::string(Name(kind)) + " did not come up:\n" + log);
        }
    }
    daemon_ = std::stoi(readFile(runtime_ / (kind == Kind::PulseAudio ? "daemon.pid" : "pipewire.pid")));
    // The program finds PipeWire through its runtime folder; a Pulse
    // server's socket is named in the ALSA configuration.
    if (kind != Kind::PulseAudio)
        setenv("PIPEWIRE_RUNTIME_DIR", runtime_.c_str(), 1);
}

SoundServer::~SoundServer()
{
    if (kind_ != Kind::PulseAudio)
        unsetenv("PIPEWIRE_RUNTIME_DIR");
    // A stopped process does not act on SIGTERM until it is continued, so this has to precede
    // ending the session.
    Continue();
    // The recorder goes first, while its server still runs, and the headset's far end last. Groups
    // that were never started are still -1 here, so EndGroup has to accept that.
    EndGroup(recorder_, SIGINT);
    EndGroup(session_, SIGTERM);
    EndGroup(headphonesSession_, SIGTERM);
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    if (!keep_)
        fs::remove_all(scratch_, ec);
    else
        std::printf("The sound server's folder kept: %s\n", scratch_.c_str());
}

std::string SoundServer::AlsaConfig() const
{
    switch (kind_) {
    case Kind::PulseAudio:
        return readFile(runtime_ / "asound.conf");
    case Kind::PipeWirePulse:
        // Only the pulse plugin: the system's files would make PipeWire's
        // own plugin the default.
        return "pcm_type.pulse { lib \"" + pulsePlugin().string() + "\" }\npcm.!default { type pulse server \"unix:"
               + (runtime_ / "pulse" / "native").string() + "\" }\n";
    default:
        return "</usr/share/alsa/alsa.conf>\n";  // as the system sets it up
    }
}

// Returns once the file exceeds 44100 bytes, about half a second of 16-bit mono, so times in the
// recording count from before the caller's first sound.
void SoundServer::StartRecording()
{
    // The headset is recorded at its far end, behind the tunnel, so that the delay on the way is
    // part of what is heard.
    if (kind_ == Kind::PipeWireHeadset)
        recorder_ = SpawnGroup({(headphones_ / "parec").string(), "--latency-msec=10", "-d", "testsink.monitor",
                                "--file-format=wav", "--format=s16le", "--rate=44100", "--channels=1",
                                recording_.string()},
                               {}, scratch_ / "record.log");
    else if (kind_ != Kind::PulseAudio)
        recorder_ = SpawnGroup({"pw-record", "-P", "{ stream.capture.sink=true }", "--target", "testsink", "--rate", "48000", "--channels", "1", "--format", "s16", recording_.string()},
                               {"PIPEWIRE_RUNTIME_DIR=" + runtime_.string()}, scratch_ / "record.log");
    else
        recorder_ = SpawnGroup({(runtime_ / "parec").string(), "--latency-msec=10", "-d", "testsink.monitor",
                                "--file-format=wav", "--format=s16le", "--rate=44100", "--channels=1",
                                recording_.string()},
                               {}, scratch_ / "record.log");
    // The null sink runs on its own clock: once the recorder is connected,
    // the recording grows with silence.
    if (!poll(10s, [&] { return fs::exists(recording_) && fs::file_size(recording_) > 44100; }))
        throw std::runtime_error("the recorder recorded nothing from the sink's monitor:\n" + readFile(scratch_ / "record.log"));
}

Samples SoundServer::StopRecording()
{
    // The recorder must have ended before the file is read; SIGINT lets it finish the file.
    EndGroup(recorder_, SIGINT);
    // Keeps the destructor from signalling a pid that may by then belong to another process.
    recorder_ = -1;
    return ReadWav(recording_);
}

// The recorder may still be writing; ReadWav copes with a size not yet filled in by taking what
// the file holds.
Samples SoundServer::RecordedSoFar() const { return ReadWav(recording_); }

// Freezes only the daemon, not the session around it.
void SoundServer::Stop() { kill(daemon_, SIGSTOP); }

void SoundServer::Continue() { kill(daemon_, SIGCONT); }

int SoundServer::PlaybackStreams() const
{
    if (kind_ == Kind::PulseAudio)
        return -1;
    const std::string command = "PIPEWIRE_RUNTIME_DIR='" + runtime_.string() + "' pw-cli ls Node 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return -1;
    // Each node's lines follow its "id" line. The headset's own loopback
    // (where it has one) plays into the tunnel for as long as it exists.
    int streams = 0;
    bool stream = false, own = false;
    char line[512];
    // Closes the node gathered so far and resets both flags. At the first "id" line nothing has
    // been gathered, so it adds 0.
    const auto count = [&] {
        streams += stream && !own;
        stream = own = false;
    };
    while (std::fgets(line, sizeof line, out)) {
        if (std::strstr(line, "\tid "))
            count();
        stream = stream || std::strstr(line, "media.class = \"Stream/Output/Audio\"");
        own = own || std::strstr(line, "node.name = \"headset.out\"");
    }
    // No "id" line follows the last node, so it is counted here.
    count();
    // A failed pw-cli makes the count meaningless, so it gives -1 rather than 0 streams.
    return pclose(out) == 0 ? streams : -1;
}

std::string SoundServer::NodeState(const std::string& node) const
{
    if (kind_ == Kind::PulseAudio)
        return {};
    const std::string command = "PIPEWIRE_RUNTIME_DIR='" + runtime_.string() + "' pw-dump 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return {};
    // The whole dump is kept because the search below runs backwards from the name.
    std::string dump;
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, out)) > 0;)
        dump.append(block, n);
    pclose(out);
    // A node's info holds its state ahead of its properties.
    const size_t name = dump.find("\"node.name\": \"" + node + "\"");
    if (name == std::string::npos)
        return {};
    const std::string key = "\"state\": \"";
    // Takes the nearest state before the name; the text up to the next quote is the result, such
    // as idle from "state": "idle".
    const size_t state = dump.rfind(key, name);
    if (state == std::string::npos)
        return {};
    const size_t from = state + key.size();
    return dump.substr(from, dump.find('"', from) - from);
}

// The constructor also calls this when start-up fails, so it relies only on the paths and adds
// just the logs that exist.
std::string SoundServer::Log() const
{
    std::string log = readFile(scratch_ / "session.log");
    for (const char* name : {"pipewire.log", "pulseaudio.log", "pipewire-pulse.log", "tunnel.log"})
        if (fs::exists(runtime_ / name))
            log += std::string("\n") + name + ":\n" + readFile(runtime_ / name);
    if (!headphones_.empty() && fs::exists(headphones_ / "pulseaudio.log"))
        log += "\nheadphones' pulseaudio.log:\n" + readFile(headphones_ / "pulseaudio.log");
    return log;
}
