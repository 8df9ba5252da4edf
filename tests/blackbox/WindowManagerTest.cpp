// The program under the window managers most players have: each test starts
// its own X server with Mutter or KWin in it. Places are the outer corners of
// the frames the window manager draws, read from what X shows, never from a
// frame size known in advance.
#include "BlackBox.h"

#include <algorithm>
#include <iostream>
#include <thread>
#include <tuple>

namespace {

using Kind = WindowManager::Kind;

struct Side {
    const char* name;
    int title, item, items;  // where the game window's menu opens it
    const char* what;
    QPoint corner;
    QSize size;
    QPoint button;  // centre of "Schließen" in the client area
};

const Side sides[] = {
    {"Korvan-Memo Hilfe", 2, 0, 2, "? > Hilfe", QPoint(345, 92), QSize(649, 556), QPoint(194 + 122, 504 + 17)},
    {"Korvan-Memo Info", 2, 1, 2, "? > Info", QPoint(417, 256), QSize(309, 217), QPoint(32 + 122, 168 + 17)},
    {"Korvan-Memo Highscore", 0, 1, 3, "Spiel > Highscore", QPoint(150, 70), QSize(329, 401),
     QPoint(40 + 122, 352 + 17)},
};

}  // namespace

// A test under a window manager; the parameter says which.
class ManagedDesktopTest : public BlackBoxTest {
protected:
    void StartManager(Kind kind)
    {
        kind_ = kind;
        UseWindowManager(kind);
    }
    Kind kind_ = Kind::Bare;

    // The program's windows from the bottom of the stack to the top.
    std::vector<unsigned long> Stacking()
    {
        std::vector<unsigned long> ids;
        for (const auto& t : Desk().Windows())
            ids.push_back(t.id);
        return ids;
    }
    bool Above(unsigned long upper, unsigned long lower)
    {
        const auto s = Stacking();
        const auto u = std::find(s.begin(), s.end(), upper);
        const auto l = std::find(s.begin(), s.end(), lower);
        return u != s.end() && l != s.end() && u > l;
    }
    bool OnTop(unsigned long id)
    {
        const auto s = Stacking();
        return !s.empty() && s.back() == id;
    }
    bool Shown(unsigned long id)
    {
        for (const auto& t : Desk().Windows())
            if (t.id == id)
                return true;
        return false;
    }
    TopLevel Current(unsigned long id)
    {
        for (const auto& t : Desk().TopLevels())
            if (t.id == id)
                return t;
        Fail("the window " + std::to_string(id) + " has gone");
    }
    TopLevel OpenSide(const TopLevel& from, const Side& s)
    {
        ChooseMenuUntil(from, s.title, s.item, s.items, s.what, [&] { return !Named(s.name).empty(); });
        return WaitForWindow(s.name, 5s, {}, std::string("after ") + s.what);
    }
    bool CloseAllowed(unsigned long id)
    {
        const auto actions = Desk().AllowedActions(id);
        return std::find(actions.begin(), actions.end(), "CLOSE") != actions.end();
    }

    // Asks the window manager to close the window as a task bar does
    // (_NET_CLOSE_WINDOW) and says whether it did. A window manager may
    // refuse for a window that offers no close action; then the window and
    // the program must stay as they are.
    bool TaskBarClose(const TopLevel& w)
    {
        const bool allowed = CloseAllowed(w.id);
        Desk().SendNetClose(w.id);
        const bool closed = Poll(allowed ? 5s : 1500ms, [&] { return !Shown(w.id) || !Game().Running(); });
        std::cout << WindowManager::Name(kind_) << ": the task bar's close of \"" << w.name << "\" "
                  << (closed ? "was carried out" : "was refused") << " (close action "
                  << (allowed ? "offered" : "not offered") << ")" << std::endl;
        if (allowed && !closed)
            Fail("the window manager offers to close \"" + w.name + "\" but did not close it when asked");
        if (!closed && !Shown(w.id))
            Fail("a refused close request hid \"" + w.name + "\"");
        return closed;
    }
};

class WindowManagerTest : public ManagedDesktopTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        ManagedDesktopTest::SetUp();
        StartManager(GetParam());
    }
};

// Catches: under a window manager, a side window or the game window shown
// at start-up, or the start window's frame away from 200,200.
TEST_P(WindowManagerTest, StartUpShowsOnlyTheStartWindow)
{
    Launch();
    const TopLevel start = WaitForStartWindow();
    // The program answered a ping on the start window, so whatever it asked
    // to show at start-up was asked before. The window manager, though,
    // maps a window in its own time and says nothing when it has none left
    // to map: it gets a moment.
    std::this_thread::sleep_for(300ms);
    const auto shown = Desk().Windows();
    ASSERT_EQ(shown.size(), 1u) << Desk().Describe();
    EXPECT_EQ(shown[0].id, start.id);
    EXPECT_EQ(Desk().EverMapped().size(), 1u) << "another window was mapped during start-up";
    EXPECT_GT(start.rect.y(), start.frame.y()) << "the window manager drew no title bar: " << PlaceText(start);
}

// Catches: "Starten" not handing over to the game window, a game that the
// player cannot finish through the frames, and the end of the game not
// showing the high-score window at its place in front of the board.
TEST_P(WindowManagerTest, EasyGamePlayedByLookingEndsWithTheHighscoreWindow)
{
    Launch();
    const TopLevel game = PressStart(WaitForStartWindow());
    Board board = FindBoard(game, true);
    const int attempts = PlayToTheEnd(board);
    std::cout << WindowManager::Name(kind_) << ", easy game: " << attempts << " attempts" << std::endl;

    const TopLevel high = WaitForWindow("Korvan-Memo Highscore", 5s);
    EXPECT_TRUE(At(high, QPoint(150, 70), QSize(329, 401))) << PlaceText(high);
    EXPECT_TRUE(Above(high.id, game.id)) << "the high-score window opened behind the board";
    EXPECT_EQ(Desk().Windows().size(), 2u) << Desk().Describe();

    ChooseMenuUntil(game, 0, 2, 3, "Spiel > Beenden", [&] { return !Game().Running(); });
    ExpectCleanExit("after Spiel > Beenden");
}

// Catches: a side window that stays above the board when the player clicks
// the board (a dialog kept above its owner), a side window opening behind
// the game window, or away from its place.
TEST_P(WindowManagerTest, SideWindowsOpenInFrontAndGoBehindTheBoardWhenItIsClicked)
{
    Launch();
    const TopLevel game = PressStart(WaitForStartWindow());
    Board board = FindBoard(game, true);
    // The left part of the first card lies outside every side window.
    const QPoint onBoard(board.cells[0].x() + 15, board.cells[0].center().y());
    for (const Side& s : sides) {
        SCOPED_TRACE(s.name);
        const TopLevel w = OpenSide(game, s);
        EXPECT_TRUE(At(w, s.corner, s.size)) << s.name << " is " << PlaceText(w);
        if (!Poll(2s, [&] { return OnTop(w.id); }))
            Fail(std::string("expected ") + s.name + " in front after " + s.what);

        Desk().Click(onBoard);
        if (!Poll(3s, [&] { return OnTop(game.id); }))
            Fail(std::string("expected the game window in front of ") + s.name + " after a click on the board");
        EXPECT_TRUE(Shown(w.id)) << s.name << " is still open behind the board";
    }
    // What the player sees: the clicked card face up, every other card of
    // the board whole, also where the side windows lie behind it.
    // A compositing window manager paints the new order a moment later.
    std::string seen;
    const bool whole = Poll(3s, [&] {
        seen.clear();
        if (Look(board.cells[0]).kind != Looks::Seen::Face)
            seen += "\n  cell 0 (clicked): " + Look(board.cells[0]).Text();
        for (size_t i = 1; i < board.cells.size(); ++i)
            if (Look(board.cells[i]).kind != Looks::Seen::Back)
                seen += "\n  cell " + std::to_string(i) + ": " + Look(board.cells[i]).Text();
        return seen.empty();
    });
    if (!whole)
        Fail("expected the board in front of every side window, the clicked card face up:" + seen);

    ChooseMenuUntil(game, 0, 2, 3, "Spiel > Beenden", [&] { return !Game().Running(); });
    ExpectCleanExit("after Spiel > Beenden");
}

// Catches: a side window the board has buried that stays behind when the
// player chooses its menu item again, and one that moves when it comes
// forward.
TEST_P(WindowManagerTest, BuriedSideWindowComesForwardByItsMenuItemWhereItWas)
{
    Launch();
    const TopLevel game = PressStart(WaitForStartWindow());
    Board board = FindBoard(game, true);
    // Under the status line's left end, outside every side window.
    const QPoint onGame(board.client.x() + board.Shown(20), board.client.y() + board.Shown(505));
    for (const Side& s : sides) {
        SCOPED_TRACE(s.name);
        const TopLevel w = OpenSide(game, s);
        Desk().Click(onGame);
        if (!Poll(3s, [&] { return OnTop(game.id); }))
            Fail(std::string("expected the game window in front of ") + s.name + " after a click on it");
        ChooseMenu(game, s.title, s.item, s.items, std::string(s.what) + " again, while it lies behind the game window");
        if (!Poll(3s, [&] { return Desk().InFront(w.id); }))
            Fail(std::string("expected ") + s.name + " in front and active after " + s.what + " again");
        EXPECT_TRUE(At(Current(w.id), s.corner, s.size)) << s.name << " is " << PlaceText(Current(w.id));
    }
}

// Catches: a side window moved by the player that opens again at its
// designed place, or off by the frame's size (a frame corner taken for the
// client's or the other way round).
TEST_P(WindowManagerTest, MovedSideWindowShowsAgainWhereItWasLeft)
{
    Launch();
    const TopLevel start = WaitForStartWindow();
    const QPoint by(120, 70);
    for (const Side& s : {sides[1], sides[0]}) {
        SCOPED_TRACE(s.name);
        const TopLevel w = OpenSide(start, s);
        ASSERT_TRUE(At(w, s.corner, s.size)) << PlaceText(w);
        // Drag by the middle of the title bar the window manager drew.
        const QPoint grip(w.frame.x() + w.frame.width() / 2, (w.frame.y() + w.rect.y()) / 2);
        if (w.rect.y() - w.frame.y() < 8)
            Fail("no title bar to drag: " + PlaceText(w));
        Desk().Drag(grip, grip + by);
        TopLevel moved;
        auto arrived = [&] { return (moved = Current(w.id)).frame.topLeft() == s.corner + by; };
        if (!Poll(5s, arrived))
            Fail("expected the dragged window's frame at " + std::to_string((s.corner + by).x()) + ","
                 + std::to_string((s.corner + by).y()) + "; it is " + PlaceText(moved));
        // The window manager sends the program its new place as it moves
        // the frame; a ping answered after that shows it has been handled.
        WaitUntilReady(moved, "the moved window");

        Desk().Click(moved.rect.topLeft() + s.button);
        WaitUntilUnmapped(w.id, std::string(s.name) + " after \"Schließen\"");
        const TopLevel again = OpenSide(start, s);
        EXPECT_EQ(again.id, w.id) << "the same window";
        EXPECT_TRUE(At(again, s.corner + by, s.size)) << "opened again: " << PlaceText(again);
        EXPECT_EQ(again.frame.size(), moved.frame.size());
    }
    ChooseMenuUntil(start, 0, 0, 1, "Spiel > Beenden", [&] { return !Game().Running(); });
    ExpectCleanExit("after Spiel > Beenden");
}

INSTANTIATE_TEST_SUITE_P(Desktop, WindowManagerTest, ::testing::Values(Kind::Mutter, Kind::KWin),
                         [](const auto& info) { return WindowManager::Name(info.param); });

enum class Request { TaskBar, Delete };
void PrintTo(Request r, std::ostream* os) { *os << (r == Request::TaskBar ? "task bar" : "delete window"); }

class CloseRequestTest : public ManagedDesktopTest,
                         public ::testing::WithParamInterface<std::tuple<Kind, Request>> {
protected:
    void SetUp() override
    {
        ManagedDesktopTest::SetUp();
        StartManager(std::get<0>(GetParam()));
    }
    // Sends the request the test is about; false when the window manager
    // refused it and nothing changed.
    bool Close(const TopLevel& w)
    {
        if (std::get<1>(GetParam()) == Request::TaskBar)
            return TaskBarClose(w);
        Desk().SendDelete(w.id);
        return true;
    }
    void ExpectEnd(const TopLevel& main, const TopLevel& menuWindow, int items, int endItem)
    {
        if (Close(main)) {
            ExpectCleanExit("after the window manager closed \"" + main.name + "\"");
            return;
        }
        ASSERT_TRUE(Game().Running());
        ChooseMenuUntil(menuWindow, 0, endItem, items, "Spiel > Beenden", [&] { return !Game().Running(); });
        ExpectCleanExit("after Spiel > Beenden");
    }
};

// Catches: a close request on a side window that ends the program or hides
// the start window, and one on the start window that leaves the program
// running without a window.
TEST_P(CloseRequestTest, StartWindowAndItsSideWindows)
{
    Launch();
    const TopLevel start = WaitForStartWindow();
    for (const Side& s : {sides[1], sides[0]}) {
        const TopLevel w = OpenSide(start, s);
        if (Close(w))
            WaitUntilUnmapped(w.id, std::string(s.name) + " after the window manager closed it");
        ASSERT_TRUE(Game().Running()) << "closing " << s.name << " ended the program";
        ASSERT_TRUE(Shown(start.id)) << "closing " << s.name << " hid the start window";
    }
    ExpectEnd(start, start, 1, 0);
}

// Catches: a close request on a side window that ends the program or hides
// the game window, and one on the game window that does not end the program
// as "Beenden" does while side windows are open.
TEST_P(CloseRequestTest, GameWindowAndItsSideWindows)
{
    Launch();
    const TopLevel game = PressStart(WaitForStartWindow());
    std::vector<TopLevel> open;
    for (const Side& s : sides)
        open.push_back(OpenSide(game, s));
    for (const TopLevel& w : open) {
        if (Close(w))
            WaitUntilUnmapped(w.id, w.name + " after the window manager closed it");
        ASSERT_TRUE(Game().Running()) << "closing " << w.name << " ended the program";
        ASSERT_TRUE(Shown(game.id)) << "closing " << w.name << " hid the game window";
    }
    for (const Side& s : sides)
        if (Named(s.name).empty())
            OpenSide(game, s);
    ExpectEnd(game, game, 3, 2);
}

INSTANTIATE_TEST_SUITE_P(Desktop, CloseRequestTest,
                         ::testing::Combine(::testing::Values(Kind::Mutter, Kind::KWin),
                                            ::testing::Values(Request::TaskBar, Request::Delete)),
                         [](const auto& info) {
                             return std::string(WindowManager::Name(std::get<0>(info.param)))
                                    + (std::get<1>(info.param) == Request::TaskBar ? "_TaskBar" : "_Delete");
                         });
