// How long one click sound holds the user-interface thread: the real click
// (Data/Sound/Click.wav) played through the program's ALSA output 20 times,
// with a player's pause between the clicks. Prints the sound's length and
// the median and maximum time each play blocked, and how far that lies above
// the sound's length, the floor no play can go below. Which device plays is
// ALSA's choice ("default"): the caller sets it up (tools/click-bench.sh runs
// it on ALSA's null device, on PipeWire and PulseAudio null sinks, on both
// servers without a sink and on both servers stopped). What the output
// tells the player goes to stderr.
//   korvan_clickbench [DATA_FOLDER] [CLICKS]
#include "platform/sound/MediaPlayer.h"
#include "platform/sound/SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv)
{
    const std::string data = argc > 1 ? argv[1] : KORVAN_SOURCE_DIR "/Data";
    const int clicks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    std::ifstream in(data + "/Sound/Click.wav", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "korvan_clickbench: cannot read %s/Sound/Click.wav\n", data.c_str());
        return 1;
    }
    const platform::Sound click = platform::MediaPlayer::Decode(bytes.data(), bytes.size());
    const double length = 1000.0 * static_cast<double>(click.samples.size() / static_cast<size_t>(click.channels))
                          / click.sampleRate;

    std::vector<double> blocked;
    for (int i = 0; i < clicks; ++i) {
        // A player's pause between two card clicks.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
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
