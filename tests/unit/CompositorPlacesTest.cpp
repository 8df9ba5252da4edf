// Where the compositor places the windows (Wayland), the game window grows
// where it is: shown anew, it would jump to wherever the compositor puts a
// new window. Only a window too large for the output is shown anew, so that
// the compositor places it at its new size. And no form asks there to be
// brought forward: the compositor gives a new window the keyboard itself.
#include "support/EventCounter.h"
#include "support/Program.h"

#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"

#include <QAction>

#include <string>
#include <vector>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

class GrowInPlace : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        platform::Form::SetPlacement(platform::Placement::Compositor);
        platform::Form::SetTitleBars(platform::TitleBars::Own);
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        platform::Form::SetPlacement(platform::Placement::Automatic);
        platform::Form::SetTitleBars(platform::TitleBars::Automatic);
    }

    // The output's room for a window's outer size, Qt's frame taken off.
    static QSize Room(const QWidget* window)
    {
        QSize room = window->screen()->availableGeometry().size();
        if (const QWindow* handle = window->windowHandle())
            room -= QSize(handle->frameMargins().left() + handle->frameMargins().right(),
                          handle->frameMargins().top() + handle->frameMargins().bottom());
        return room;
    }
};

// Catches the game window hidden and shown again as "Starten" lays it out
// for the level, in both levels (it is not on the screen yet: the
// compositor places it at its new size), and as the easy game's window
// widens for the tray where it fits.
TEST_F(GrowInPlace, StartenAndTheTrayGrowTheGameWindowWithoutShowingItAnew)
{
    for (bool easy : {true, false}) {
        SCOPED_TRACE(easy ? "Leicht" : "Schwer");
        app.reset();
        ASSERT_TRUE(CreateWindows());
        app->MainForm()->Show();
        if (!easy)
            Begin->schwer.Click();
        EventCounter hides(Game->Window(), {QEvent::Hide});
        EventCounter shows(Game->Window(), {QEvent::Show});
        const QSize before = Game->Window()->size();
        Begin->BtBtn_Game.Click();
        ASSERT_TRUE(Game->Visible());
        ASSERT_GT(Game->Window()->height(), before.height()) << "the level's board did not grow the window";
        ASSERT_TRUE(Game->Window()->width() <= Room(Game->Window()).width() &&
                    Game->Window()->height() <= Room(Game->Window()).height())
            << "this screen is too small for the case";
        EXPECT_EQ(hides.events, 0) << "the game window was hidden on Starten";
        EXPECT_EQ(shows.events, 1);

        // The easy board's window on the screen, widening for its tray: it
        // still fits where it is.
        if (!easy)
            continue;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Game->Window()));
        const int width = Game->Window()->width();
        Attempt(1, 2);
        for (int tick = 0; tick < 40; ++tick)
            Tick();
        EXPECT_GT(Game->Window()->width(), width) << "the tray did not widen the window";
        EXPECT_EQ(hides.events, 0) << "the game window was hidden as it widened";
        EXPECT_EQ(shows.events, 1);
    }
    EXPECT_TRUE(errors.empty());
}

// Catches a window that grows past the output where the compositor put it
// (the program is not told where: compositors place a new window in the
// middle of the output), so that part of it stays off the screen, and one
// shown anew although it still fits there: table of growths of the easy
// game's window, once it is on the screen, against the room below and right
// of it.
TEST_F(GrowInPlace, TheGameWindowIsShownAnewOnlyWhenItWouldReachPastTheOutput)
{
    const struct {
        const char* what;
        int moreWidth;  // beyond the room right of the window, or below it
        int moreHeight;
        bool shownAnew;
    } cases[] = {
        {"a little taller", 0, -40, false},
        {"down to the output's edge", 0, 0, false},
        {"a pixel past the output's lower edge", 0, 1, true},
        {"up to the output's right edge", 0, -100, false},
        {"a pixel past the output's right edge", 1, -100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        StartGame(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Game->Window()));
        const QSize placed = Game->Window()->size();
        const QSize room = Room(Game->Window());
        const QPoint corner((room.width() - placed.width()) / 2, (room.height() - placed.height()) / 2);
        const int chrome = placed.height() - Game->ClientHeight();
        // The growth: the height up to the room's edge plus moreHeight; the
        // width the same where moreWidth is given, else as it is.
        const int height = room.height() - corner.y() - chrome + c.moreHeight;
        const int width = c.moreWidth ? room.width() - corner.x() + c.moreWidth : Game->ClientWidth();
        ASSERT_GT(height + chrome, placed.height()) << "the case does not grow the window";
        EventCounter hides(Game->Window(), {QEvent::Hide});
        EventCounter shows(Game->Window(), {QEvent::Show});
        Game->SetClientSize(width, height);
        EXPECT_TRUE(Game->Visible());
        EXPECT_EQ(Game->Window()->size(), QSize(width, height + chrome));
        // Shown anew a moment later, once the compositor has answered what
        // was asked of it, and not twice.
        EXPECT_EQ(hides.events, 0);
        QTest::qWait(platform::Form::ShowAnewDelayMs + 100);
        EXPECT_TRUE(Game->Visible());
        EXPECT_EQ(hides.events, c.shownAnew ? 1 : 0);
        EXPECT_EQ(shows.events, c.shownAnew ? 1 : 0);
    }
}

}  // namespace

namespace {

// Catches a form that asks the window system for activation where the
// compositor gives a new window the keyboard by itself: there each ask costs
// an activation token that Qt takes with input the compositor refuses (a
// banner instead of the window, a busy cursor for a token never spent). Under
// an X window manager a form opened or opened again still asks, so that it
// comes to the front.
TEST_F(GrowInPlace, FormsAskForActivationOnlyWhereTheProgramPlacesTheWindows)
{
    for (const auto placement : {platform::Placement::Compositor, platform::Placement::Program}) {
        const bool compositor = placement == platform::Placement::Compositor;
        SCOPED_TRACE(compositor ? "the compositor places" : "the program places");
        app.reset();
        platform::Form::SetPlacement(placement);
        std::vector<std::string> asked;
        platform::Form::SetActivationWatch([&](const platform::Form& f) { asked.push_back(f.Caption()); });
        StartGame(true);
        for (platform::MenuItem* item : {&Game->help, &Game->about, &Game->high, &Game->help})
            item->Action()->trigger();
        platform::Form::SetActivationWatch({});
        EXPECT_TRUE(Help->Visible() && Info->Visible() && Highscore->Visible() && Game->Visible());
        if (compositor) {
            EXPECT_TRUE(asked.empty()) << asked.size() << " asks, the first for " << asked.front();
        } else {
            const std::vector<std::string> expected{"Korvan-Memo",      "Korvan-Memo",           "Korvan-Memo Hilfe",
                                                    "Korvan-Memo Info", "Korvan-Memo Highscore", "Korvan-Memo Hilfe"};
            EXPECT_EQ(asked, expected);
        }
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace
