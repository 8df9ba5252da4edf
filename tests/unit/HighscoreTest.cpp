// The ten-place high-score list, fed by real ends of games: what enters,
// where equal points end up, game numbers and levels, and the window's rows.
#include "support/Program.h"

#include <string>
#include <vector>

namespace {

struct Row {
    double points;
    int game;
    int level;  // 1 "Schwer", 2 "Leicht"
};

bool operator==(const Row& a, const Row& b) { return a.points == b.points && a.game == b.game && a.level == b.level; }
void PrintTo(const Row& r, std::ostream* os) { *os << "{" << r.points << ", game " << r.game << ", level " << r.level << "}"; }

// A game and how it is played: misses taken at 0 points, misses taken after
// the first pair (10 points each), and the seconds it lasts.
struct Play {
    bool easy;
    int freeMisses;
    int costlyMisses;
    int seconds;
};

class HighscoreTest : public ProgramTest {
protected:
    // Plays one whole game through clicks and ticks: the first from the
    // start window, later ones from the game window's menu.
    void PlayGame(const Play& p)
    {
        if (!Game) {
            ASSERT_TRUE(CreateWindows());
        }
        if (!Game->Visible()) {
            app->MainForm()->Show();
            (p.easy ? Begin->leicht : Begin->schwer).Click();
            Begin->BtBtn_Game.Click();
        } else if (p.easy != easyMode)
            (p.easy ? Game->Leicht : Game->Schwer).Click();
        else
            Game->game.Click();
        const long long start = now;
        const int pairs = p.easy ? 8 : 18;
        ASSERT_GE(p.seconds, 2 * (pairs + p.freeMisses + p.costlyMisses));
        for (int i = 0; i < p.freeMisses; ++i)
            Attempt(3, 5);
        Attempt(1, 2);
        for (int i = 0; i < p.costlyMisses; ++i)
            Attempt(3, 5);
        for (int k = 2; k <= pairs; ++k) {
            if (k == pairs)
                now = start + p.seconds - 2;
            Attempt(2 * k, 2 * k - 1);
        }
        ASSERT_EQ(pairsFound, pairs);
        ASSERT_FALSE(Game->tm_Timer.Enabled()) << "the game has ended";
        ASSERT_TRUE(errors.empty()) << errors.front();
    }

    static void Preset(const std::vector<Row>& rows, int finished)
    {
        for (int i = 0; i < 10; ++i) {
            const Row r = i < static_cast<int>(rows.size()) ? rows[i] : Row{0, 0, 0};
            hsPoints[i] = r.points;
            hsGame[i] = r.game;
            hsLevel[i] = r.level;
        }
        gamesPlayed = finished;
    }

    static std::vector<Row> Table()
    {
        std::vector<Row> rows;
        for (int i = 0; i < 10; ++i)
            rows.push_back({hsPoints[i], hsGame[i], hsLevel[i]});
        return rows;
    }

    static std::vector<Row> Padded(std::vector<Row> rows)
    {
        rows.resize(10, Row{0, 0, 0});
        return rows;
    }

    // Each row of the window shows its table row; empty rows keep "----".
    static void ExpectWindowShows(const std::vector<Row>& rows)
    {
        for (int k = 1; k <= 10; ++k) {
            const Row r = k <= static_cast<int>(rows.size()) ? rows[k - 1] : Row{0, 0, 0};
            const bool filled = r.points != 0;
            EXPECT_EQ(Highscore->GameLabel(k).Caption(), filled ? std::to_string(r.game) : "----") << "row " << k;
            EXPECT_EQ(Highscore->PointsLabel(k).Caption(), filled ? std::to_string(static_cast<int>(r.points)) : "----")
                << "row " << k;
            EXPECT_EQ(Highscore->LevelLabel(k).Caption(), !filled ? "----" : r.level == 2 ? "Leicht" : "Schwer")
                << "row " << k;
        }
    }
};

struct FirstGame {
    const char* name;
    Play play;
    const char* points;
    int level;
};

void PrintTo(const FirstGame& f, std::ostream* os) { *os << f.name; }

const FirstGame firstGames[] = {
    // 400 + 210000 / (8 × 16) = 2040.625
    {"Leicht", {true, 0, 0, 16}, "2041", 2},
    // 1260 + 2100000 / (18 × 100) = 2426.67
    {"Schwer", {false, 0, 0, 100}, "2427", 1},
};

class FirstGameTest : public HighscoreTest, public ::testing::WithParamInterface<FirstGame> {};

// Catches a first game that is not game 1, the unrounded score stored, the
// level codes swapped, or empty rows written over.
TEST_P(FirstGameTest, TakesRowOneAndLeavesTheRestEmpty)
{
    const FirstGame& f = GetParam();
    PlayGame(f.play);
    EXPECT_EQ(Game->lbl_Punkte.Caption(), f.points);
    EXPECT_EQ(gamesPlayed, 1);
    EXPECT_EQ(Table(), Padded({{std::stod(f.points), 1, f.level}}));
    ExpectWindowShows({{std::stod(f.points), 1, f.level}});
    EXPECT_TRUE(Highscore->Visible());
}

INSTANTIATE_TEST_SUITE_P(Highscore, FirstGameTest, ::testing::ValuesIn(firstGames),
                         [](const ::testing::TestParamInfo<FirstGame>& info) { return info.param.name; });

// A full table whose row 10 holds 700, and ten games finished.
const std::vector<Row> fullTo700 = {{1600, 3, 1}, {1500, 1, 2}, {1400, 7, 2}, {1300, 2, 1}, {1200, 9, 2},
                                    {1100, 4, 2}, {1000, 10, 1}, {900, 5, 2}, {800, 6, 2}, {700, 8, 2}};

struct Boundary {
    const char* name;
    Play play;
    bool enters;
};

void PrintTo(const Boundary& b, std::ostream* os) { *os << b.name; }

const Boundary boundaries[] = {
    // 370 + 210000 / (12 × 53) = 700.19: shown 700, above 700
    {"Above700ShownAs700Enters", {true, 1, 3, 53}, true},
    // 370 + 210000 / (13 × 49) = 699.67: shown 700, below 700
    {"Below700ShownAs700StaysOut", {true, 2, 3, 49}, false},
};

class BoundaryTest : public HighscoreTest, public ::testing::WithParamInterface<Boundary> {};

// Catches the rounded score compared with row 10 instead of the real one,
// in either direction, and ">=" in place of ">".
TEST_P(BoundaryTest, RowTenIsComparedWithTheUnroundedScore)
{
    const Boundary& b = GetParam();
    ASSERT_TRUE(CreateWindows());
    Preset(fullTo700, 10);
    PlayGame(b.play);
    EXPECT_EQ(Game->lbl_Punkte.Caption(), "700");
    EXPECT_EQ(gamesPlayed, 11);
    std::vector<Row> expected = fullTo700;
    if (b.enters)
        expected[9] = {700, 11, 2};
    EXPECT_EQ(Table(), expected);
    ExpectWindowShows(expected);
}

INSTANTIATE_TEST_SUITE_P(Highscore, BoundaryTest, ::testing::ValuesIn(boundaries),
                         [](const ::testing::TestParamInfo<Boundary>& info) { return info.param.name; });

// The same boundary at the values an end of game can't reach exactly,
// handed to the list the way the end of game hands them over.
TEST_F(HighscoreTest, ScoresJustAboveAndBelowRowTenAtTheSameShownPoints)
{
    ASSERT_TRUE(CreateWindows());
    struct {
        double score;
        bool enters;
    } cases[] = {{700.4, true}, {699.6, false}, {700.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        Preset(fullTo700, 11);
        easyMode = false;
        score = c.score;
        Game->lbl_Punkte.SetCaption("700");
        Game->UpdateHighscore();
        std::vector<Row> expected = fullTo700;
        if (c.enters)
            expected[9] = {700, 11, 1};
        EXPECT_EQ(Table(), expected);
        EXPECT_EQ(Highscore->PointsLabel(10).Caption(), "700");
        EXPECT_EQ(Highscore->GameLabel(10).Caption(), c.enters ? "11" : "8");
        EXPECT_EQ(Highscore->LevelLabel(10).Caption(), c.enters ? "Schwer" : "Leicht");
    }
}

struct Ordering {
    const char* name;
    std::vector<Row> before;
    Play play;
    const char* shown;
    std::vector<Row> after;
};

void PrintTo(const Ordering& o, std::ostream* os) { *os << o.name; }

const Ordering orderings[] = {
    // 400 + 210000 / (10 × 42) = 900
    {"NewRowBelowTwoEqualOnes", {{1200, 1, 2}, {1000, 2, 2}, {1000, 3, 2}}, {true, 2, 0, 42}, "900",
     {{1200, 1, 2}, {1000, 3, 2}, {1000, 2, 2}, {900, 4, 2}}},
    // 400 + 210000 / (10 × 35) = 1000
    {"NewRowEqualToRowOne", {{1000, 1, 2}, {800, 2, 2}}, {true, 2, 0, 35}, "1000",
     {{1000, 1, 2}, {1000, 3, 2}, {800, 2, 2}}},
    // 400 + 210000 / (15 × 35) = 800
    {"NewRowAmongTwoEqualOnes", {{900, 1, 2}, {800, 2, 2}, {800, 3, 2}, {700, 4, 2}}, {true, 7, 0, 35}, "800",
     {{900, 1, 2}, {800, 5, 2}, {800, 2, 2}, {800, 3, 2}, {700, 4, 2}}},
};

class OrderingTest : public HighscoreTest, public ::testing::WithParamInterface<Ordering> {};

// Catches any sort other than the exchange loop over whole rows: a stable
// sort, or one that keeps the new entry below its equals, orders these
// rows differently; so does moving points without their game and level.
TEST_P(OrderingTest, EqualPointsEndWhereTheExchangeLoopLeavesThem)
{
    const Ordering& o = GetParam();
    ASSERT_TRUE(CreateWindows());
    Preset(o.before, static_cast<int>(o.before.size()));
    PlayGame(o.play);
    EXPECT_EQ(Game->lbl_Punkte.Caption(), o.shown);
    EXPECT_EQ(Table(), Padded(o.after));
    ExpectWindowShows(o.after);
}

INSTANTIATE_TEST_SUITE_P(Highscore, OrderingTest, ::testing::ValuesIn(orderings),
                         [](const ::testing::TestParamInfo<Ordering>& info) { return info.param.name; });

// Catches the level of the entry taken from the row it replaces, or a
// level label not rewritten when its row changes level.
TEST_F(HighscoreTest, SchwerEntryOnRowTenShowsSchwer)
{
    ASSERT_TRUE(CreateWindows());
    std::vector<Row> rows;
    for (int i = 0; i < 9; ++i)
        rows.push_back({4400.0 - 50 * i, i + 1, 1});
    rows.push_back({100, 10, 2});
    Preset(rows, 10);
    PlayGame({false, 0, 0, 100});  // 2427
    rows[9] = {2427, 11, 1};
    EXPECT_EQ(Table(), rows);
    ExpectWindowShows(rows);
    EXPECT_EQ(Highscore->LevelLabel(10).Caption(), "Schwer");
}

// Catches a full table changed by a score below row 10, and a refresh that
// only happens when something entered.
TEST_F(HighscoreTest, FullTableAndALowScoreStaysAsItWasButIsShown)
{
    ASSERT_TRUE(CreateWindows());
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({2000.0 - 100 * i, 10 - i, i % 3 ? 2 : 1});
    Preset(rows, 10);
    ExpectWindowShows({});  // the preset table is not on the window yet
    PlayGame({true, 0, 0, 200});  // 400 + 210000 / 1600 = 531.25
    EXPECT_EQ(Game->lbl_Punkte.Caption(), "531");
    EXPECT_EQ(gamesPlayed, 11);
    EXPECT_EQ(Table(), rows);
    ExpectWindowShows(rows);
}

// Catches game numbers taken from games started rather than finished: a
// game abandoned by a new game or by a change of level gets no number.
// The window, still open from the first game, shows the second entry.
TEST_F(HighscoreTest, GameNumbersCountFinishedGamesOnly)
{
    PlayGame({true, 0, 0, 16});  // game 1: 2041
    ASSERT_EQ(gamesPlayed, 1);
    ASSERT_TRUE(Highscore->Visible());

    Game->game.Click();
    Attempt(1, 2);
    Attempt(3, 4);
    Attempt(5, 6);
    Game->Schwer.Click();  // abandons the easy game
    for (int k = 1; k <= 5; ++k)
        Attempt(2 * k - 1, 2 * k);
    EXPECT_EQ(gamesPlayed, 1);

    PlayGame({true, 0, 0, 20});  // game 2: 1712.5 shown as 1713
    EXPECT_EQ(gamesPlayed, 2);
    EXPECT_TRUE(Highscore->Visible());
    const std::vector<Row> expected = {{2041, 1, 2}, {1713, 2, 2}};
    EXPECT_EQ(Table(), Padded(expected));
    ExpectWindowShows(expected);

    // The menu item opens the window with the same rows after it was closed.
    Highscore->BtBtn_End.Click();
    EXPECT_FALSE(Highscore->Visible());
    Game->high.Click();
    EXPECT_TRUE(Highscore->Visible());
    ExpectWindowShows(expected);
}

// Catches entries lost while the table is filling: every one of the first
// ten games enters, the lowest going to the bottom.
TEST_F(HighscoreTest, EveryGameEntersWhileTheTableIsNotFull)
{
    const int seconds[] = {16, 40, 20, 100, 18};
    const double shown[] = {2041, 1056, 1713, 663, 1858};
    for (int s : seconds)
        PlayGame({true, 0, 0, s});
    EXPECT_EQ(gamesPlayed, 5);
    const std::vector<Row> expected = {{shown[0], 1, 2}, {shown[4], 5, 2}, {shown[2], 3, 2}, {shown[1], 2, 2}, {shown[3], 4, 2}};
    EXPECT_EQ(Table(), Padded(expected));
    ExpectWindowShows(expected);
}

}  // namespace
