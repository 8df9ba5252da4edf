// The click sound, heard from outside: ALSA's default device is a file
// device that writes every play to a file of its own.
#include "BlackBox.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The sample bytes of one play of a 16-bit WAV file, from its header.
struct Wav {
    int channels = 0;
    int rate = 0;
    long long frames = 0;
};

Wav readWav(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) { return b[at] | b[at + 1] << 8; };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    Wav w;
    int bits = 0;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF")
        return w;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + at, b.begin() + at + 4);
        const uint32_t size = u32(at + 4);
        if (id == "fmt " && at + 24 <= b.size()) {
            w.channels = u16(at + 10);
            w.rate = static_cast<int>(u32(at + 12));
            bits = u16(at + 22);
        } else if (id == "data" && w.channels > 0 && bits > 0) {
            w.frames = size / (w.channels * bits / 8);
        }
        at += 8 + size + (size & 1);
    }
    return w;
}

// ALSA's file device, without truncation, starts a new numbered file for
// each opening of the device, so every play leaves a file of its own.
const char* const RecordingConfig = R"(pcm.!default {
    type file
    slave.pcm { type null }
    file "@SCRATCH@/clicks.raw"
    format "raw"
    truncate false
}
)";

// Whether the process has a file of the library mapped: a file whose name
// begins with the library's run-time name ("libasound.so.2" is mapped as
// libasound.so.2.0.0). Throws when the process's map can't be read, so that
// a process that is gone does not pass for one without the library.
bool HasMapped(pid_t pid, const std::string& library)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    if (!maps)
        throw std::runtime_error("cannot read the memory map of process " + std::to_string(pid));
    bool any = false;
    for (std::string line; std::getline(maps, line);) {
        any = true;
        // address, permissions, offset, device, inode, then the path.
        std::istringstream fields(line);
        std::string skip, path;
        fields >> skip >> skip >> skip >> skip >> skip >> path;
        if (!path.empty() && path[0] == '/' && fs::path(path).filename().string().starts_with(library))
            return true;
    }
    if (!any)
        throw std::runtime_error("process " + std::to_string(pid) + " has an empty memory map");
    return false;
}

// The libraries that read and play the click: loading them costs start-up
// time, so the program loads them when it first plays.
const char* const SoundLibraries[] = {"libsndfile.so.1", "libasound.so.2"};

// A folder holding a file by a library's name that is no library. Put first
// on LD_LIBRARY_PATH, the loader finds it there and refuses it ("file too
// short"), as on a system where the library is missing or broken.
class BrokenLibrary {
public:
    explicit BrokenLibrary(const std::string& library)
    {
        char tmpl[] = "/tmp/korvan-bb-lib-XXXXXX";
        if (!mkdtemp(tmpl))
            throw std::runtime_error("cannot make a folder for a broken library");
        dir_ = tmpl;
        std::ofstream(dir_ / library);
    }
    ~BrokenLibrary()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    BrokenLibrary(const BrokenLibrary&) = delete;
    BrokenLibrary& operator=(const BrokenLibrary&) = delete;

    std::string Variable() const { return "LD_LIBRARY_PATH=" + dir_.string(); }

private:
    fs::path dir_;
};

}  // namespace

class SoundTest : public BlackBoxTest {
protected:
    // Sizes of the recorded plays, one file per play.
    std::vector<uintmax_t> Plays()
    {
        std::vector<uintmax_t> sizes;
        for (const auto& e : fs::directory_iterator(Game().WorkDir().parent_path()))
            if (e.path().filename().string().starts_with("clicks.raw"))
                sizes.push_back(e.file_size());
        return sizes;
    }
    void WaitForPlays(size_t n, const std::string& after, const TopLevel& game)
    {
        if (!Poll(3s, [&] { return Plays().size() >= n; }))
            Fail("expected " + std::to_string(n) + " click sounds " + after + "; heard " + std::to_string(Plays().size()));
        // A play blocks the program until it has been heard, so a doubled
        // sound would come from the same handler as the last file seen:
        // once the program answers a ping, that handler has returned.
        if (!Desk().Ping(game.id, 10000))
            Fail("expected the program to answer a ping " + after + "; it did not within 10 s");
        if (Plays().size() != n)
            Fail("expected exactly " + std::to_string(n) + " click sounds " + after + "; heard "
                 + std::to_string(Plays().size()));
    }
    // Starts the program with `broken` found in the place of the real
    // library, and deals an easy board in the game window.
    Board DealFindingInstead(const BrokenLibrary& broken, TopLevel* game)
    {
        GameProcess::Options o;
        o.alsaConfig = RecordingConfig;
        o.env = {broken.Variable()};
        Launch(o);
        *game = PressStart(WaitForStartWindow());
        return FindBoard(*game, true);
    }

    void ExpectSoundLibraries(bool mapped, const std::string& when)
    {
        for (const char* library : SoundLibraries)
            EXPECT_EQ(HasMapped(Game().Pid(), library), mapped)
                << library << (mapped ? " is not loaded " : " is loaded ") << when;
    }
};

// Catches: a card click without its sound, a sound for a click that is
// ignored, a judgement that plays no click (or two), and a sound cut short
// or played from the wrong data (each play must carry the whole file).
TEST_F(SoundTest, OneAttemptSoundsThreeWholeClicks)
{
    const Wav click = readWav(DataSource() / "Sound" / "Click.wav");
    ASSERT_GT(click.frames, 0) << "cannot read Data/Sound/Click.wav";
    const uintmax_t bytes = static_cast<uintmax_t>(click.frames) * click.channels * 2;  // played as 16-bit
    // A play may be padded up to the device's period, at most the 0.1 s
    // buffer the program asks for.
    const uintmax_t padding = static_cast<uintmax_t>(click.rate / 10) * click.channels * 2;

    GameProcess::Options o;
    o.alsaConfig = RecordingConfig;
    Launch(o);
    const TopLevel game = PressStart(WaitForStartWindow());
    Board board = FindBoard(game, true);
    ASSERT_EQ(Plays().size(), 0u) << "a sound before any card was turned";

    const int first = TurnCard(board, 0);
    WaitForPlays(1, "after the first card", game);
    TurnCard(board, 1);
    WaitForPlays(2, "after the second card", game);

    // A third card clicked while two are open stays face down until the
    // attempt is judged and after, and makes no sound: the judgement's
    // click is then the third sound, not the fourth.
    Desk().Click(board.cells[2].center());
    auto thirdStaysDown = [&](const char* when) {
        const auto seen = Look(board.cells[2]);
        if (seen.kind != Looks::Seen::Back)
            Fail(std::string("a third card turned while two were open, ") + when + ": it shows " + seen.Text());
    };
    if (!Poll(6s, [&] {
            thirdStaysDown("before the judgement");
            const auto seen = Look(board.cells[0]);
            return !(seen.kind == Looks::Seen::Face && seen.pair == first);
        }))
        Fail("expected the attempt to be judged within 6 s");
    thirdStaysDown("after the judgement");
    WaitForPlays(3, "after the judgement", game);
    // The last play is written while it sounds.
    if (!Poll(3s, [&] {
            const auto sizes = Plays();
            return std::all_of(sizes.begin(), sizes.end(), [&](uintmax_t s) { return s >= bytes; });
        }))
        ADD_FAILURE() << "a play stayed shorter than Click.wav for 3 s";

    for (const uintmax_t size : Plays()) {
        EXPECT_GE(size, bytes) << "a play shorter than Click.wav";
        EXPECT_LE(size, bytes + padding) << "a play longer than Click.wav and a period";
    }
    ASSERT_EQ(Plays().size(), 3u);
    EXPECT_EQ(StderrLinesWith("sound"), 0) << "the device was there:\n" << Game().Stderr();

    ChooseMenu(game, 0, 2, 3, "Spiel > Beenden");
    ExpectCleanExit("after Spiel > Beenden");
}

// Catches the sound libraries loaded before any sound is wanted (at start-up,
// with the start window or with the dealt board), and a click that is heard
// without them being loaded, which would mean the test looks for the wrong
// files.
TEST_F(SoundTest, SoundLibrariesLoadWithTheFirstClickNotAtStartUp)
{
    GameProcess::Options o;
    o.alsaConfig = RecordingConfig;
    Launch(o);
    const TopLevel start = WaitForStartWindow();
    ExpectSoundLibraries(false, "while the start window shows");

    const TopLevel game = PressStart(start);
    Board board = FindBoard(game, true);
    ExpectSoundLibraries(false, "with the board dealt and no card turned");

    TurnCard(board, 0);
    WaitForPlays(1, "after the first card", game);
    ExpectSoundLibraries(true, "after the first card's click was heard");
    EXPECT_EQ(StderrLinesWith("sound"), 0) << "the device was there:\n" << Game().Stderr();

    ChooseMenu(game, 0, 2, 3, "Spiel > Beenden");
    ExpectCleanExit("after Spiel > Beenden");
}

// Catches a crash, or a click that goes on as if it had sounded, where
// libsndfile can't be loaded: the read of the click fails as for a broken
// sound file, with its error box, and the game goes on once it is confirmed.
TEST_F(SoundTest, WithoutLibsndfileTheClickFailsWithAnErrorBox)
{
    const BrokenLibrary broken("libsndfile.so.1");
    TopLevel game;
    Board board = DealFindingInstead(broken, &game);

    TurnCard(board, 0);
    const TopLevel box = WaitForWindow("Korvan-Memo", 10s, [&](const TopLevel& t) { return t.id != game.id; },
                                       "the error box of the click that can't be read");
    WaitForKeyboard(box, "the error box");
    Desk().Key("Return");
    WaitUntilUnmapped(box.id, "the error box after Return");
    if (!Desk().Ping(game.id, 10000))
        Fail("expected the program to answer a ping after its box");
    EXPECT_TRUE(Plays().empty()) << "a sound played without libsndfile";
    EXPECT_FALSE(HasMapped(Game().Pid(), "libsndfile.so.1"));

    ChooseMenu(game, 0, 2, 3, "Spiel > Beenden");
    ExpectCleanExit("after Spiel > Beenden");
}

// Catches a crash, a hang or an error box where alsa-lib can't be loaded: as
// without a sound device, the click plays silently and the player is told
// once on stderr, with the loader's reason.
TEST_F(SoundTest, WithoutAlsaLibTheClicksPlaySilentlyAndAreToldOnce)
{
    const BrokenLibrary broken("libasound.so.2");
    TopLevel game;
    Board board = DealFindingInstead(broken, &game);

    TurnCard(board, 0);
    if (!Poll(3s, [&] { return StderrLinesWith("sound") > 0; }))
        Fail("expected the first click to be told as without sound on stderr");
    TurnCard(board, 1);
    if (!Desk().Ping(game.id, 10000))
        Fail("expected the program to answer a ping after the second card");
    EXPECT_EQ(Named("Korvan-Memo").size(), 1u) << "an error box for a missing sound library";
    EXPECT_TRUE(Plays().empty()) << "a sound played without alsa-lib";
    EXPECT_EQ(StderrLinesWith("sound"), 1) << Game().Stderr();
    const std::string told = Game().Stderr();
    EXPECT_NE(told.find("no sound device (cannot load alsa-lib: "), std::string::npos) << told;
    EXPECT_NE(told.find("libasound.so.2: file too short"), std::string::npos) << "the loader's reason:\n" << told;
    EXPECT_NE(told.find("playing silently"), std::string::npos) << told;

    ChooseMenu(game, 0, 2, 3, "Spiel > Beenden");
    ExpectCleanExit("after Spiel > Beenden");
}
