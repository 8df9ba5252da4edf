// The program's ALSA output on devices that ALSA configurations stand in
// for: none at all, one that refuses the click's format, the null device and
// a file device that records what it is given. What the player's terminal
// shows is read from stderr.
#include "platform/sound/SoundOutput.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

    // A file device whose file is a pipe: while nobody reads the pipe, the
    // device hangs in its opening, as a stalled sound server's device does.
    // Returns the pipe, or nothing where it can't be made.
    fs::path UseStalledDevice()
    {
        const fs::path pipe = dir_ / "stalled";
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
// server's device does: each play returns within the sound's length and the
// bound, the player is told once (when a second play finds the device still
// hanging), the sound plays again once the device answers, and a second
// hang is told again.
TEST_F(SoundDeviceTest, AHangingDeviceHoldsNoPlayLongerThanTheSoundAndTheBound)
{
    using namespace std::chrono;
    const fs::path pipe = UseStalledDevice();
    ASSERT_FALSE(pipe.empty());
    const platform::Sound sound = testSound();
    const auto length = milliseconds(50);
    // What a busy machine may add to the bound.
    const auto limit = length + platform::AlsaSoundOutput::MaxOverrun + milliseconds(100);
    auto timed = [&](platform::AlsaSoundOutput& output) {
        const auto start = steady_clock::now();
        output.Play(sound);
        return steady_clock::now() - start;
    };
    int reader = -1;
    {
        platform::AlsaSoundOutput output;
        std::vector<steady_clock::duration> hung, played;
        const auto lines = StderrOf([&] {
            hung.push_back(timed(output));
            hung.push_back(timed(output));
            // Someone reads the pipe: the device opens, the hung sound ends.
            reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
            std::this_thread::sleep_for(milliseconds(300));
            played.push_back(timed(output));
            // Nobody reads it again: the next opening hangs again.
            close(reader);
            hung.push_back(timed(output));
            hung.push_back(timed(output));
            reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        });
        for (size_t i = 0; i < hung.size(); ++i)
            EXPECT_LT(hung[i], limit) << "hanging play " << i << " took "
                                      << duration_cast<milliseconds>(hung[i]).count() << " ms";
        EXPECT_GE(played[0], length) << "the play once the device answered did not last the sound";
        EXPECT_LT(played[0], limit);
        ASSERT_EQ(lines.size(), 2u) << "one line per hang:\n" << joined(lines);
        for (const auto& line : lines) {
            EXPECT_EQ(line.rfind("korvan-memo: ", 0), 0u) << line;
            EXPECT_NE(line.find("playing silently"), std::string::npos) << line;
        }
        EXPECT_EQ(lines[0], lines[1]);
        // The output ends once its device thread is free again: the pipe
        // has a reader now.
        std::this_thread::sleep_for(milliseconds(300));
    }
    close(reader);
}

// Catches trouble that goes untold when a device comes free between two
// plays, as a stopped sound server's stream can give up on its own: the
// first play runs past its bound (a server may only be slow), the device
// thread then finishes, and the next play runs past its bound as well.
// Two plays in a row past the bound are told, once.
TEST_F(SoundDeviceTest, TwoPlaysInARowPastTheBoundAreToldAlsoWhereTheDeviceCameFreeBetween)
{
    using namespace std::chrono;
    const fs::path pipe = UseStalledDevice();
    ASSERT_FALSE(pipe.empty());
    const platform::Sound sound = testSound();
    int reader = -1;
    {
        platform::AlsaSoundOutput output;
        const auto afterFirst = StderrOf([&] {
            output.Play(sound);
            // Someone reads the pipe for a moment: the hung play ends and the
            // device thread is free again.
            reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
            std::this_thread::sleep_for(milliseconds(300));
            close(reader);
        });
        // The next opening hangs again.
        const auto lines = StderrOf([&] {
            output.Play(sound);
            reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        });
        EXPECT_TRUE(afterFirst.empty()) << "one play past its bound may be a slow server:\n" << joined(afterFirst);
        ASSERT_EQ(lines.size(), 1u) << "the second play past its bound in a row is told once:\n" << joined(lines);
        EXPECT_EQ(lines[0].rfind("korvan-memo: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("playing silently"), std::string::npos) << lines[0];
        std::this_thread::sleep_for(milliseconds(300));
    }
    close(reader);
}
