// The start window and the ways of leaving it: level choice and check marks,
// the start and end buttons, the keyboard order, the side windows, and how
// the program ends or windows hide when closed.
#include "support/Program.h"

#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <vector>

namespace {

// The player's choice of a menu item, through the window system's action:
// Qt flips a checkable action before it reports the choice.
void Choose(platform::MenuItem& item) { item.Action()->trigger(); }

void ExpectMarks(platform::MenuItem& leicht, platform::MenuItem& schwer, bool easy)
{
    EXPECT_EQ(leicht.Checked(), easy);
    EXPECT_EQ(schwer.Checked(), !easy);
    EXPECT_EQ(leicht.Action()->isChecked(), easy) << "shown mark of Leicht";
    EXPECT_EQ(schwer.Action()->isChecked(), !easy) << "shown mark of Schwer";
}

int VisibleCards()
{
    int shown = 0;
    for (int n = 1; n <= 36; ++n)
        shown += Game->Card(n).Visible();
    return shown;
}

std::vector<platform::Form*> AllWindows() { return {Begin, Game, Info, Highscore, Help}; }

class StartWindow : public ProgramTest {
protected:
    void ShowStartWindow()
    {
        ASSERT_TRUE(CreateWindows());
        app->MainForm()->Show();
    }
};

TEST_F(StartWindow, StartsWithLeichtCheckedAndTheGameWindowsMarksClear)
{
    ShowStartWindow();
    ExpectMarks(Begin->leicht, Begin->schwer, true);
    EXPECT_TRUE(easyMode);
    EXPECT_FALSE(Game->Leicht.Checked());
    EXPECT_FALSE(Game->Schwer.Checked());
}

// Level choices before the start: the marks show the last choice, the game
// window's marks stay untouched until the start button deals the game, whose
// level and marks follow the last choice.
TEST_F(StartWindow, LevelChoicesBeforeTheStartDecideTheFirstGame)
{
    struct {
        const char* name;
        std::vector<bool> choices;  // true "Leicht", false "Schwer"
        bool easy;
    } cases[] = {
        {"no choice", {}, true},
        {"Schwer", {false}, false},
        {"Schwer, Leicht", {false, true}, true},
        {"Leicht twice", {true, true}, true},
        {"Schwer twice", {false, false}, false},
        {"Leicht, Schwer", {true, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.reset();  // a fresh program for each case
        ShowStartWindow();
        for (bool easy : c.choices) {
            Choose(easy ? Begin->leicht : Begin->schwer);
            ExpectMarks(Begin->leicht, Begin->schwer, easy);
            EXPECT_EQ(easyMode, easy);
            EXPECT_FALSE(Game->Leicht.Checked()) << "the start window's choice reached the game window";
            EXPECT_FALSE(Game->Schwer.Checked()) << "the start window's choice reached the game window";
            EXPECT_FALSE(Game->Visible());
        }
        QTest::mouseClick(Begin->BtBtn_Game.Widget(), Qt::LeftButton);
        EXPECT_EQ(VisibleCards(), c.easy ? 16 : 36);
        EXPECT_EQ(easyMode, c.easy);
        ExpectMarks(Game->Leicht, Game->Schwer, c.easy);
        ExpectMarks(Begin->leicht, Begin->schwer, c.easy);
        ExpectInvariants();
    }
    EXPECT_TRUE(errors.empty());
}

// Catches two windows of the same caption on the screen at once, which a
// window manager tells apart by numbering the second ("Korvan-Memo <2>"):
// on the start button the start window leaves the screen before the game
// window shows, in the same click.
TEST_F(StartWindow, StartButtonTakesTheStartWindowOffBeforeTheGameWindowShows)
{
    ShowStartWindow();
    ASSERT_EQ(Begin->Caption(), Game->Caption());
    struct Seen {
        const char* what;
        bool beginVisible;
        bool gameVisible;
    };
    std::vector<Seen> seen;
    class Watch : public QObject {
    public:
        Watch(std::vector<Seen>& seen) : seen_(seen) {}
        bool eventFilter(QObject* object, QEvent* event) override
        {
            const bool begin = object == Begin->Window(), game = object == Game->Window();
            if ((begin && event->type() == QEvent::Hide) || (game && event->type() == QEvent::Show))
                seen_.push_back({begin ? "start window hidden" : "game window shown", Begin->Window()->isVisible(),
                                 Game->Window()->isVisible()});
            return false;
        }

    private:
        std::vector<Seen>& seen_;
    } watch(seen);
    Begin->Window()->installEventFilter(&watch);
    Game->Window()->installEventFilter(&watch);
    QTest::mouseClick(Begin->BtBtn_Game.Widget(), Qt::LeftButton);
    Begin->Window()->removeEventFilter(&watch);
    Game->Window()->removeEventFilter(&watch);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_STREQ(seen[0].what, "start window hidden");
    EXPECT_FALSE(seen[0].gameVisible) << "the game window was on the screen beside the start window";
    EXPECT_STREQ(seen[1].what, "game window shown");
    EXPECT_FALSE(seen[1].beginVisible) << "the start window was still on the screen";
    EXPECT_EQ(VisibleCards(), 16);
    EXPECT_TRUE(Game->Visible());
    EXPECT_FALSE(Begin->Visible());
    EXPECT_TRUE(errors.empty());
}

// The start button hands over to the game window for the rest of the run:
// the start window stays hidden, even after a finished game.
TEST_F(StartWindow, StartButtonShowsTheGameAndHidesTheStartWindowForGood)
{
    ShowStartWindow();
    QTest::mouseClick(Begin->BtBtn_Game.Widget(), Qt::LeftButton);
    EXPECT_TRUE(Game->Visible());
    EXPECT_FALSE(Begin->Visible());
    EXPECT_FALSE(app->Terminated());
    for (int k = 1; k <= 8; ++k)
        Attempt(2 * k - 1, 2 * k);
    ASSERT_EQ(pairsFound, 8);
    EXPECT_TRUE(Highscore->Visible());
    Choose(Game->game);
    EXPECT_FALSE(Begin->Visible());
    EXPECT_TRUE(Game->Visible());
    EXPECT_TRUE(errors.empty());
}

// The end button comes first in the keyboard order: it has the focus when
// the window shows, and the tab key leads on to the start button.
TEST_F(StartWindow, EndButtonIsFirstInTheKeyboardOrder)
{
    ShowStartWindow();
    Begin->Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Begin->Window()));
    EXPECT_EQ(Begin->Window()->focusWidget(), Begin->BtBtn_End.Widget());
    QWidget* next = Begin->BtBtn_End.Widget()->nextInFocusChain();
    while (next != Begin->BtBtn_End.Widget() && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, Begin->BtBtn_Game.Widget());
}

// Hilfe and Info open their windows beside the start window, which stays;
// choosing them again changes nothing.
TEST_F(StartWindow, HelpAndInfoOpenBesideTheStartWindow)
{
    ShowStartWindow();
    struct {
        platform::MenuItem& item;
        platform::Form* window;
    } cases[] = {{Begin->help, Help}, {Begin->about, Info}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.window->Caption());
        Choose(c.item);
        EXPECT_TRUE(c.window->Visible());
        EXPECT_TRUE(Begin->Visible());
        const QPoint at = c.window->Window()->pos();
        Choose(c.item);
        EXPECT_TRUE(c.window->Visible());
        EXPECT_EQ(c.window->Window()->pos(), at);
    }
    EXPECT_TRUE(Help->Visible());
    EXPECT_TRUE(Info->Visible());
    EXPECT_FALSE(Game->Visible());
    EXPECT_FALSE(app->Terminated());
}

// The start window's "Beenden", button or menu item, ends the program even
// while the help and info windows are open.
TEST_F(StartWindow, BeendenEndsTheProgramEvenWithSideWindowsOpen)
{
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "button" : "menu");
        app.reset();
        ShowStartWindow();
        Choose(Begin->help);
        Choose(Begin->about);
        ASSERT_FALSE(app->Terminated());
        if (byButton)
            QTest::mouseClick(Begin->BtBtn_End.Widget(), Qt::LeftButton);
        else
            Choose(Begin->end);
        EXPECT_TRUE(app->Terminated());
        EXPECT_FALSE(Begin->Visible());
    }
}

// The game window's menu: "Neues Spiel", "Leicht" and "Schwer" each start a
// new game at once, the level item even when the level does not change.
TEST_F(StartWindow, GameMenuItemsAlwaysStartANewGame)
{
    struct {
        const char* name;
        platform::MenuItem TGame::*item;
        bool startEasy;
        bool easy;
    } cases[] = {
        {"Neues Spiel, easy", &TGame::game, true, true},   {"Neues Spiel, hard", &TGame::game, false, false},
        {"Leicht, easy", &TGame::Leicht, true, true},      {"Leicht, hard", &TGame::Leicht, false, true},
        {"Schwer, easy", &TGame::Schwer, true, false},     {"Schwer, hard", &TGame::Schwer, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.reset();
        StartGame(c.startEasy);
        Attempt(1, 2);
        ASSERT_GT(score, 0.0);
        Advance(5);
        Choose(Game->*c.item);
        EXPECT_EQ(score, 0.0);
        EXPECT_EQ(attempts, 0.0);
        EXPECT_EQ(pairsFound, 0);
        EXPECT_EQ(startTime, static_cast<int>(now));
        EXPECT_EQ(Game->Card(1).Width(), 100);
        EXPECT_EQ(VisibleCards(), c.easy ? 16 : 36);
        ExpectMarks(Game->Leicht, Game->Schwer, c.easy);
        ExpectInvariants();
    }
    EXPECT_TRUE(errors.empty());
}

// The game window's "Beenden" ends the program and hides all five windows,
// the side windows included.
TEST_F(StartWindow, GameBeendenEndsTheProgramAndHidesAllWindows)
{
    StartGame(true);
    Choose(Game->high);
    Choose(Game->help);
    Choose(Game->about);
    ASSERT_TRUE(Highscore->Visible() && Help->Visible() && Info->Visible());
    Choose(Game->end);
    EXPECT_TRUE(app->Terminated());
    for (platform::Form* f : AllWindows())
        EXPECT_FALSE(f->Visible()) << f->Caption();
}

// Closing the game window through the window system while the start window
// is gone ends the program as "Beenden" does: no process is left without a
// window.
TEST_F(StartWindow, ClosingTheGameWindowThroughTheWindowSystemEndsTheProgram)
{
    StartGame(true);
    Choose(Game->help);
    Game->Window()->close();
    EXPECT_TRUE(app->Terminated());
    for (platform::Form* f : AllWindows())
        EXPECT_FALSE(f->Visible()) << f->Caption();
}

// Closing a side window through the window system only hides it; it opens
// again as the same window at the same place, also where the player had
// moved it.
TEST_F(StartWindow, ClosingASideWindowThroughTheWindowSystemOnlyHidesIt)
{
    StartGame(true);
    struct {
        platform::Form* window;
        platform::MenuItem& open;
        int left, top;
    } cases[] = {{Help, Game->help, 345, 92}, {Info, Game->about, 417, 256}, {Highscore, Game->high, 150, 70}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.window->Caption());
        Choose(c.open);
        ASSERT_TRUE(c.window->Visible());
        QWidget* const native = c.window->Window();
        const QPoint at = native->pos();
        native->close();
        EXPECT_FALSE(c.window->Visible());
        EXPECT_FALSE(app->Terminated());
        Choose(c.open);
        EXPECT_TRUE(c.window->Visible());
        EXPECT_EQ(c.window->Window(), native);
        EXPECT_EQ(native->pos(), at);
        EXPECT_EQ(c.window->Left(), c.left);
        EXPECT_EQ(c.window->Top(), c.top);

        // Moved by the player, closed, opened again: where the player left it.
        native->move(at + QPoint(40, 30));
        QApplication::processEvents();
        native->close();
        Choose(c.open);
        EXPECT_EQ(native->pos(), at + QPoint(40, 30));
        EXPECT_EQ(c.window->Left(), c.left + 40);
        EXPECT_EQ(c.window->Top(), c.top + 30);
    }
    EXPECT_TRUE(Game->Visible());
    EXPECT_TRUE(errors.empty());
}

// A checkable item's mark belongs to the program: Qt flips it when the item
// is chosen, and the item must put back what the handlers last set, before
// and after its handler runs, when the handler leaves the mark alone.
TEST(MenuItemMark, ChoosingAnItemDoesNotFlipItsMark)
{
    platform::Form form("menus");
    platform::MainMenu menu(form);
    platform::MenuItem title(menu, "Titel");
    platform::MenuItem item(title, "Punkt");
    for (bool mark : {false, true}) {
        item.SetChecked(mark);
        std::vector<bool> seen;
        item.OnClick([&] { seen.push_back(item.Action()->isChecked()); });
        item.Action()->trigger();
        item.Action()->trigger();
        EXPECT_EQ(seen, (std::vector<bool>{mark, mark}));
        EXPECT_EQ(item.Checked(), mark);
        EXPECT_EQ(item.Action()->isChecked(), mark);
    }
}

// Choosing the level that is already marked, in either window, leaves the
// marks as they were.
TEST_F(StartWindow, ChoosingTheMarkedLevelAgainKeepsTheMarks)
{
    ShowStartWindow();
    for (int i = 0; i < 3; ++i) {
        Choose(Begin->leicht);
        ExpectMarks(Begin->leicht, Begin->schwer, true);
    }
    for (int i = 0; i < 3; ++i) {
        Choose(Begin->schwer);
        ExpectMarks(Begin->leicht, Begin->schwer, false);
    }
    QTest::mouseClick(Begin->BtBtn_Game.Widget(), Qt::LeftButton);
    for (int i = 0; i < 3; ++i) {
        Choose(Game->Schwer);
        ExpectMarks(Game->Leicht, Game->Schwer, false);
    }
    // Level changes in the game window don't reach the hidden start window.
    Choose(Game->Leicht);
    ExpectMarks(Game->Leicht, Game->Schwer, true);
    ExpectMarks(Begin->leicht, Begin->schwer, false);
}

}  // namespace
