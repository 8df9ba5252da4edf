// The 10 ms clock: when a waiting attempt is released, what the releasing
// call looks like from inside, the window widening tick by tick, "sek."
// stepping right with the digits, and ticks that change nothing painting
// nothing.
#include "support/Program.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// A waiting attempt and the clock readings of the ticks that follow it.
struct ReleaseCase {
    const char* name;
    int clicksAt;            // clock, in seconds after the last tick, when the two cards are clicked
    std::vector<int> ticks;  // clock of each following tick, in seconds after that same tick
    int releasingTick;       // index into ticks of the tick that must judge
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

const ReleaseCase releaseCases[] = {
    // A tick one second later releases nothing; the first tick two seconds
    // later does, and only that one.
    {"StepByStep", 0, {0, 0, 1, 1, 2, 2, 3, 4}, 4},
    // A long gap between ticks: the first tick releases.
    {"AfterLongGap", 0, {5, 5, 6}, 0},
    // The cards are turned a second after the last tick: the waiting time
    // counts from that tick's reading, as no tick runs during the clicks.
    {"ClockNotReadByTheClick", 1, {1, 2, 2}, 1},
};

class ReleaseTest : public ProgramTest, public ::testing::WithParamInterface<ReleaseCase> {};

// Catches a judgement released a second early or late, released twice, or
// judged without its own click.
TEST_P(ReleaseTest, JudgedAtTheFirstTickTwoSecondsAfterTheSecondCard)
{
    const ReleaseCase& c = GetParam();
    StartGame(true);
    const long long t = now;
    Tick();
    now = t + c.clicksAt;
    ClickCard(1);
    ClickCard(3);
    ASSERT_EQ(sound.plays, 2);
    ASSERT_TRUE(awaitingJudge);
    for (size_t i = 0; i < c.ticks.size(); ++i) {
        now = t + c.ticks[i];
        Tick();
        const bool judged = static_cast<int>(i) >= c.releasingTick;
        EXPECT_EQ(sound.plays, judged ? 3 : 2) << "tick " << i << " at +" << c.ticks[i];
        EXPECT_EQ(openCount, judged ? 0 : 2) << "tick " << i;
        EXPECT_EQ(attempts, judged ? 1.0 : 0.0) << "tick " << i;
        EXPECT_EQ(awaitingJudge, !judged) << "tick " << i;
        ExpectInvariants();
    }
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Clock, ReleaseTest, ::testing::ValuesIn(releaseCases),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

struct SoundMoment {
    int openCount;
    bool judgeReady;
    bool awaitingJudge;
};

// The game clock, the delayed judgement and the growth, in the windows.
class GameClock : public ProgramTest {};

// Catches a releasing call that skips the count or the sound, that judges
// before it has played, or that relies on a file name set only once: the
// name is spoiled before the release and must be set again for the play.
TEST_F(GameClock, ReleasingCallCountsToThreeAndClicksBeforeJudging)
{
    StartGame(true);
    std::vector<SoundMoment> moments;
    sound.onPlay = [&] { moments.push_back({openCount, judgeReady, awaitingJudge}); };
    Tick();
    ClickCard(7);
    ClickCard(8);
    Game->mp_Play.FileName = "Data\\Sound\\nothing.wav";
    Advance(2);
    Tick();
    ASSERT_EQ(moments.size(), 3u);
    EXPECT_EQ(moments[0].openCount, 1);
    EXPECT_EQ(moments[1].openCount, 2);
    EXPECT_EQ(moments[2].openCount, 3);
    EXPECT_FALSE(moments[1].judgeReady);
    EXPECT_TRUE(moments[2].judgeReady);
    EXPECT_FALSE(moments[2].awaitingJudge);
    EXPECT_EQ(pairsFound, 1) << "the pair is taken after the third click";
    EXPECT_EQ(openCount, 0);
    EXPECT_EQ(Game->mp_Play.FileName, "Data\\Sound\\Click.wav");
    EXPECT_TRUE(errors.empty()) << errors.front();
    ExpectInvariants();
}

// Widths of the game window tick by tick while it opens one tray column.
struct Growth {
    const char* name;
    bool easy;
    int pairsBefore;  // pairs already in the tray, the window at rest
    int from, to;     // outer widths
    int ticks;        // ticks from the judging tick (included) to the last change
};

void PrintTo(const Growth& g, std::ostream* os) { *os << g.name; }

const Growth growths[] = {
    {"EasyFirstColumn", true, 0, 476, 565, 30},
    {"EasySecondColumn", true, 4, 565, 641, 26},
    {"HardFirstColumn", false, 0, 711, 800, 30},
    {"HardSecondColumn", false, 9, 800, 875, 25},
};

class GrowthTest : public ProgramTest, public ::testing::WithParamInterface<Growth> {
protected:
    // Ticks until the width rests; returns the width after every tick,
    // starting with the given first one.
    std::vector<int> TickUntilAtRest(std::vector<int> widths)
    {
        for (int i = 0; i < 200; ++i) {
            Tick();
            if (Game->Width() == widths.back())
                break;
            widths.push_back(Game->Width());
            EXPECT_EQ(shownWidth, Game->Width());
            EXPECT_EQ(Game->Window()->width(), Game->Width() - 2 * platform::Form::FrameWidth);
        }
        return widths;
    }
};

// Catches a wrong step, a target overshot or missed, a step skipped on the
// judging tick, and a window that goes on growing once the column fits.
TEST_P(GrowthTest, WidensThreePixelsATickUntilTheColumnFits)
{
    const Growth& g = GetParam();
    StartGame(g.easy);
    for (int k = 1; k <= g.pairsBefore; ++k) {
        Attempt(2 * k - 1, 2 * k);
        TickUntilAtRest({Game->Width()});
    }
    ASSERT_EQ(Game->Width(), g.from);

    const int k = g.pairsBefore + 1;
    Attempt(2 * k - 1, 2 * k);  // its last tick judges and already widens
    ASSERT_EQ(pairsFound, k);
    const std::vector<int> widths = TickUntilAtRest({Game->Width()});

    std::vector<int> expected;
    for (int w = g.from + 3; w < g.to; w += 3)
        expected.push_back(w);
    expected.push_back(g.to);
    EXPECT_EQ(widths, expected);
    EXPECT_EQ(static_cast<int>(widths.size()), g.ticks);

    for (int i = 0; i < 40; ++i)
        Tick();
    EXPECT_EQ(Game->Width(), g.to) << "the window stays at the column's width";
    ExpectInvariants();
}

INSTANTIATE_TEST_SUITE_P(Clock, GrowthTest, ::testing::ValuesIn(growths),
                         [](const ::testing::TestParamInfo<Growth>& info) { return info.param.name; });

// Catches growth that reads the tray column instead of the tray count, or
// that starts with a miss.
TEST_F(GameClock, WindowDoesNotGrowWhileTheTrayIsEmpty)
{
    for (bool easy : {true, false}) {
        SCOPED_TRACE(easy ? "Leicht" : "Schwer");
        PlayLevel(easy);
        const int base = easy ? 476 : 711;
        Attempt(1, 3);  // a miss: counted, nothing in the tray
        ASSERT_EQ(attempts, 1.0);
        for (int col : {0, 1}) {
            trayCol = col;
            for (int i = 0; i < 40; ++i)
                Tick();
            EXPECT_EQ(Game->Width(), base) << "trayCol " << col;
            EXPECT_EQ(shownWidth, base) << "trayCol " << col;
        }
        trayCol = 0;
    }
}

struct SecondsCase {
    int elapsed;
    int sekLeft;
};

// Catches a wrong boundary of the digit steps, a step missing past four
// digits or added at five, and "sek." moving back; and, as the player sees
// it, a status line that leaves the window or runs into itself as the
// seconds gain digits, in either level.
TEST_F(GameClock, SecondsLabelStepsRightWithEachDigit)
{
    for (bool easy : {true, false}) {
        SCOPED_TRACE(easy ? "Leicht" : "Schwer");
        app.reset();
        StartGame(easy);
        const long long start = now;
        const SecondsCase cases[] = {{0, 372},   {9, 372},    {10, 382},  {99, 382},    {100, 392},
                                     {999, 392}, {1000, 402}, {9999, 402}, {10000, 402}, {123456, 402}};
        for (const SecondsCase& c : cases) {
            now = start + c.elapsed;
            Tick();
            EXPECT_EQ(Game->lbl_Time.Caption(), std::to_string(c.elapsed));
            EXPECT_EQ(Game->lbl_Sek.Left(), c.sekLeft) << c.elapsed << " s";
            EXPECT_EQ(Game->lbl_Time.Left(), 360);
            // From 10000 s on "sek." has no further step and meets the
            // fifth digit.
            if (c.elapsed < 10000) {
                EXPECT_TRUE(StatusLineReadable()) << c.elapsed << " s";
            }
        }
    }
}

// Counts paint work on every widget of a window.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* window)
    {
        window->installEventFilter(this);
        for (QWidget* w : window->findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    int events = 0;
    QStringList who;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest) {
            ++events;
            who << o->metaObject()->className();
        }
        return false;
    }
};

// Catches a tick that rewrites the seconds, moves "sek." or sets the width
// to what they already are in a way that makes the window repaint: a
// hundred ticks a second would keep the window painting all the time.
TEST_F(GameClock, TickThatChangesNothingPaintsNothing)
{
    StartGame(true);
    const long long start = now;
    QCoreApplication::processEvents();
    PaintCounter paints(Game->Window());

    auto paintsOfTick = [&] {
        QCoreApplication::processEvents();
        paints.events = 0;
        paints.who.clear();
        Tick();
        QCoreApplication::processEvents();
        return paints.events;
    };

    EXPECT_EQ(paintsOfTick(), 0) << "same second as the new game: " << paints.who.join(' ').toStdString();
    for (int elapsed : {1, 15, 150}) {
        now = start + elapsed;
        EXPECT_GT(paintsOfTick(), 0) << elapsed << " s: the new seconds must show";
        EXPECT_EQ(paintsOfTick(), 0) << "second tick at " << elapsed << " s: " << paints.who.join(' ').toStdString();
    }

    // With a pair in the tray and the window at its width.
    Attempt(1, 2);
    for (int i = 0; i < 40; ++i)
        Tick();
    ASSERT_EQ(Game->Width(), 565);
    EXPECT_EQ(paintsOfTick(), 0) << "window at rest: " << paints.who.join(' ').toStdString();
}

// Shows that the window system's own timer drives the game: without a
// tick from the test the seconds move on while the event loop runs.
TEST_F(GameClock, WindowSystemTimerTicksTheRunningGame)
{
    StartGame(true);
    ASSERT_TRUE(Game->tm_Timer.Enabled());
    EXPECT_EQ(Game->tm_Timer.Interval(), 10);
    Advance(3);
    QTest::qWait(80);
    EXPECT_EQ(Game->lbl_Time.Caption(), "3");
}

}  // namespace
