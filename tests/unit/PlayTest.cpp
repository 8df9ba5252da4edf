// Whole games played through real card clicks and clock ticks: what every
// click and every judgement shows, the found tray, the three clicks of an
// attempt, the final score and what is left once the game has ended.
#include "support/Program.h"


#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// One attempt of a scripted game and what the player must see after its
// judgement. A tray of (0, 0) marks a miss.
struct Step {
    int first, second;
    const char* points;
    const char* attempts;
    int trayLeft, trayTop;
};

struct ScriptedGame {
    const char* name;
    bool easy;
    std::vector<Step> steps;
    int idleBeforeLast;  // seconds the player waits before the last attempt
    const char* finalPoints;
    const char* finalSeconds;
};

// Eight pairs in eight attempts, half of them turned even card first; the
// fifth pair opens the tray's second column.
const std::vector<Step> easyPerfect = {
    {1, 2, "50", "1", 489, 10},    {4, 3, "100", "2", 489, 80},   {5, 6, "150", "3", 489, 150},
    {8, 7, "200", "4", 489, 220},  {9, 10, "250", "5", 564, 10},  {12, 11, "300", "6", 564, 80},
    {13, 14, "350", "7", 564, 150}, {16, 15, "400", "8", 564, 220},
};

// Misses before any points (free), misses that cost 10 each, a miss at 10
// points that leaves 0 and one at 0 that stays 0; two odd cards, and an
// odd and an even card of different pairs, are misses.
const std::vector<Step> easyWithMisses = {
    {1, 3, "0", "1", 0, 0},         {1, 2, "50", "2", 489, 10},     {3, 5, "40", "3", 0, 0},
    {4, 6, "30", "4", 0, 0},        {5, 8, "20", "5", 0, 0},        {7, 9, "10", "6", 0, 0},
    {6, 3, "0", "7", 0, 0},         {4, 5, "0", "8", 0, 0},         {3, 4, "50", "9", 489, 80},
    {5, 6, "100", "10", 489, 150},  {7, 8, "150", "11", 489, 220},  {10, 9, "200", "12", 564, 10},
    {11, 12, "250", "13", 564, 80}, {14, 13, "300", "14", 564, 150}, {15, 16, "350", "15", 564, 220},
};

// Eighteen pairs and two misses taken while there are points; the tenth
// pair opens the second column.
const std::vector<Step> hardTwoMisses = {
    {1, 2, "70", "1", 724, 10},       {3, 5, "60", "2", 0, 0},          {6, 4, "50", "3", 0, 0},
    {4, 3, "120", "4", 724, 80},      {5, 6, "190", "5", 724, 150},     {8, 7, "260", "6", 724, 220},
    {9, 10, "330", "7", 724, 290},    {12, 11, "400", "8", 724, 360},   {13, 14, "470", "9", 724, 430},
    {16, 15, "540", "10", 724, 500},  {17, 18, "610", "11", 724, 570},  {20, 19, "680", "12", 799, 10},
    {21, 22, "750", "13", 799, 80},   {24, 23, "820", "14", 799, 150},  {25, 26, "890", "15", 799, 220},
    {28, 27, "960", "16", 799, 290},  {29, 30, "1030", "17", 799, 360}, {32, 31, "1100", "18", 799, 430},
    {33, 34, "1170", "19", 799, 500}, {36, 35, "1240", "20", 799, 570},
};

void PrintTo(const ScriptedGame& g, std::ostream* os) { *os << g.name; }

const ScriptedGame games[] = {
    // 400 + 210000 / (8 × 16) = 2040.625
    {"EasyEightAttemptsSixteenSeconds", true, easyPerfect, 0, "2041", "16"},
    // 400 + 210000 / (8 × 20) = 1712.5: the half goes away from zero
    {"EasyEightAttemptsTwentySeconds", true, easyPerfect, 4, "1713", "20"},
    // 350 + 210000 / (15 × 30) = 816.67
    {"EasyWithMissesAtZeroAndAtTen", true, easyWithMisses, 0, "817", "30"},
    // 1240 + 2100000 / (20 × 60) = 2990
    {"HardTwentyAttemptsSixtySeconds", false, hardTwoMisses, 20, "2990", "60"},
};

class PlayTest : public ProgramTest {
protected:
    std::string Seconds() const { return std::to_string(now - start_); }

    // A tick, and the seconds it must show.
    void TickAndCheckClock()
    {
        Tick();
        EXPECT_EQ(Game->lbl_Time.Caption(), Seconds());
        EXPECT_TRUE(StatusLineReadable());
        ExpectInvariants();
    }

    // A card on the board, face down, that is not part of the open attempt.
    int AnotherCardOnBoard(int a, int b) const
    {
        const int cards = easyMode ? 16 : 36;
        for (int n = 1; n <= cards; ++n)
            if (n != a && n != b && !pairFound[PairOfCard(n) - 1] && !faceUp[n - 1])
                return n;
        return 0;
    }

    void PlayStep(const Step& s)
    {
        SCOPED_TRACE("attempt " + std::string(s.attempts) + ": cards " + std::to_string(s.first) + ", " +
                     std::to_string(s.second));
        const int playsBefore = sound.plays;
        TickAndCheckClock();

        ClickCard(s.first);
        EXPECT_EQ(sound.plays, playsBefore + 1);
        EXPECT_EQ(openCount, 1);
        EXPECT_FALSE(Game->Card(s.first).Enabled());
        EXPECT_TRUE(ShowsPicture(Game->Card(s.first), FacePath(PairOfCard(s.first))));
        EXPECT_TRUE(CardLooksRight(s.first));
        EXPECT_FALSE(awaitingJudge);
        ExpectInvariants();

        ClickCard(s.second);
        EXPECT_EQ(sound.plays, playsBefore + 2);
        EXPECT_EQ(openCount, 2);
        EXPECT_FALSE(Game->Card(s.second).Enabled());
        EXPECT_TRUE(ShowsPicture(Game->Card(s.second), FacePath(PairOfCard(s.second))));
        EXPECT_TRUE(CardLooksRight(s.second));
        EXPECT_TRUE(awaitingJudge);
        EXPECT_EQ(secondPickTime, nowTime);
        ExpectInvariants();

        // A third card while two are open: no face, no sound, no count.
        if (const int other = AnotherCardOnBoard(s.first, s.second)) {
            ClickCard(other);
            EXPECT_EQ(sound.plays, playsBefore + 2);
            EXPECT_TRUE(Game->Card(other).Enabled());
            EXPECT_TRUE(ShowsPicture(Game->Card(other), "Data\\Pics\\leer.jpg"));
            EXPECT_TRUE(CardLooksRight(other));
            EXPECT_EQ(openCount, 2);
            ExpectInvariants();
        }

        // One second later the cards are still open.
        Advance(1);
        TickAndCheckClock();
        EXPECT_EQ(sound.plays, playsBefore + 2);
        EXPECT_EQ(openCount, 2);

        // Every judgement writes both labels, even where a value did not
        // change: scribble on them so that a label left alone shows.
        Game->lbl_Punkte.SetCaption("?");
        Game->lbl_Klick.SetCaption("?");
        Advance(1);
        TickAndCheckClock();
        EXPECT_EQ(sound.plays, playsBefore + 3) << "one click per card and one at the judgement";
        EXPECT_EQ(openCount, 0);
        EXPECT_EQ(oddPick, 0);
        EXPECT_EQ(evenPick, 0);
        EXPECT_EQ(Game->lbl_Klick.Caption(), s.attempts);
        // The last pair's label holds the final score, checked by the caller.
        const bool last = pairsFound == (easyMode ? 8 : 18);
        if (!last) {
            EXPECT_EQ(Game->lbl_Punkte.Caption(), s.points);
        }

        const int odd = s.first % 2 ? s.first : s.second;
        const int even = s.first % 2 ? s.second : s.first;
        if (s.trayLeft != 0) {
            // The odd card goes to the tray, whichever card was turned first.
            const platform::Picture& tray = Game->Card(odd);
            EXPECT_EQ(tray.Left(), s.trayLeft);
            EXPECT_EQ(tray.Top(), s.trayTop);
            EXPECT_EQ(tray.Width(), 60);
            EXPECT_EQ(tray.Height(), 60);
            EXPECT_TRUE(tray.Visible());
            EXPECT_FALSE(tray.Enabled());
            EXPECT_TRUE(ShowsPicture(tray, FacePath(PairOfCard(odd))));
            EXPECT_TRUE(CardLooksRight(odd));
            EXPECT_FALSE(Game->Card(even).Visible());
        } else {
            for (int n : {s.first, s.second}) {
                EXPECT_TRUE(Game->Card(n).Enabled()) << "card " << n;
                EXPECT_TRUE(Game->Card(n).Visible()) << "card " << n;
                EXPECT_TRUE(ShowsPicture(Game->Card(n), "Data\\Pics\\leer.jpg")) << "card " << n;
                EXPECT_TRUE(CardLooksRight(n));
                EXPECT_EQ(Game->Card(n).Width(), 100) << "card " << n;
            }
        }
        ExpectInvariants();
    }

    void StartScripted(bool easy)
    {
        StartGame(easy);
        start_ = now;
        ASSERT_EQ(Game->lbl_Time.Caption(), "0");
        ASSERT_EQ(Game->lbl_Punkte.Caption(), "0");
        ASSERT_EQ(Game->lbl_Klick.Caption(), "0");
        ExpectInvariants();
    }

private:
    long long start_ = 0;
};

}  // namespace

class WholeGameTest : public PlayTest, public ::testing::WithParamInterface<ScriptedGame> {};

// Catches faults anywhere along a game: wrong points or attempts, a tray
// slot off by a row or column, the even card put in the tray, a missing or
// extra click, a judgement released early or twice, a wrong final score or
// rounding, and a clock or board that still changes after the end.
TEST_P(WholeGameTest, PlayedToTheEndThroughClicksAndTicks)
{
    const ScriptedGame& g = GetParam();
    StartScripted(g.easy);
    for (size_t i = 0; i < g.steps.size(); ++i) {
        if (i + 1 == g.steps.size())
            Advance(g.idleBeforeLast);
        PlayStep(g.steps[i]);
        if (HasFatalFailure())
            return;
    }

    EXPECT_EQ(Game->lbl_Punkte.Caption(), g.finalPoints);
    EXPECT_EQ(Game->lbl_Klick.Caption(), g.steps.back().attempts);
    EXPECT_EQ(Game->lbl_Time.Caption(), g.finalSeconds);
    EXPECT_EQ(pairsFound, g.easy ? 8 : 18);
    EXPECT_EQ(sound.plays, 3 * static_cast<int>(g.steps.size()));
    EXPECT_FALSE(Game->tm_Timer.Enabled());
    EXPECT_EQ(gamesPlayed, 1);
    EXPECT_TRUE(Highscore->Visible());
    EXPECT_TRUE(Game->Visible());
    EXPECT_TRUE(errors.empty()) << errors.front();

    // The window system's own timer, given time to fire: nothing moves.
    const std::string seconds = Game->lbl_Time.Caption();
    const std::string points = Game->lbl_Punkte.Caption();
    const int width = Game->Width();
    const int sek = Game->lbl_Sek.Left();
    const int plays = sound.plays;
    Advance(7);
    QTest::qWait(80);
    EXPECT_EQ(Game->lbl_Time.Caption(), seconds);
    EXPECT_EQ(Game->lbl_Punkte.Caption(), points);
    EXPECT_EQ(Game->Width(), width);
    EXPECT_EQ(Game->lbl_Sek.Left(), sek);
    EXPECT_EQ(sound.plays, plays);
    EXPECT_EQ(gamesPlayed, 1);
}

INSTANTIATE_TEST_SUITE_P(Games, WholeGameTest, ::testing::ValuesIn(games),
                         [](const ::testing::TestParamInfo<ScriptedGame>& info) { return info.param.name; });

// Catches a face that is only scheduled for painting: the click sound holds
// the thread, so a face not painted before it starts stays invisible for
// the whole click. The hook looks at what the window really shows on the
// screen at the moment the sound plays.
TEST_F(PlayTest, FaceIsOnTheScreenWhileTheClickSounds)
{
    StartScripted(true);
    QCoreApplication::processEvents();
    QWidget* window = Game->Window();
    for (int n : {5, 8}) {
        QWidget* card = Game->Card(n).Widget();
        const QPoint at = card->mapTo(window, QPoint(0, 0));
        QImage shown;
        sound.onPlay = [&] { shown = window->screen()->grabWindow(window->winId(), at.x(), at.y(), 100, 100).toImage(); };

        const QImage before = window->screen()->grabWindow(window->winId(), at.x(), at.y(), 100, 100).toImage();
        ClickCard(n);
        ASSERT_FALSE(shown.isNull()) << "card " << n << ": no sound played";

        // What the card should look like, face and back, at its size.
        const QImage face = ReferencePicture(FacePath(PairOfCard(n)), QSize(100, 100));
        const QImage back = ReferencePicture("Data\\Pics\\leer.jpg", QSize(100, 100));
        auto distance = [](const QImage& a, const QImage& b) { return MeanDifference(a, b); };
        // The screen showed the back before the click, so this compares
        // two states of the same place.
        ASSERT_LT(distance(before, back), distance(before, face)) << "card " << n;
        EXPECT_LT(distance(shown, face), SamePictureLimit) << "card " << n;
        EXPECT_GT(distance(shown, back), distance(shown, face) + 10.0) << "card " << n;
    }
}
