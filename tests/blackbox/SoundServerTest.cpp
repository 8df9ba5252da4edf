// The click through the sound servers desktops run, PipeWire and
// PulseAudio, each private with a null sink whose monitor is recorded: whole
// clicks, each one of back-to-back plays whole, and a game that a server
// without an output or a stopped server holds no longer than a click plus
// the allowance for no progress. Also the routes through PipeWire's Pulse
// server and to a sink of long latency.
#include "BlackBox.h"
#include "SoundServers.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The longest a play may hold the game beyond its sound's length when the
// server makes no progress: the allowance before a stream's first frames.
constexpr auto Bound = 600ms;
// What the player may see on top: the click and the answer to a ping
// travel through X and a busy machine's scheduler.
constexpr auto Margin = 350ms;

// The click as the data file holds it: its length and its loud part.
struct Reference {
    double seconds = 0;
    int peak = 0;
    double loud = 0;  // seconds above an eighth of the peak
};

Reference clickReference()
{
    const Samples click = ReadWav(DataSource() / "Sound" / "Click.wav");
    Reference r;
    if (click.rate <= 0)
        return r;
    r.seconds = click.Seconds();
    for (int v : click.values)
        r.peak = std::max(r.peak, std::abs(v));
    const auto b = Bursts(click, r.peak / 8, 0.1);
    r.loud = b.size() == 1 ? b[0].length : 0;
    return r;
}

std::string name(const ::testing::TestParamInfo<SoundServer::Kind>& info) { return SoundServer::Name(info.param); }

// How many clicks of `seconds` each the recorded sounds hold, each sound a
// whole number of them (clicks played without a gap come out as one longer
// sound); a sound cut short or stretched fails the test.
int WholeClicks(const std::vector<Burst>& sounds, double seconds)
{
    int plays = 0;
    for (const auto& b : sounds) {
        const int n = static_cast<int>(std::lround(b.length / seconds));
        EXPECT_GE(n, 1) << "a click cut short:" << BurstsText(sounds);
        EXPECT_NEAR(b.length, n * seconds, 0.003) << "a click cut short or stretched:" << BurstsText(sounds);
        plays += n;
    }
    return plays;
}

}  // namespace

class SoundServerTest : public BlackBoxTest, public ::testing::WithParamInterface<SoundServer::Kind> {
protected:
    void TearDown() override
    {
        BlackBoxTest::TearDown();
        if (server_ && HasFailure())
            server_->KeepFiles();
        server_.reset();
    }

    // Starts the server (with its sink, or none) and the program reaching
    // it, and starts a game. A server that does not come up fails the test
    // fatally: callers wrap it in ASSERT_NO_FATAL_FAILURE, so that nothing
    // goes on to a game that never started.
    void StartGame(bool sink, bool record)
    {
        try {
            server_ = std::make_unique<SoundServer>(GetParam(), sink);
            if (record)
                server_->StartRecording();
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        GameProcess::Options o;
        o.alsaConfig = server_->AlsaConfig();
        Launch(o);
        game_ = PressStart(WaitForStartWindow());
        board_ = FindBoard(game_, true);
    }

    // How long a click on the cell holds the game: from the click until the
    // program answers a second ping. Qt answers a ping as it reads it, and
    // hands the click that came with it to the card afterwards: the first
    // ping may come back before the click is handled, the second can't.
    Clock::duration HeldBy(int cell)
    {
        const auto start = Clock::now();
        Desk().Click(board_.cells[cell].center());
        if (!Desk().Ping(game_.id, 20000) || !Desk().Ping(game_.id, 20000))
            Fail("the program did not answer a ping within 20 s of a card click");
        return Clock::now() - start;
    }

    // Waits until the attempt whose first card showed `pair` is judged.
    void WaitForJudgement(int pair)
    {
        if (!Poll(8s, [&] {
                const auto seen = Look(board_.cells[0]);
                return !(seen.kind == Looks::Seen::Face && seen.pair == pair);
            }))
            Fail("expected the attempt to be judged within 8 s");
    }

    // Waits until the recording holds `n` sounds and a moment of silence
    // after the last: the sink plays on its own clock.
    void WaitUntilHeard(size_t n, int threshold, double gap)
    {
        Poll(8s, [&] {
            const Samples sofar = server_->RecordedSoFar();
            const auto b = Bursts(sofar, threshold, gap);
            return b.size() >= n && sofar.Seconds() - (b.back().start + b.back().length) > 0.3;
        });
    }

    std::unique_ptr<SoundServer> server_;
    TopLevel game_;
    Board board_;
};

// Catches clicks lost on the way to the server (a stream stopped or
// reopened before the server played what it was given), clicks cut short,
// and clicks doubled.
TEST_P(SoundServerTest, OneAttemptSoundsThreeWholeClicks)
{
    const Reference click = clickReference();
    ASSERT_GT(click.peak, 1000) << "Click.wav is too quiet to be told from silence";
    ASSERT_GT(click.loud, 0);
    ASSERT_NO_FATAL_FAILURE(StartGame(true, true));

    const int first = TurnCard(board_, 0);
    // The player's pace: the card clicks stand apart in the recording.
    std::this_thread::sleep_for(300ms);
    TurnCard(board_, 1);
    WaitForJudgement(first);
    WaitUntilHeard(3, click.peak / 8, 0.1);
    ChooseMenu(game_, 0, 2, 3, "Spiel > Beenden");
    ExpectCleanExit("after Spiel > Beenden");
    EXPECT_EQ(StderrLinesWith("sound"), 0) << "the server was there:\n" << Game().Stderr();

    const Samples heard = server_->StopRecording();
    ASSERT_GT(heard.rate, 0) << "no recording";
    const auto clicks = Bursts(heard, click.peak / 8, 0.1);
    ASSERT_EQ(clicks.size(), 3u) << "one click per card and one at the judgement; heard:" << BurstsText(clicks);
    for (const auto& b : clicks) {
        EXPECT_GE(b.peak, click.peak / 4) << BurstsText(clicks);
        EXPECT_GE(b.length, click.loud - 0.002) << "a click cut short:" << BurstsText(clicks);
        EXPECT_LE(b.length, click.loud + 0.010) << BurstsText(clicks);
    }
}

// Catches a play that ends before the server has played its end: with a
// long click played twice back to back (the second card clicked while the
// first card's click plays), a stream stopped early cuts the first click's
// tail. The click is a flat level, loud from its first sample to its last,
// so its length in the recording is the length played.
TEST_P(SoundServerTest, LongClicksPlayedBackToBackComeOutWhole)
{
    constexpr int Rate = 44100;
    constexpr double Seconds = 0.8;
    ASSERT_NO_FATAL_FAILURE(StartGame(true, true));
    WriteWav(Game().WorkDir() / "Data" / "Sound" / "Click.wav",
             std::vector<int16_t>(static_cast<size_t>(Rate * Seconds), 12000), Rate);

    Desk().Click(board_.cells[0].center());
    Desk().Click(board_.cells[1].center());
    Looks::Seen first;
    if (!Poll(6s, [&] {
            first = Look(board_.cells[0]);
            return first.kind == Looks::Seen::Face && Look(board_.cells[1]).kind == Looks::Seen::Face;
        }))
        Fail("expected both cards to show their faces after both clicks");
    // The judgement plays the third click before it turns the cards. The
    // recording lags behind the server, on a busy machine by more than the
    // pause before the judgement: it is read until it holds as much sound
    // as three whole clicks, and a moment of silence after them.
    WaitForJudgement(first.pair);
    Poll(8s, [&] {
        const Samples sofar = server_->RecordedSoFar();
        const auto b = Bursts(sofar, 6000, 0.001);
        double loud = 0;
        for (const auto& burst : b)
            loud += burst.length;
        return loud >= 3 * Seconds - 0.003 && sofar.Seconds() - (b.back().start + b.back().length) > 0.3;
    });
    const Samples heard = server_->StopRecording();
    ASSERT_GT(heard.rate, 0) << "no recording";

    // Two plays that follow without a gap in the recording are one sound
    // twice as long.
    const auto sounds = Bursts(heard, 6000, 0.001);
    std::cout << "Heard:" << BurstsText(sounds) << std::endl;
    const int plays = WholeClicks(sounds, Seconds);
    EXPECT_EQ(plays, 3) << "two card clicks and the judgement; heard:" << BurstsText(sounds);
    EXPECT_EQ(StderrLinesWith("sound"), 0) << "the server was there:\n" << Game().Stderr();
}

// Catches a play that waits for a server that never plays it: without an
// output the server takes the sound but never plays it out. Every click
// holds the game no longer than its sound and the bound, a click after the
// first was given up no longer than its sound, and the player is told once.
TEST_P(SoundServerTest, WithoutAnOutputNoClickHoldsTheGame)
{
    const Reference click = clickReference();
    ASSERT_GT(click.seconds, 0);
    ASSERT_NO_FATAL_FAILURE(StartGame(false, false));
    const auto limit = std::chrono::duration<double>(click.seconds) + Bound + Margin;

    int first = 0;
    for (int cell : {0, 1}) {
        const auto held = HeldBy(cell);
        EXPECT_LT(held, cell == 0 ? limit : std::chrono::duration<double>(click.seconds) + Margin)
            << "a click on cell " << cell << " held the game " << std::chrono::duration<double, std::milli>(held).count()
            << " ms";
        Looks::Seen seen;
        if (!Poll(3s, [&] { return (seen = Look(board_.cells[cell])).kind == Looks::Seen::Face; }))
            Fail("expected cell " + std::to_string(cell) + " to show a face after its click; it shows " + seen.Text());
        if (cell == 0)
            first = seen.pair;
    }
    // The judgement's click, too, lets the clock go on.
    WaitForJudgement(first);
    EXPECT_EQ(StderrLinesWith("sound"), 1) << Game().Stderr();
    EXPECT_EQ(StderrLinesWith("korvan-memo"), StderrLinesWith("sound")) << Game().Stderr();
    // The line names what is missing, not the click's format, which any
    // output would take.
    EXPECT_EQ(StderrLinesWith("refuses 16-bit"), 0) << Game().Stderr();
    ChooseMenu(game_, 0, 2, 3, "Spiel > Beenden");
    ExpectCleanExit("after Spiel > Beenden");
}

// Catches a play that waits for a stopped server: the server stops between
// two clicks for 5 s. The click during the stop holds the game no longer
// than its sound and the bound, the player is told once, and the first
// click after the server goes on is heard again.
TEST_P(SoundServerTest, AStoppedServerHoldsTheGameNoLongerThanAClick)
{
    const Reference click = clickReference();
    ASSERT_GT(click.peak, 1000);
    ASSERT_NO_FATAL_FAILURE(StartGame(true, true));
    const auto limit = std::chrono::duration<double>(click.seconds) + Bound + Margin;

    const int first = TurnCard(board_, 0);
    if (!Desk().Ping(game_.id, 10000))
        Fail("the program did not answer a ping after the first card");
    server_->Stop();
    const auto stopped = Clock::now();
    const auto held = HeldBy(1);
    EXPECT_LT(held, limit) << "a click while the server was stopped held the game "
                           << std::chrono::duration<double, std::milli>(held).count() << " ms";
    // The judgement comes while the server is still stopped.
    WaitForJudgement(first);
    std::this_thread::sleep_until(stopped + 5s);
    server_->Continue();
    EXPECT_EQ(StderrLinesWith("sound"), 1) << Game().Stderr();

    // Once the server has caught up, a click is heard again.
    std::this_thread::sleep_for(1500ms);
    const size_t before = Bursts(server_->RecordedSoFar(), click.peak / 8, 0.1).size();
    TurnCard(board_, 2);
    WaitUntilHeard(before + 1, click.peak / 8, 0.1);
    const auto after = Bursts(server_->StopRecording(), click.peak / 8, 0.1);
    EXPECT_EQ(after.size(), before + 1) << "the click after the stop; heard:" << BurstsText(after);
    EXPECT_EQ(StderrLinesWith("sound"), 1) << Game().Stderr();
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundServerTest,
                         ::testing::Values(SoundServer::Kind::PipeWire, SoundServer::Kind::PulseAudio), name);

// The routes desktops take besides PipeWire's own plugin: PipeWire's Pulse
// server reached through ALSA's pulse plugin, and a PipeWire sink of long
// latency, as a wireless headset is, whose sound comes out of a second
// server. The click is a flat level, so that two plays that follow without
// a gap still count as two.
class DesktopRouteTest : public SoundServerTest {
protected:
    static constexpr int Rate = 44100;
    static constexpr double Seconds = 0.06;

    // The latency the route's sink tells its clients: the headset's (its
    // session checks that it tells it); PipeWire's Pulse server, reached
    // through the pulse plugin, tells none.
    static std::chrono::milliseconds Latency()
    {
        return std::chrono::milliseconds(GetParam() == SoundServer::Kind::PipeWireHeadset ? SoundServer::HeadsetLatencyMs : 0);
    }

    // Waits until the attempt whose card on `cell` showed `pair` is judged.
    void WaitForJudgementOf(int cell, int pair)
    {
        if (!Poll(10s, [&] {
                const auto seen = Look(board_.cells[cell]);
                return !(seen.kind == Looks::Seen::Face && seen.pair == pair);
            }))
            Fail("expected the attempt of cell " + std::to_string(cell) + " to be judged within 10 s");
    }

    // Plays one attempt at a player's pace, keeping how long each card's
    // click held the game.
    void AttemptAtAPlayersPace(int first, std::vector<Clock::duration>& holds)
    {
        holds.push_back(HeldBy(first));
        Looks::Seen seen;
        if (!Poll(3s, [&] { return (seen = Look(board_.cells[first])).kind == Looks::Seen::Face; }))
            Fail("expected cell " + std::to_string(first) + " to show a face; it shows " + seen.Text());
        std::this_thread::sleep_for(300ms);
        holds.push_back(HeldBy(first + 1));
        WaitForJudgementOf(first, seen.pair);
    }
};

// Catches a play that ends before the server has played its end (a stream
// stopped or reconnected under a click's tail, a click dropped or delayed
// behind the one before: the second of two card clicks 5 ms apart), a
// working server told as trouble, and a play that returns before its sound
// can have been heard: every play holds the game at least as long as its
// sound and the sink's latency. The third attempt follows a pause long
// enough for the device to be closed and the sink to sleep: its first click
// is heard whole too.
TEST_P(DesktopRouteTest, EveryClickHeardWholeAndEachPlayHeldUntilItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(StartGame(true, true));
    WriteWav(Game().WorkDir() / "Data" / "Sound" / "Click.wav",
             std::vector<int16_t>(static_cast<size_t>(Rate * Seconds), 12000), Rate);

    std::vector<Clock::duration> holds;
    AttemptAtAPlayersPace(0, holds);

    // Two card clicks 5 ms apart: the second waits in the queue while the
    // first plays.
    Desk().Click(board_.cells[2].center());
    std::this_thread::sleep_for(5ms);
    Desk().Click(board_.cells[3].center());
    Looks::Seen second;
    if (!Poll(6s, [&] {
            second = Look(board_.cells[2]);
            return second.kind == Looks::Seen::Face && Look(board_.cells[3]).kind == Looks::Seen::Face;
        }))
        Fail("expected both cards of the quick pair to show their faces");
    WaitForJudgementOf(2, second.pair);

    // A few seconds without a click: the program lets go of its stream, and
    // the server lets the headset sleep (after 5 s without a stream); the
    // next click wakes it. The null sink of the other route stays awake for
    // its recorder.
    EXPECT_EQ(server_->PlaybackStreams(), 1) << "the program's stream right after a click";
    std::this_thread::sleep_for(4500ms);
    EXPECT_EQ(server_->PlaybackStreams(), 0) << "the program still holds a stream after 4.5 s without a click";
    if (GetParam() == SoundServer::Kind::PipeWireHeadset
        && !Poll(10s, [&] { return server_->NodeState("headset") == "suspended"; }))
        ADD_FAILURE() << "the headset did not sleep; it is " << server_->NodeState("headset");
    AttemptAtAPlayersPace(4, holds);

    constexpr int Plays = 9;  // three attempts of two cards and a judgement
    Poll(10s, [&] {
        const Samples sofar = server_->RecordedSoFar();
        const auto b = Bursts(sofar, 6000, 0.001);
        double loud = 0;
        for (const auto& burst : b)
            loud += burst.length;
        return loud >= Plays * Seconds - 0.01 && sofar.Seconds() - (b.back().start + b.back().length) > 0.5;
    });
    const Samples heard = server_->StopRecording();
    ASSERT_GT(heard.rate, 0) << "no recording";
    const auto sounds = Bursts(heard, 6000, 0.001);
    std::cout << "Heard:" << BurstsText(sounds) << std::endl;
    const int plays = WholeClicks(sounds, Seconds);
    EXPECT_EQ(plays, Plays) << "every click of three attempts; heard:" << BurstsText(sounds);
    EXPECT_EQ(StderrLinesWith("sound"), 0) << "the server was there:\n" << Game().Stderr();
    const auto least = std::chrono::duration<double>(Seconds) + Latency();
    std::cout << "Held (ms):";
    for (const auto& held : holds)
        std::cout << ' ' << std::lround(std::chrono::duration<double, std::milli>(held).count());
    std::cout << std::endl;
    for (size_t i = 0; i < holds.size(); ++i)
        EXPECT_GE(holds[i], least) << "card click " << i << " held the game only "
                                   << std::chrono::duration<double, std::milli>(holds[i]).count()
                                   << " ms, less than the sound and the sink's latency";
    ChooseMenu(game_, 0, 2, 3, "Spiel > Beenden");
    ExpectCleanExit("after Spiel > Beenden");
}

INSTANTIATE_TEST_SUITE_P(Routes, DesktopRouteTest,
                         ::testing::Values(SoundServer::Kind::PipeWirePulse, SoundServer::Kind::PipeWireHeadset), name);
