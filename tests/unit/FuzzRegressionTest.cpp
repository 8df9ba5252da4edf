// Replays the fuzzers' inputs in the normal tests: every input that once
// crashed, hung or ate memory in a loader (tests/fuzz/regressions) and every
// seed (tests/fuzz/corpus). Catches a loader fix that gets lost, and a
// loader that stops reading the valid variants the seeds stand for.
#include "support/Files.h"

#include "platform/core/Error.h"
#include "platform/pictures/JpegImage.h"
#include "platform/sound/MediaPlayer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Input {
    std::string loader;  // "jpeg" or "wav"
    bool seed;           // a valid file from the corpus, not a bad input
    fs::path file;
};

void PrintTo(const Input& in, std::ostream* os) { *os << in.file.string(); }

std::vector<Input> allInputs()
{
    std::vector<Input> inputs;
    const fs::path root = fs::path(KORVAN_TESTS_DIR) / "fuzz";
    for (const char* loader : {"jpeg", "wav"}) {
        for (const char* kind : {"corpus", "regressions"}) {
            const fs::path dir = root / kind / loader;
            if (!fs::is_directory(dir))
                continue;
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const fs::path& f : files)
                inputs.push_back({loader, std::string(kind) == "corpus", f});
        }
    }
    return inputs;
}

std::string inputName(const ::testing::TestParamInfo<Input>& info)
{
    std::string name = info.param.loader + (info.param.seed ? "_seed_" : "_regression_") +
                       info.param.file.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// What particular regression inputs must give; any other input only has to
// end in a valid picture or sound or in the loader's error.
const std::map<std::string, std::string>& expectedOutcomes()
{
    static const std::map<std::string, std::string> outcomes = {
        // 441 bytes whose header claims 11 million frames: the 200 real
        // frames are read, without memory reserved for the claim.
        {"flac-claims-11-million-frames.flac", "200 frames"},
        // 68 kB of a progressive 8192 x 2048 picture repeating one scan a
        // thousand times; each scan is a pass over all 262144 blocks.
        {"progressive-1000-repeated-scans.jpg", "JPEG error #16"},
        // Reported as a hang by a fuzzer starved of processor time; decodes
        // in a tenth of a second.
        {"timeout-under-load-arithmetic-4170x349.jpg", "4170x349"},
    };
    return outcomes;
}

// The decoder's own refusal: "JPEG error #" and a number from 1 on.
bool IsJpegErrorNumber(const std::string& text)
{
    const std::string prefix = "JPEG error #";
    if (text.rfind(prefix, 0) != 0 || text.size() == prefix.size() || text[prefix.size()] == '0')
        return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(prefix.size()), text.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

class FuzzInput : public ::testing::TestWithParam<Input> {};

TEST_P(FuzzInput, EndsInAValidResultOrTheLoadersError)
{
    const Input& in = GetParam();
    const std::vector<unsigned char> bytes = ReadBytes(in.file);
    const auto special = expectedOutcomes().find(in.file.filename().string());
    std::string outcome;
    bool decoded = false;

    if (in.loader == "jpeg") {
        try {
            const QImage picture = platform::JpegImage::Decode(bytes.data(), bytes.size());
            EXPECT_FALSE(picture.isNull());
            EXPECT_LE(picture.width(), platform::JpegImage::MaxSide);
            EXPECT_LE(picture.height(), platform::JpegImage::MaxSide);
            outcome = std::to_string(picture.width()) + "x" + std::to_string(picture.height());
            decoded = true;
        } catch (const platform::Error& e) {
            outcome = e.what();
            EXPECT_TRUE(IsJpegErrorNumber(outcome)) << outcome;
        }
    } else {
        try {
            const platform::Sound sound = platform::MediaPlayer::Decode(bytes.data(), bytes.size());
            ASSERT_GE(sound.channels, 1);
            EXPECT_LE(sound.channels, platform::MediaPlayer::MaxChannels);
            EXPECT_GT(sound.sampleRate, 0);
            EXPECT_EQ(sound.samples.size() % static_cast<size_t>(sound.channels), 0u);
            const size_t frames = sound.samples.size() / static_cast<size_t>(sound.channels);
            EXPECT_LE(frames, static_cast<size_t>(platform::MediaPlayer::MaxFrames));
            // The memory kept is the sound itself, not what a header claimed.
            EXPECT_LE(sound.samples.capacity(), sound.samples.size() + 4096u * sound.channels);
            outcome = std::to_string(frames) + " frames";
            decoded = frames > 0;
        } catch (const platform::Error& e) {
            outcome = e.what();
            EXPECT_FALSE(outcome.empty());
        }
    }

    if (in.seed) {
        EXPECT_TRUE(decoded) << "a valid seed failed: " << outcome;
    }
    if (special != expectedOutcomes().end()) {
        EXPECT_EQ(outcome, special->second);
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzInput, ::testing::ValuesIn(allInputs()), inputName);

// The folders are read when the tests start; a wrong path would leave the
// replay above with nothing to look at and nothing to fail.
TEST(FuzzInputs, EveryFolderHoldsInputs)
{
    for (const char* folder : {"corpus/jpeg", "corpus/wav", "regressions/jpeg", "regressions/wav"}) {
        const fs::path dir = fs::path(KORVAN_TESTS_DIR) / "fuzz" / folder;
        EXPECT_TRUE(fs::is_directory(dir) && !fs::is_empty(dir)) << dir;
    }
}
