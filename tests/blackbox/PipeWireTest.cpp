// The click heard through a desktop's sound server: a private PipeWire with
// its session manager and a null sink, inside a D-Bus session of its own,
// reached the way desktop programs reach it, through ALSA's default device.
// What reached the server is recorded from the sink's monitor and the clicks
// are counted in the recording.
#include "BlackBox.h"

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace {

// 16-bit samples of the first channel of a WAV file, and its rate.
struct Samples {
    std::vector<int> values;
    int rate = 0;
};

Samples readWav(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) { return b[at] | b[at + 1] << 8; };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    Samples s;
    int channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + at, b.begin() + at + 4);
        uint32_t size = u32(at + 4);
        if (id == "fmt " && at + 24 <= b.size()) {
            channels = u16(at + 10);
            s.rate = static_cast<int>(u32(at + 12));
            bits = u16(at + 22);
        } else if (id == "data" && channels > 0 && bits == 16) {
            // A recorder stopped from outside may leave the size unwritten.
            if (size == 0 || at + 8 + size > b.size())
                size = static_cast<uint32_t>(b.size() - at - 8);
            for (size_t i = at + 8; i + 2 * channels <= at + 8 + size; i += 2 * channels)
                s.values.push_back(static_cast<int16_t>(u16(i)));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return s;
}

// A stretch of the recording where a sound is: from the first to the last
// sample above an eighth of the stretch's own peak.
struct Burst {
    double start = 0;   // seconds
    double length = 0;  // seconds above an eighth of its peak
    int peak = 0;
};

// Sounds stand apart by at least `gap` seconds of near silence.
std::vector<Burst> bursts(const Samples& s, int threshold, double gap)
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
        for (size_t j = i; j < s.values.size() && j - last <= gapSamples; ++j)
            if (std::abs(s.values[j]) > threshold) {
                last = j;
                peak = std::max(peak, std::abs(s.values[j]));
            }
        size_t loud0 = last, loud1 = first;
        for (size_t j = first; j <= last; ++j)
            if (std::abs(s.values[j]) * 8 > peak) {
                loud0 = std::min(loud0, j);
                loud1 = std::max(loud1, j);
            }
        found.push_back({static_cast<double>(first) / s.rate, static_cast<double>(loud1 - loud0 + 1) / s.rate, peak});
        i = last + gapSamples + 1;
    }
    return found;
}

}  // namespace

class PipeWireTest : public BlackBoxTest {
protected:
    void SetUp() override
    {
        for (const char* tool : {"pipewire", "wireplumber", "pw-cli", "pw-record", "dbus-run-session"})
            if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0)
                GTEST_FAIL() << tool << " is missing (packages pipewire, pipewire-alsa, wireplumber, dbus)";
        if (!fs::exists("/usr/share/alsa/alsa.conf.d/50-pipewire.conf") && !fs::exists("/etc/alsa/conf.d/50-pipewire.conf"))
            GTEST_FAIL() << "ALSA does not reach PipeWire (package pipewire-alsa)";
        BlackBoxTest::SetUp();
        char tmpl[] = "/tmp/korvan-pw-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        scratch_ = tmpl;
        runtime_ = scratch_ / "runtime";
        session_ = SpawnChild({.args = {"dbus-run-session", "--", KORVAN_BB_SOURCE "/tools/pipewire-session.sh",
                                        runtime_.string()},
                               .env = EnvironmentWithout({}),
                               .out = scratch_ / "session.log",
                               .ownGroup = true});
        if (!Poll(20s, [&] { return fs::exists(runtime_ / "ready"); }))
            FAIL() << "PipeWire with a null sink did not come up within 20 s:\n" << log("session.log");

        // The sink's monitor, recorded from before the program starts.
        recording_ = scratch_ / "heard.wav";
        std::vector<std::string> env = EnvironmentWithout({"PIPEWIRE_RUNTIME_DIR"});
        env.push_back("PIPEWIRE_RUNTIME_DIR=" + runtime_.string());
        recorder_ = SpawnChild({.args = {"pw-record", "-P", "{ stream.capture.sink=true }", "--target", "testsink",
                                         "--rate", "48000", "--channels", "1", "--format", "s16", recording_.string()},
                                .env = env,
                                .out = scratch_ / "record.log",
                                .ownGroup = true});
        // The null sink runs on its own clock: once the recorder is
        // connected, the recording grows with silence.
        if (!Poll(10s, [&] { return fs::exists(recording_) && fs::file_size(recording_) > 48000; }))
            FAIL() << "pw-record recorded nothing from the sink's monitor:\n" << log("record.log");

        // The program finds the server through its runtime folder.
        setenv("PIPEWIRE_RUNTIME_DIR", runtime_.c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv("PIPEWIRE_RUNTIME_DIR");
        BlackBoxTest::TearDown();
        EndGroup(recorder_, SIGINT);
        EndGroup(session_, SIGTERM);
        std::error_code ec;
        if (!HasFailure())
            fs::remove_all(scratch_, ec);
        else
            std::cout << "PipeWire's folder kept: " << scratch_.string() << std::endl;
    }

    std::string log(const std::string& name)
    {
        std::ifstream in(scratch_ / name);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Stops the recorder, so that the file is complete, and reads it.
    Samples Heard()
    {
        EndGroup(recorder_, SIGINT);
        recorder_ = -1;
        return readWav(recording_);
    }

    fs::path scratch_, runtime_, recording_;
    pid_t session_ = -1;
    pid_t recorder_ = -1;
};

// Catches clicks that never reach the sound server (a device opened that is
// not the server, a stream that is never connected to the sink), clicks lost
// or doubled on the way, and clicks cut short.
TEST_F(PipeWireTest, OneAttemptSoundsThreeClicksThroughTheServer)
{
    GameProcess::Options o;
    // ALSA as the system sets it up, where "default" is PipeWire.
    o.alsaConfig = "</usr/share/alsa/alsa.conf>\n";
    Launch(o);
    const TopLevel game = PressStart(WaitForStartWindow());
    Board board = FindBoard(game, true);

    const int first = TurnCard(board, 0);
    // The player's pace, not a wait: the two card clicks must stand apart
    // in the recording by more than the gap that separates sounds.
    std::this_thread::sleep_for(300ms);
    TurnCard(board, 1);
    if (!Poll(6s, [&] {
            const auto seen = Look(board.cells[0]);
            return !(seen.kind == Looks::Seen::Face && seen.pair == first);
        }))
        Fail("expected the attempt to be judged within 6 s");
    // The reference: the click as the data file holds it.
    const Samples click = readWav(DataSource() / "Sound" / "Click.wav");
    ASSERT_GT(click.rate, 0);
    int clickPeak = 0;
    for (int v : click.values)
        clickPeak = std::max(clickPeak, std::abs(v));
    ASSERT_GT(clickPeak, 1000) << "Click.wav is too quiet to be told from silence";
    const auto reference = bursts(click, clickPeak / 8, 0.1);
    ASSERT_EQ(reference.size(), 1u);

    // The judgement's click still travels through the server's buffers:
    // the player waits until the recording, which grows with the sink's
    // clock, holds a third sound and a moment of silence after it.
    Poll(5s, [&] {
        const Samples sofar = readWav(recording_);
        if (sofar.rate <= 0)
            return false;
        const auto b = bursts(sofar, clickPeak / 8, 0.1);
        const double recorded = static_cast<double>(sofar.values.size()) / sofar.rate;
        return b.size() >= 3 && recorded - (b.back().start + b.back().length) > 0.2;
    });
    ChooseMenu(game, 0, 2, 3, "Spiel > Beenden");
    ExpectCleanExit("after Spiel > Beenden");
    EXPECT_EQ(StderrLinesWith("sound"), 0) << "the server was there:\n" << Game().Stderr();


    const Samples heard = Heard();
    ASSERT_GT(heard.rate, 0) << "no recording:\n" << log("record.log");
    // Between the program's clicks the sink plays silence; the server may
    // mix the mono click into both channels and back, louder or softer, but
    // never down to a quarter.
    const auto clicks = bursts(heard, clickPeak / 8, 0.1);
    std::string seen;
    for (const auto& b : clicks)
        seen += "\n  at " + std::to_string(b.start) + " s, " + std::to_string(b.length * 1000) + " ms loud, peak "
                + std::to_string(b.peak);
    ASSERT_EQ(clicks.size(), 3u) << "one click per card and one at the judgement; heard:" << seen;
    for (const auto& b : clicks) {
        EXPECT_GE(b.peak, clickPeak / 4) << seen;
        // Whole: as long as the click's own loud part, give or take a
        // millisecond of resampling.
        EXPECT_GE(b.length, reference[0].length - 0.002) << "a click cut short:" << seen;
        EXPECT_LE(b.length, reference[0].length + 0.010) << seen;
    }
}
