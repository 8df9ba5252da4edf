// New game and dealing: where the cards land for many seeds of the clock,
// how the generator is seeded and drawn from, and the state a new game
// leaves behind whatever the game before it left.
#include "support/Program.h"

#include "platform/core/Random.h"
#include "platform/core/Error.h"

#include <QAction>
#include <QCursor>
#include <QWidget>

#include <array>
#include <deque>
#include <random>
#include <set>
#include <utility>

namespace {

const char* const cardBack = "Data\\Pics\\leer.jpg";

using Board = std::array<std::pair<int, int>, 36>;

Board CurrentBoard()
{
    Board b;
    for (int i = 0; i < 36; ++i)
        b[i] = {cellCol[i], cellRow[i]};
    return b;
}

std::set<int> GridPositions(int g)
{
    std::set<int> s;
    for (int i = 0; i < g; ++i)
        s.insert(10 + 117 * i);
    return s;
}

// One dealt board, checked in full: cells distinct and inside the grid,
// every dealt card on its cell's pixels at 100 × 100, shown, clickable and
// showing the card back; the rest hidden and not dealt.
void ExpectDealtBoard(bool easy)
{
    const int g = easy ? 4 : 6;
    const int dealt = easy ? 16 : 36;
    const std::set<int> positions = GridPositions(g);
    std::set<std::pair<int, int>> taken;
    for (int n = 1; n <= 36; ++n) {
        SCOPED_TRACE("card " + std::to_string(n));
        const platform::Picture& card = Game->Card(n);
        if (n > dealt) {
            EXPECT_FALSE(card.Visible());
            EXPECT_EQ(cellCol[n - 1], 999);
            EXPECT_EQ(cellRow[n - 1], 999);
            continue;
        }
        const int c = cellCol[n - 1], r = cellRow[n - 1];
        ASSERT_TRUE(c >= 0 && c < g && r >= 0 && r < g) << c << "," << r;
        EXPECT_TRUE(taken.insert({c, r}).second) << "cell " << c << "," << r << " dealt twice";
        EXPECT_EQ(card.Left(), 10 + 117 * c);
        EXPECT_EQ(card.Top(), 10 + 117 * r);
        EXPECT_TRUE(positions.count(card.Left()) && positions.count(card.Top()));
        EXPECT_EQ(card.Width(), 100);
        EXPECT_EQ(card.Height(), 100);
        EXPECT_TRUE(card.Visible());
        EXPECT_TRUE(card.Enabled());
        EXPECT_TRUE(ShowsPicture(card, cardBack));
    }
    EXPECT_EQ(static_cast<int>(taken.size()), dealt);
}

// The whole of what a new game promises to the rest of the game.
void ExpectFreshGame(bool easy, long long now)
{
    SCOPED_TRACE(easy ? "easy" : "hard");
    EXPECT_EQ(easyMode, easy);
    ExpectDealtBoard(easy);

    // No attempt open.
    EXPECT_EQ(openCount, 0);
    EXPECT_EQ(oddPick, 0);
    EXPECT_EQ(evenPick, 0);
    for (int i = 0; i < 36; ++i)
        EXPECT_FALSE(faceUp[i]) << "card " << i + 1;
    EXPECT_FALSE(awaitingJudge);
    EXPECT_FALSE(judgeReady);

    // An empty tray.
    EXPECT_EQ(trayRow, 0);
    EXPECT_EQ(trayCol, 0);
    EXPECT_EQ(trayCount, 0);
    for (int k = 0; k < 18; ++k)
        EXPECT_FALSE(pairFound[k]) << "pair " << k + 1;
    EXPECT_EQ(trayX[0], easy ? 489 : 724);
    EXPECT_EQ(trayX[1], easy ? 564 : 799);

    // The clock restarted.
    EXPECT_TRUE(Game->tm_Timer.Enabled());
    EXPECT_EQ(nowTime, static_cast<int>(now));
    EXPECT_EQ(startTime, nowTime);
    EXPECT_EQ(Game->lbl_Time.Caption(), "0");
    EXPECT_EQ(Game->lbl_Sek.Left(), 372);

    // Counters.
    EXPECT_EQ(score, 0.0);
    EXPECT_EQ(attempts, 0.0);
    EXPECT_EQ(pairsFound, 0);
    EXPECT_EQ(Game->lbl_Punkte.Caption(), "0");
    EXPECT_EQ(Game->lbl_Klick.Caption(), "0");

    // The window laid out for the level.
    EXPECT_EQ(Game->Left(), 100);
    EXPECT_EQ(Game->Top(), 0);
    EXPECT_EQ(Game->Width(), easy ? 476 : 711);
    EXPECT_EQ(Game->Height(), easy ? 561 : 785);
    EXPECT_EQ(shownWidth, Game->Width());
    const int labelTop = easy ? 477 : 700;
    for (platform::Label* l : {&Game->lbl_Pkt, &Game->lbl_Punkte, &Game->lbl_Versuche, &Game->lbl_Klick,
                               &Game->lbl_Zeit, &Game->lbl_Time, &Game->lbl_Sek})
        EXPECT_EQ(l->Top(), labelTop) << l->Caption();
    EXPECT_EQ(Game->img_BackGame.Left(), 0);
    EXPECT_EQ(Game->img_BackGame.Top(), 0);
    EXPECT_EQ(Game->img_BackGame.Width(), easy ? 476 : 711);
    EXPECT_EQ(Game->img_BackGame.Height(), easy ? 561 : 785);
    EXPECT_EQ(Game->img_BackRight.Left(), easy ? 476 : 711);
    EXPECT_EQ(Game->img_BackRight.Top(), 0);
    EXPECT_EQ(Game->img_BackRight.Width(), 343);
    EXPECT_EQ(Game->img_BackRight.Height(), easy ? 561 : 785);
    // As the player sees them, against the files as Qt reads them.
    EXPECT_TRUE(ShowsPicture(Game->img_BackGame, easy ? "Data\\Pics\\Back\\backL.jpg" : "Data\\Pics\\Back\\backS.jpg",
                             false));
    EXPECT_TRUE(ShowsPicture(Game->img_BackRight, "Data\\Pics\\Back\\backR_1.jpg"));
    for (int n = 1; n <= 36; ++n)
        EXPECT_TRUE(CardLooksRight(n));
    EXPECT_EQ(Game->Leicht.Checked(), easy);
    EXPECT_EQ(Game->Schwer.Checked(), !easy);
    EXPECT_EQ(Game->Leicht.Action()->isChecked(), easy);
    EXPECT_EQ(Game->Schwer.Action()->isChecked(), !easy);
}

class Dealing : public ProgramTest {
protected:
    void TearDown() override
    {
        platform::SetRandomSource({});
        ProgramTest::TearDown();
    }
    void NewGameAt(long long second)
    {
        now = second;
        Game->game.Action()->trigger();
    }
};

// Many seeds through the clock: every easy deal is a valid board, and over
// them every card reaches every cell (a deal that never uses a row or column,
// or ties a card to a cell, shows here).
TEST_F(Dealing, EasyDealsAreValidForManySeedsAndReachEveryCell)
{
    StartGame(true);
    std::set<std::pair<int, int>> reached[16];
    const long long first = now;
    for (int s = 0; s < 300; ++s) {
        if (s > 0)
            NewGameAt(first + s);
        SCOPED_TRACE("second " + std::to_string(now));
        ExpectDealtBoard(true);
        if (HasFailure())
            return;
        for (int n = 0; n < 16; ++n)
            reached[n].insert({cellCol[n], cellRow[n]});
    }
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(reached[n].size(), 16u) << "card " << n + 1;
    EXPECT_TRUE(errors.empty());
}

TEST_F(Dealing, HardDealsFillEveryCellExactlyOnceForManySeeds)
{
    StartGame(false);
    const long long first = now;
    for (int s = 0; s < 100; ++s) {
        if (s > 0)
            NewGameAt(first + s);
        SCOPED_TRACE("second " + std::to_string(now));
        ExpectDealtBoard(false);
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(errors.empty());
}

// Two new games in the same second deal the same board; new games in other
// seconds deal other boards.
TEST_F(Dealing, TheBoardFollowsTheSecondTheGameStarted)
{
    for (bool easy : {true, false}) {
        SCOPED_TRACE(easy ? "easy" : "hard");
        PlayLevel(easy);
        std::set<Board> boards;
        const long long first = now + 1000;
        for (int s = 0; s < 40; ++s) {
            NewGameAt(first + s);
            const Board b = CurrentBoard();
            NewGameAt(first + s);
            EXPECT_EQ(CurrentBoard(), b) << "second " << first + s;
            boards.insert(b);
        }
        EXPECT_EQ(boards.size(), 40u);
    }
}

// The generator is seeded with the game's start second, once per new game
// and nowhere else (the clock's ticks never reseed it).
TEST_F(Dealing, EveryNewGameSeedsOnceWithItsStartSecond)
{
    std::vector<unsigned> seeds;
    auto engine = std::make_shared<std::minstd_rand>();
    platform::SetRandomSource({[&seeds, engine](unsigned s) {
                                   seeds.push_back(s);
                                   engine->seed(s + 1);
                               },
                               [engine] { return static_cast<int>((*engine)() & 0x7fffffff); }});
    StartGame(true);
    const long long first = now;
    for (int i = 0; i < 5; ++i)
        Tick(), Advance(1);
    NewGameAt(first + 77);
    Advance(3);
    Tick();
    Game->Schwer.Action()->trigger();
    EXPECT_EQ(seeds, (std::vector<unsigned>{static_cast<unsigned>(first), static_cast<unsigned>(first + 77),
                                            static_cast<unsigned>(first + 80)}));
}

// The draws follow a fixed order: a column, then a row, each the generator's
// value modulo the grid size, card after card. A generator that keeps
// offering taken cells before the last free one must not stop the deal or
// put the last card on a taken cell: it takes the one free cell.
TEST_F(Dealing, LastCardTakesTheOneFreeCellHoweverLongTheDrawsTake)
{
    for (bool easy : {true, false}) {
        SCOPED_TRACE(easy ? "easy" : "hard");
        const int g = easy ? 4 : 6;
        const int dealt = g * g;
        const std::pair<int, int> freeCell{g - 2, 1};
        // Cells for cards 1 … dealt − 1 in column-major order, skipping the
        // free cell; then many draws of taken cells; then the free one.
        std::vector<std::pair<int, int>> planned;
        for (int c = 0; c < g; ++c)
            for (int r = 0; r < g; ++r)
                if (std::make_pair(c, r) != freeCell)
                    planned.push_back({c, r});
        auto script = std::make_shared<std::deque<int>>();
        int k = 0;
        auto draw = [&](int value) { script->push_back(value + g * (1000 + 37 * k++)); };  // modulo g gives value
        for (auto [c, r] : planned)
            draw(c), draw(r);
        for (int i = 0; i < 500; ++i)
            draw(planned[i % planned.size()].first), draw(planned[i % planned.size()].second);
        draw(freeCell.first), draw(freeCell.second);
        const size_t scripted = script->size();
        platform::SetRandomSource({[](unsigned) {},
                                   [script] {
                                       // Running out means the deal drew more than planned;
                                       // fail the new game instead of looping for ever.
                                       if (script->empty())
                                           throw platform::Error("generator exhausted");
                                       const int v = script->front();
                                       script->pop_front();
                                       return v;
                                   }});
        PlayLevel(easy);
        ASSERT_TRUE(errors.empty()) << errors[0];
        EXPECT_TRUE(script->empty()) << scripted - script->size() << " of " << scripted << " draws used";
        for (int n = 1; n < dealt; ++n) {
            EXPECT_EQ(cellCol[n - 1], planned[n - 1].first) << "card " << n;
            EXPECT_EQ(cellRow[n - 1], planned[n - 1].second) << "card " << n;
            EXPECT_EQ(Game->Card(n).Left(), colX[planned[n - 1].first]) << "card " << n;
            EXPECT_EQ(Game->Card(n).Top(), rowY[planned[n - 1].second]) << "card " << n;
        }
        EXPECT_EQ(cellCol[dealt - 1], freeCell.first);
        EXPECT_EQ(cellRow[dealt - 1], freeCell.second);
        EXPECT_EQ(Game->Card(dealt).Left(), colX[freeCell.first]);
        EXPECT_EQ(Game->Card(dealt).Top(), rowY[freeCell.second]);
    }
}

TEST(RandomBelow, IsZeroForAnEmptyRangeAndTheGeneratorsValueModuloN)
{
    int next = 0;
    platform::SetRandomSource({[](unsigned) {}, [&next] { return next; }});
    struct {
        int value, n, result;
    } cases[] = {{12345, 0, 0}, {12345, 1, 0}, {12345, 4, 1}, {12345, 6, 3}, {32767, 6, 1}, {0, 6, 0}, {5, 6, 5}};
    for (const auto& c : cases) {
        next = c.value;
        EXPECT_EQ(RandomBelow(c.n), c.result) << c.value << " mod " << c.n;
    }
    platform::SetRandomSource({});
}

// The first game, easy and hard, leaves everything as the rest relies on.
TEST_F(Dealing, FirstGameLeavesTheFullStartState)
{
    StartGame(true);
    ExpectFreshGame(true, now);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Dealing, FirstHardGameLeavesTheFullStartState)
{
    StartGame(false);
    ExpectFreshGame(false, now);
    EXPECT_TRUE(errors.empty());
}

// A new game while one or two cards lie open: afterwards nothing is open,
// every card shows its back, and the old attempt is never judged: later ticks
// count no attempt, change no points and turn nothing.
TEST_F(Dealing, NewGameWithCardsOpenDropsTheAttemptWithoutJudgingIt)
{
    for (int open : {1, 2}) {
        for (bool pair : {false, true}) {
            if (open == 1 && pair)
                continue;
            SCOPED_TRACE(std::to_string(open) + (pair ? " open, a pair" : " open"));
            if (!Game)
                StartGame(true);
            Tick();
            ClickCard(1);
            if (open == 2)
                ClickCard(pair ? 2 : 3);
            ASSERT_EQ(openCount, open);
            ASSERT_FALSE(ShowsPicture(Game->Card(1), cardBack));
            Advance(1);
            Game->game.Action()->trigger();
            ExpectFreshGame(true, now);
            const int plays = sound.plays;
            for (int i = 0; i < 5; ++i) {
                Advance(1);
                Tick();
            }
            EXPECT_EQ(attempts, 0.0);
            EXPECT_EQ(score, 0.0);
            EXPECT_EQ(pairsFound, 0);
            EXPECT_EQ(sound.plays, plays) << "a judgement ran after the new game";
            EXPECT_EQ(Game->lbl_Klick.Caption(), "0");
            ExpectDealtBoard(true);
            ExpectInvariants();
        }
    }
    EXPECT_TRUE(errors.empty());
}

// A new game after a finished game that grew the window, moved the seconds
// label and stopped the clock: the tray cards come back at full size, the
// hidden even cards reappear, the width returns to the base and the clock
// runs from 0 again.
TEST_F(Dealing, NewGameAfterAFinishedGameRestoresTheWholeBoard)
{
    StartGame(true);
    for (int k = 1; k <= 8; ++k)
        Attempt(2 * k - 1, 2 * k);
    ASSERT_EQ(pairsFound, 8);
    ASSERT_FALSE(Game->tm_Timer.Enabled());
    for (int i = 0; i < 100; ++i)
        Game->TimerTick();  // the clock is stopped; tick by hand to grow the window
    Advance(150);
    Game->TimerTick();
    ASSERT_GT(Game->Width(), 476);
    ASSERT_NE(Game->lbl_Sek.Left(), 372);
    ASSERT_EQ(Game->Card(1).Width(), 60);
    ASSERT_FALSE(Game->Card(2).Visible());

    Advance(1);
    Game->game.Action()->trigger();
    ExpectFreshGame(true, now);
    ExpectInvariants();
    EXPECT_EQ(gamesPlayed, 1);
    EXPECT_TRUE(errors.empty());
}

// Hard after easy and back, through the game window's menu: cards 17 … 36
// disappear in the easy game and return, dealt, in the hard one.
TEST_F(Dealing, SwitchingLevelsHidesAndRedealsTheUpperCards)
{
    StartGame(false);
    Attempt(35, 36);  // a pair of the upper cards in the tray
    ASSERT_EQ(pairsFound, 1);
    Advance(1);
    Game->Leicht.Action()->trigger();
    ExpectFreshGame(true, now);
    Advance(1);
    Game->Schwer.Action()->trigger();
    ExpectFreshGame(false, now);
    Advance(1);
    Game->Leicht.Action()->trigger();
    ExpectFreshGame(true, now);
    EXPECT_TRUE(errors.empty());
}

// Choosing a level only sets it; the board follows at the next new game.
TEST_F(Dealing, SetEasyAndSetHardChangeOnlyTheLevel)
{
    StartGame(true);
    const Board before = CurrentBoard();
    Game->SetHard();
    EXPECT_FALSE(easyMode);
    EXPECT_EQ(CurrentBoard(), before);
    EXPECT_TRUE(Game->Leicht.Checked());
    EXPECT_FALSE(Game->Schwer.Checked());
    EXPECT_EQ(Game->Width(), 476);
    Game->SetEasy();
    EXPECT_TRUE(easyMode);
    EXPECT_EQ(CurrentBoard(), before);
}

}  // namespace

// Catches cards that don't show the hand under the mouse: every card on the
// board does, where the window system would take the pointer's shape from,
// and the ground between the cards does not.
TEST_F(Dealing, TheMouseShowsTheHandOverEveryCardAndTheArrowBetweenThem)
{
    StartGame(false);
    auto shapeAt = [](QPoint inClient) {
        QWidget* client = Game->Client();
        QWidget* w = client->childAt(inClient);
        if (!w)
            w = client;
        // The pointer takes the shape of the nearest widget that sets one.
        while (w && !w->testAttribute(Qt::WA_SetCursor))
            w = w->parentWidget();
        return w ? w->cursor().shape() : Qt::ArrowCursor;
    };
    for (int n = 1; n <= 36; ++n) {
        const platform::Picture& card = Game->Card(n);
        const QRect shown = card.Widget()->geometry();
        EXPECT_EQ(shapeAt(shown.center()), Qt::PointingHandCursor) << "card " << n;
        EXPECT_EQ(shapeAt(shown.topLeft() + QPoint(2, 2)), Qt::PointingHandCursor) << "card " << n << ", its corner";
    }
    // Between the first two cards of the top row.
    EXPECT_EQ(shapeAt(QPoint(10 + 100 + 8, 60)), Qt::ArrowCursor);
}
