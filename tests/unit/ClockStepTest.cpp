// The wall clock set while a game runs (by hand, by a time server): the
// game's seconds, its reveal delay and its final score must follow the time
// that really passed. Catches two cards left open for an hour after the
// clock went back, a judgement released at once after it went forward, and
// final times of 0, 1 or less (an error box for an infinite score, a score
// no game can reach taking row 1, a negative one shown) or of an hour.
#include "support/Program.h"

#include "platform/core/WallClock.h"

#include <ostream>
#include <random>
#include <string>

namespace {

// The watch alone: a steady clock in milliseconds and a wall clock in whole
// seconds that the case moves, each reading's step compared.
struct WatchStep {
    long long steadyMs;  // steady clock advanced by this before the reading
    long long wall;      // wall clock advanced (or set back) by this
    int step;            // the step the reading must report
};
struct WatchCase {
    const char* name;
    long long phaseMs;  // how far into its second the wall clock starts
    std::vector<WatchStep> readings;
};

void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

const WatchCase watchCases[] = {
    // Ticks of 10 ms across a turning second: no step, however the second
    // falls.
    {"TurningSecond", 995, {{10, 1, 0}, {10, 0, 0}, {990, 0, 0}, {10, 1, 0}}},
    {"WholeSecondsOfTicks", 0, {{1000, 1, 0}, {1000, 1, 0}, {5000, 5, 0}}},
    // Set back: by the hour, by one second, and right after the second
    // turned (the reading before is the least the clock may read).
    {"BackAnHour", 500, {{10, -3600, -3600}, {1000, 1, 0}}},
    {"BackOneSecond", 200, {{10, -1, -1}, {1000, 1, 0}}},
    {"BackAfterTheTurn", 995, {{10, 1, 0}, {10, -1, -1}}},
    // Forward by more than passed: an hour, and a second at every reading,
    // which only the anchor catches.
    {"ForwardAnHour", 500, {{10, 3600, 3600}, {1000, 1, 0}}},
    {"ForwardTwoSecondsInOne", 0, {{1000, 3, 2}}},
    {"ASecondAtEveryTick", 0, {{10, 1, 0}, {10, 1, 1}, {10, 1, 1}, {10, 1, 1}}},
    // Time that really passed is no step, however long.
    {"ADaySuspended", 0, {{86'400'000, 86'400, 0}}},
};

class WallClockWatchTest : public ::testing::TestWithParam<WatchCase> {
protected:
    void TearDown() override { platform::SetClockSource({}); }
};

}  // namespace

TEST_P(WallClockWatchTest, ReportsExactlyTheSteps)
{
    const WatchCase& c = GetParam();
    // The wall clock's true time in milliseconds; it reads whole seconds.
    long long steady = 5'000'000, trueWall = 1'700'000'000'000 + c.phaseMs;
    platform::SetClockSource([&] { return trueWall / 1000; }, [&] { return steady; });
    platform::WallClockWatch watch;
    EXPECT_EQ(watch.Read().step, 0);
    for (size_t i = 0; i < c.readings.size(); ++i) {
        const WatchStep& r = c.readings[i];
        steady += r.steadyMs;
        // The wall's own second advances with the steady clock; what the case
        // adds beyond that is the step.
        const long long before = trueWall / 1000;
        trueWall += r.steadyMs;
        const long long ticked = trueWall / 1000 - before;
        trueWall += (r.wall - ticked) * 1000;
        const platform::WallClockWatch::Reading reading = watch.Read();
        EXPECT_EQ(reading.seconds, static_cast<int>(trueWall / 1000)) << "reading " << i;
        EXPECT_EQ(reading.step, r.step) << "reading " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WallClockWatchTest, ::testing::ValuesIn(watchCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

enum class When {
    BetweenAttempts,  // before the first card of the attempt
    WhileWaiting,     // after its second card, while the two wait
};

struct GameStep {
    const char* name;
    int attempt;  // 1 … 8 of a faultless easy game
    When when;
    long long seconds;
};

// A faultless easy game takes 8 attempts of 2 s each: 16 s, so the final
// score is 400 + 210 000 / (8 × 16) = 2040.625, shown as 2041. The steps
// before the last attempt would end it at 0, 1 and −1 s.
void PrintTo(const GameStep& c, std::ostream* os) { *os << c.name; }

const GameStep gameSteps[] = {
    {"BackAnHourWhileCardsWait", 3, When::WhileWaiting, -3600},
    {"BackAnHourWhileTheLastPairWaits", 8, When::WhileWaiting, -3600},
    {"BackASecondWhileCardsWait", 2, When::WhileWaiting, -1},
    {"BackAnHourBetweenAttempts", 4, When::BetweenAttempts, -3600},
    {"ForwardAnHourBetweenAttempts", 4, When::BetweenAttempts, 3600},
    {"ForwardAnHourWhileCardsWait", 5, When::WhileWaiting, 3600},
    {"ToElapsedZero", 8, When::BetweenAttempts, -16},
    {"ToElapsedOne", 8, When::BetweenAttempts, -15},
    {"ToElapsedMinusOne", 8, When::BetweenAttempts, -17},
};

class ClockStep : public ProgramTest, public ::testing::WithParamInterface<GameStep> {
protected:
    // Seconds that really passed since the game started.
    long long real = 0;
    void Pass(int seconds)
    {
        Advance(seconds);
        real += seconds;
    }
    void ExpectShown(const std::string& when)
    {
        EXPECT_EQ(Game->lbl_Time.Caption(), std::to_string(real)) << when;
    }
};

}  // namespace

TEST_P(ClockStep, TheGameGoesByTheTimeThatReallyPassed)
{
    const GameStep& c = GetParam();
    StartGame(true);
    for (int k = 1; k <= 8; ++k) {
        const std::string at = "attempt " + std::to_string(k);
        if (k == c.attempt && c.when == When::BetweenAttempts)
            StepWallClock(c.seconds);
        Tick();
        ExpectShown(at + ", before its cards");
        ClickCard(2 * k - 1);
        ClickCard(2 * k);
        ASSERT_TRUE(awaitingJudge) << at;
        if (k == c.attempt && c.when == When::WhileWaiting)
            StepWallClock(c.seconds);
        // The two cards stay open one second and are judged at the second.
        Tick();
        EXPECT_TRUE(awaitingJudge) << at << ": judged at once";
        Pass(1);
        Tick();
        ExpectShown(at + ", one second after its second card");
        EXPECT_TRUE(awaitingJudge) << at << ": judged after one second";
        Pass(1);
        Tick();
        ASSERT_FALSE(awaitingJudge) << at << ": still waiting two seconds after its second card";
        EXPECT_EQ(pairsFound, k) << at;
        if (k < 8)
            ExpectShown(at + ", judged");
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(gamesPlayed, 1);
    EXPECT_EQ(elapsed, 16.0);
    EXPECT_EQ(Game->lbl_Time.Caption(), "16");
    EXPECT_EQ(Game->lbl_Punkte.Caption(), "2041");
    EXPECT_TRUE(Highscore->Visible());
    EXPECT_EQ(Highscore->PointsLabel(1).Caption(), "2041");
    EXPECT_EQ(hsPoints[0], 2041.0);
    ExpectInvariants();
}

INSTANTIATE_TEST_SUITE_P(Steps, ClockStep, ::testing::ValuesIn(gameSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// Random steps of the wall clock at random moments of many games, misses
// among the pairs: the seconds shown never go back and stay within a second
// of the real ones, every attempt is judged within two real seconds of its
// second card, and every final time is at least two seconds an attempt, so
// that no score beyond what a game can reach enters the list. The seed is
// printed so that a failure repeats.
TEST_F(ProgramTest, RandomWallClockStepsLeaveEveryGamePossible)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const long long steps[] = {-86'400, -3600, -60, -17, -2, -1, 2, 5, 3600, 86'400};
    auto maybeStep = [&] {
        if (random() % 3 == 0)
            StepWallClock(steps[random() % std::size(steps)]);
    };
    StartGame(true);
    for (int game = 1; game <= 5; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        if (game > 1)
            Game->game.Click();
        long long real = 0;
        int shown = 0;
        auto tick = [&] {
            Tick();
            const int now = std::stoi(Game->lbl_Time.Caption());
            EXPECT_GE(now, shown) << "the seconds went back";
            EXPECT_LE(now, real + 1) << "real " << real;
            EXPECT_GE(now, real) << "real " << real;
            shown = now;
        };
        for (int k = 1; k <= 8; ++k) {
            const int misses = k < 8 ? static_cast<int>(random() % 2) : 0;
            for (int attempt = 0; attempt <= misses; ++attempt) {
                const bool miss = attempt < misses;
                maybeStep();
                tick();
                ClickCard(2 * k - 1);
                maybeStep();
                tick();
                ClickCard(miss ? 2 * k + 2 : 2 * k);
                ASSERT_TRUE(awaitingJudge);
                int waited = 0;
                while (awaitingJudge) {
                    ASSERT_LT(waited, 2) << "attempt of pair " << k << " waits longer than its delay";
                    maybeStep();
                    Advance(1);
                    ++real;
                    ++waited;
                    tick();
                }
            }
        }
        ASSERT_EQ(pairsFound, 8);
        EXPECT_GE(elapsed, 2 * attempts);
        EXPECT_LE(score, 400 + 210000 / (8.0 * 16));
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(gamesPlayed, 5);
    for (int row = 1; row <= 5; ++row)
        EXPECT_LE(hsPoints[row - 1], 2041.0) << "row " << row;
}
