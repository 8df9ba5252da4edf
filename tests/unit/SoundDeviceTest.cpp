// The program's ALSA output on devices that ALSA configurations stand in
// for: none at all, one that refuses the click's format, the null device and
// a file device that records what it is given. What the player's terminal
// shows is read from stderr.
#include "platform/sound/SoundOutput.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ALSA configurations, each making "default" one kind of device.
const char* const NoDevice = "";
// The a-law plugin over a 16-bit device takes only a-law: it refuses the
// click's 16-bit samples.
const char* const RefusingDevice = "pcm.!default { type alaw slave { pcm { type null } format S16_LE } }\n";
const char* const NullDevice = "pcm.!default { type null }\n";

platform::Sound testSound()
{
    platform::Sound s;
    s.channels = 1;
    s.sampleRate = 44100;
    for (int i = 0; i < 2205; ++i)  // 50 ms
        s.samples.push_back(static_cast<int16_t>((i * 7919) % 20000 - 10000));
    return s;
}

// Reads a file device's pipe at a pace of its own: the pipe shrunk to 4 KiB
// (46 ms of the test sound), 4 KiB taken every `every`, so the device can
// write only as fast as that. The device thread may still write once the
// reader has gone, as a given-up sound's does.
class PacedPipeReader {
public:
    PacedPipeReader(const fs::path& pipe, std::chrono::milliseconds every)
        : thread_([this, pipe, every] {
            const int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd < 0)
                return;
            fcntl(fd, F_SETPIPE_SZ, 4096);
            std::vector<char> buf(4096);
            while (!stop_) {
                const ssize_t n = read(fd, buf.data(), buf.size());
                if (n > 0)
                    got_ += static_cast<size_t>(n);
                std::this_thread::sleep_for(every);
            }
            close(fd);
        })
    {
        // The reader's end is open before the device opens the other.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~PacedPipeReader() { Stop(); }
    PacedPipeReader(const PacedPipeReader&) = delete;
    PacedPipeReader& operator=(const PacedPipeReader&) = delete;

    // Stops reading; returns the bytes read until then.
    size_t Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return got_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<size_t> got_{0};
    std::thread thread_;
};

class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path()
               / ("korvan-sound-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        if (const char* p = std::getenv("ALSA_CONFIG_PATH"))
            previous_ = p;
    }
    void TearDown() override
    {
        if (previous_)
            setenv("ALSA_CONFIG_PATH", previous_->c_str(), 1);
        else
            unsetenv("ALSA_CONFIG_PATH");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Makes ALSA read only this configuration from now on. Every
    // configuration gets a file of its own: ALSA reloads when the list of
    // files changes, not always when one is rewritten within a second.
    void UseDevice(const std::string& config)
    {
        const fs::path file = dir_ / ("asound-" + std::to_string(++configs_) + ".conf");
        std::ofstream(file) << config;
        setenv("ALSA_CONFIG_PATH", file.c_str(), 1);
    }

    // A file device whose file is a pipe of that name: while nobody reads
    // the pipe, the device hangs in its opening, as a stalled sound
    // server's device does; read slowly, it takes frames slowly. Returns
    // the pipe, or nothing where it can't be made.
    fs::path UsePipeDevice(const std::string& name)
    {
        const fs::path pipe = dir_ / name;
        if (mkfifo(pipe.c_str(), 0600) != 0)
            return {};
        UseDevice("pcm.!default { type file slave.pcm { type null } file \"" + pipe.string() + "\" format \"raw\" }\n");
        return pipe;
    }

    // Runs the plays with stderr going to a file; returns its lines.
    std::vector<std::string> StderrOf(const std::function<void()>& plays)
    {
        const fs::path file = dir_ / "stderr.txt";
        std::fflush(stderr);
        const int saved = dup(2);
        FILE* out = std::fopen(file.c_str(), "w");
        dup2(fileno(out), 2);
        plays();
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::fclose(out);
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }

    fs::path dir_;

private:
    std::optional<std::string> previous_;
    int configs_ = 0;
};

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

struct DeviceCase {
    const char* name;
    std::vector<const char*> devices;  // the device of each play, in order
    std::vector<std::string> lines;    // words each stderr line must hold, in order
    std::vector<std::string> never;    // words no line may hold
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

const DeviceCase deviceCases[] = {
    {"Missing", {NoDevice, NoDevice, NoDevice}, {"no sound device (No such file or directory); playing silently"}, {}},
    // A refusal is the device's own words, not a missing device.
    {"RefusesTheFormat",
     {RefusingDevice, RefusingDevice},
     {"refuses 16-bit mono at 44100 Hz (Invalid argument); playing silently"},
     {"no sound device"}},
    // A second, different failure gets a line of its own; repeats stay quiet.
    {"LaterDifferentFailure",
     {RefusingDevice, NoDevice, RefusingDevice, NoDevice},
     {"refuses 16-bit mono", "no sound device"},
     {}},
    {"MissingThenRefusing", {NoDevice, NullDevice, RefusingDevice}, {"no sound device", "refuses 16-bit mono"}, {}},
    // A sound that played in between ends the trouble: when it comes back,
    // the player is told again.
    {"MissingAgainAfterAPlay", {NoDevice, NoDevice, NullDevice, NoDevice}, {"no sound device", "no sound device"}, {}},
    {"NullDevice", {NullDevice, NullDevice}, {}, {}},
};

class SoundDeviceCases : public SoundDeviceTest, public ::testing::WithParamInterface<DeviceCase> {};

}  // namespace

// Catches a failure reported as a missing device, a report on every click,
// and a second kind of failure swallowed because one was reported before.
TEST_P(SoundDeviceCases, EachDifferentFailureIsOneLineOnStderr)
{
    const DeviceCase& c = GetParam();
    platform::AlsaSoundOutput output;
    const platform::Sound sound = testSound();
    const auto lines = StderrOf([&] {
        for (const char* device : c.devices) {
            UseDevice(device);
            output.Play(sound);
        }
    });
    ASSERT_EQ(lines.size(), c.lines.size()) << joined(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("korvan-memo: ", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(c.lines[i]), std::string::npos) << "line " << i << ": " << lines[i];
        for (const auto& word : c.never)
            EXPECT_EQ(lines[i].find(word), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find("ALSA lib"), std::string::npos) << "alsa-lib's own lines must stay quiet";
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, SoundDeviceCases, ::testing::ValuesIn(deviceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Catches a play that returns before its sound could have ended: ALSA's
// null device takes every frame at once, the play must still last as long
// as the sound.
TEST_F(SoundDeviceTest, APlayLastsAtLeastAsLongAsTheSound)
{
    UseDevice(NullDevice);
    platform::AlsaSoundOutput output;
    const platform::Sound sound = testSound();
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        output.Play(sound);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(50)) << "play " << i;
    }
}

// Catches samples lost, reordered or converted on the way to the device:
// a file device records exactly what it is given, every frame of every play.
TEST_F(SoundDeviceTest, TheDeviceGetsEverySampleOfEveryPlay)
{
    const fs::path recording = dir_ / "played.raw";
    UseDevice("pcm.!default { type file slave.pcm { type null } file \"" + recording.string()
              + "\" format \"raw\" truncate false }\n");
    platform::AlsaSoundOutput output;
    const platform::Sound sound = testSound();
    for (int i = 0; i < 3; ++i)
        output.Play(sound);
    // Without truncation each opening of the device starts a numbered file.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().starts_with("played.raw"))
            files.push_back(e.path());
    ASSERT_EQ(files.size(), 3u) << "one opening per play of a device other than a sound server";
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), sound.samples.size() * 2) << file;
        std::vector<int16_t> got(sound.samples.size());
        std::memcpy(got.data(), bytes.data(), got.size() * 2);
        EXPECT_EQ(got, sound.samples) << file;
    }
}

// Catches a play that waits as long as the device hangs. A file device
// whose file is a pipe nobody reads hangs in its opening, as a stalled sound
// server's device does: a play is given up once the device has taken no
// frames for the allowance, and told with what was seen; plays while the
// device still hangs return at once; the sound plays again once the device
// answers, and a second hang is told again.
TEST_F(SoundDeviceTest, AHangingDeviceIsGivenUpAfterTheAllowanceAndTold)
{
    using namespace std::chrono;
    const fs::path pipe = UsePipeDevice("stalled");
    ASSERT_FALSE(pipe.empty());
    const platform::Sound sound = testSound();
    const auto length = milliseconds(50);
    // What a busy machine may add.
    const auto slack = milliseconds(100);
    const auto givenUp = length + platform::AlsaSoundOutput::FirstFramesWithin + slack;
    auto timed = [&](platform::AlsaSoundOutput& output) {
        const auto start = steady_clock::now();
        output.Play(sound);
        return steady_clock::now() - start;
    };
    auto ms = [](steady_clock::duration d) { return duration_cast<milliseconds>(d).count(); };
    int reader = -1;
    {
        platform::AlsaSoundOutput output;
        std::vector<steady_clock::duration> took;
        const auto lines = StderrOf([&] {
            took.push_back(timed(output));  // given up
            took.push_back(timed(output));  // silent: the device still hangs
            // Someone reads the pipe: the device opens, the hung sound ends.
            reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
            std::this_thread::sleep_for(milliseconds(300));
            took.push_back(timed(output));  // played
            // Nobody reads it again: the next opening hangs again.
            close(reader);
            took.push_back(timed(output));  // given up, told again
            took.push_back(timed(output));  // silent
            reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        });
        EXPECT_GE(took[0], platform::AlsaSoundOutput::FirstFramesWithin) << "given up before the allowance";
        EXPECT_LT(took[0], givenUp) << ms(took[0]) << " ms";
        EXPECT_LT(took[1], slack) << "a play while the device hangs: " << ms(took[1]) << " ms";
        EXPECT_GE(took[2], length) << "the play once the device answered did not last the sound";
        EXPECT_LT(took[2], length + slack) << ms(took[2]) << " ms";
        EXPECT_LT(took[3], givenUp) << ms(took[3]) << " ms";
        EXPECT_LT(took[4], slack) << ms(took[4]) << " ms";
        ASSERT_EQ(lines.size(), 2u) << "one line per hang:\n" << joined(lines);
        for (const auto& line : lines) {
            EXPECT_EQ(line.rfind("korvan-memo: the sound device took no frames for ", 0), 0u) << line;
            EXPECT_NE(line.find("(opening the device)"), std::string::npos) << "what was seen:\n" << line;
            EXPECT_NE(line.find("playing silently"), std::string::npos) << line;
        }
        // The output ends once its device thread is free again: the pipe
        // has a reader now.
        std::this_thread::sleep_for(milliseconds(300));
    }
    close(reader);
}

// Catches a slow device called trouble: a device that keeps taking frames,
// however slowly, is working. A file device writing into a small pipe that
// is read at two thirds of the sound's pace takes a 600 ms sound in about
// 0.9 s, past both allowances. Each play lasts until the device has taken the whole
// sound, every frame arrives, and nothing is told.
TEST_F(SoundDeviceTest, ASlowDeviceThatKeepsTakingFramesIsWaitedFor)
{
    using namespace std::chrono;
    const fs::path pipe = UsePipeDevice("slow");
    ASSERT_FALSE(pipe.empty());
    platform::Sound sound = testSound();
    sound.samples.resize(static_cast<size_t>(sound.sampleRate * 6 / 10), 1000);  // 600 ms
    const size_t bytesPerPlay = sound.samples.size() * 2;

    PacedPipeReader reader(pipe, milliseconds(70));
    platform::AlsaSoundOutput output;
    std::vector<steady_clock::duration> took;
    const auto lines = StderrOf([&] {
        for (int i = 0; i < 2; ++i) {
            const auto start = steady_clock::now();
            output.Play(sound);
            took.push_back(steady_clock::now() - start);
        }
    });
    const size_t arrived = reader.Stop();
    EXPECT_TRUE(lines.empty()) << "a device that keeps taking frames is no trouble:\n" << joined(lines);
    for (const auto& t : took)
        EXPECT_GE(t, milliseconds(800)) << "a play ended before the slow device took the sound: "
                                        << duration_cast<milliseconds>(t).count() << " ms";
    // The last play's end may still sit in the pipe.
    EXPECT_GE(arrived + 8192, 2 * bytesPerPlay) << "frames lost: " << arrived << " of " << 2 * bytesPerPlay << " bytes";
}

// Catches a play that holds the game for as long as a device dawdles: a
// device that keeps taking frames, but at 70 % of the sound's pace, would
// need 11.4 s for an 8 s sound. The play ends at the sound's length and the
// hard bound, and the player is told that the sound did not finish.
TEST_F(SoundDeviceTest, NoPlayHoldsTheGameLongerThanTheSoundAndTheHardBound)
{
    using namespace std::chrono;
    const fs::path pipe = UsePipeDevice("crawling");
    ASSERT_FALSE(pipe.empty());
    platform::Sound sound = testSound();
    sound.samples.resize(static_cast<size_t>(sound.sampleRate) * 8, 1000);  // 8 s

    PacedPipeReader reader(pipe, milliseconds(66));
    steady_clock::duration took{};
    {
        platform::AlsaSoundOutput output;
        const auto lines = StderrOf([&] {
            const auto start = steady_clock::now();
            output.Play(sound);
            took = steady_clock::now() - start;
        });
        const auto bound = seconds(8) + platform::AlsaSoundOutput::MaxHold;
        EXPECT_GE(took, bound - milliseconds(50)) << duration_cast<milliseconds>(took).count() << " ms";
        EXPECT_LT(took, bound + milliseconds(150)) << duration_cast<milliseconds>(took).count() << " ms";
        ASSERT_EQ(lines.size(), 1u) << joined(lines);
        EXPECT_EQ(lines[0].rfind("korvan-memo: the sound device did not finish the sound within ", 0), 0u) << lines[0];
    }
}

// Catches a game ended by its own sound: a file device whose reader leaves
// in the middle of a sound (a recorder closed, a pipe's command ended)
// makes its next write fail, and a write into a pipe nobody reads ends the
// whole process with SIGPIPE unless the writing thread is kept from it.
// The reader leaves early in a long sound, so that the device's writes,
// not its last flush, meet the broken pipe. Each play still ends within
// the sound's length and the hard bound, is told once, and the next sound,
// with a reader again, plays.
TEST_F(SoundDeviceTest, AReaderThatLeavesMidSoundEndsNeitherThePlayNorTheGame)
{
    using namespace std::chrono;
    const fs::path pipe = UsePipeDevice("leaving");
    ASSERT_FALSE(pipe.empty());
    platform::Sound sound = testSound();
    sound.samples.resize(static_cast<size_t>(sound.sampleRate) * 3 / 2, 1000);  // 1.5 s
    const auto bound = milliseconds(1500) + platform::AlsaSoundOutput::MaxHold + milliseconds(150);

    platform::AlsaSoundOutput output;
    {
        PacedPipeReader reader(pipe, milliseconds(10));
        std::thread leaving([&] {
            std::this_thread::sleep_for(milliseconds(150));
            reader.Stop();
        });
        steady_clock::duration took{};
        const auto lines = StderrOf([&] {
            const auto start = steady_clock::now();
            output.Play(sound);
            took = steady_clock::now() - start;
        });
        leaving.join();
        EXPECT_LT(took, bound) << duration_cast<milliseconds>(took).count() << " ms";
        ASSERT_EQ(lines.size(), 1u) << joined(lines);
        EXPECT_EQ(lines[0].rfind("korvan-memo: the sound device stopped (", 0), 0u) << lines[0];
    }
    // A reader that stays gets the whole next sound.
    PacedPipeReader reader(pipe, milliseconds(10));
    const auto lines = StderrOf([&] { output.Play(sound); });
    std::this_thread::sleep_for(milliseconds(100));
    const size_t arrived = reader.Stop();
    EXPECT_TRUE(lines.empty()) << joined(lines);
    EXPECT_GE(arrived, sound.samples.size() * 2) << "frames lost";
}

