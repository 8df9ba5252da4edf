// How long one click sound holds the user-interface thread: the real click
// (Data/Sound/Click.wav) played through the program's ALSA output 20 times,
// mostly with a player's pause between the clicks and every third click 5 ms
// after the one before, as two quick card clicks come. Prints the sound's
// length and the median and maximum time each play blocked, and how far that
// lies above the sound's length, the floor no play can go below. Which
// device plays is ALSA's choice ("default"): the caller sets it up
// (tools/click-bench.sh). What the output tells the player goes to stderr.
//   korvan_clickbench [DATA_FOLDER] [CLICKS]
// Given a recording of what the device played, counts the clicks heard
// whole in it: each as loud as the click, its loud part as long.
//   korvan_clickbench --heard DATA_FOLDER RECORDING.wav
#include "platform/sound/MediaPlayer.h"
#include "platform/sound/SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

platform::Sound read(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "korvan_clickbench: cannot read %s\n", file.c_str());
        std::exit(1);
    }
    return platform::MediaPlayer::Decode(bytes.data(), bytes.size());
}

// The loud stretches of the first channel: from the first to the last
// sample above the threshold, apart from the next by more than `gap`
// seconds below it. Seconds each.
std::vector<double> loudParts(const platform::Sound& s, int threshold, double gap)
{
    std::vector<double> parts;
    const size_t step = static_cast<size_t>(s.channels);
    const size_t gapFrames = static_cast<size_t>(gap * s.sampleRate);
    size_t first = 0, last = 0;
    bool in = false;
    for (size_t f = 0; f * step < s.samples.size(); ++f) {
        if (std::abs(s.samples[f * step]) <= threshold)
            continue;
        if (in && f - last > gapFrames) {
            parts.push_back(static_cast<double>(last - first + 1) / s.sampleRate);
            in = false;
        }
        if (!in)
            first = f;
        in = true;
        last = f;
    }
    if (in)
        parts.push_back(static_cast<double>(last - first + 1) / s.sampleRate);
    return parts;
}

int peakOf(const platform::Sound& s)
{
    int peak = 0;
    for (int16_t v : s.samples)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

int heard(const std::string& data, const std::string& recording)
{
    const platform::Sound click = read(data + "/Sound/Click.wav");
    const platform::Sound heard = read(recording);
    const int peak = peakOf(click);
    const auto reference = loudParts(click, peak / 8, 0.02);
    if (reference.size() != 1) {
        std::fprintf(stderr, "korvan_clickbench: the click has no single loud part\n");
        return 1;
    }
    int whole = 0, partial = 0;
    for (double part : loudParts(heard, peak / 8, 0.02))
        (part >= reference[0] - 0.002 ? whole : partial)++;
    std::printf("heard_whole %d  heard_partial %d\n", whole, partial);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--heard") == 0)
        return heard(argv[2], argv[3]);
    const std::string data = argc > 1 ? argv[1] : KORVAN_SOURCE_DIR "/Data";
    const int clicks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const platform::Sound click = read(data + "/Sound/Click.wav");
    const double length = 1000.0 * static_cast<double>(click.samples.size() / static_cast<size_t>(click.channels))
                          / click.sampleRate;

    std::vector<double> blocked;
    for (int i = 0; i < clicks; ++i) {
        // A player's pause between two card clicks, or a quick second click.
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 3 == 2 ? 5 : 250));
        const auto start = Clock::now();
        platform::CurrentSoundOutput().Play(click);
        blocked.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::vector<double> sorted = blocked;
    std::sort(sorted.begin(), sorted.end());
    const double median = clicks % 2 ? sorted[clicks / 2] : (sorted[clicks / 2 - 1] + sorted[clicks / 2]) / 2;
    const double max = sorted.back();
    std::printf("clicks %d  sound_ms %.1f  median_ms %.1f  max_ms %.1f  over_sound_median_ms %.1f  over_sound_max_ms %.1f\n",
                clicks, length, median, max, median - length, max - length);
    std::printf("each_ms");
    for (double b : blocked)
        std::printf(" %.1f", b);
    std::printf("\n");
    return 0;
}
