// Start-up, the error box of a failed start-up, and the ways the program is
// ended, seen from outside.
#include "BlackBox.h"

#include <thread>

namespace {

// The share of pixels that are light and grey: a message box is almost all
// that, a window showing the background pictures almost none.
double lightGreyShare(const QImage& img)
{
    long long n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int lo = std::min({qRed(p), qGreen(p), qBlue(p)});
            const int hi = std::max({qRed(p), qGreen(p), qBlue(p)});
            if (lo >= 200 && hi - lo <= 20)
                ++n;
        }
    return img.isNull() ? 0.0 : static_cast<double>(n) / (img.width() * img.height());
}

}  // namespace

// Catches: a side window or the game window shown at start-up, the start
// window at the wrong place or size, or without its background.
TEST_F(BlackBoxTest, StartUpShowsOnlyTheStartWindow)
{
    Launch();
    // The program has answered a ping on the start window, so its start-up
    // is over, and any window it mapped on the way was mapped before that
    // answer: X has told us of it already.
    const TopLevel start = WaitForStartWindow();
    const auto shown = Desk().Windows();
    ASSERT_EQ(shown.size(), 1u) << Desk().Describe();
    EXPECT_EQ(shown[0].id, start.id);
    EXPECT_EQ(Desk().EverMapped().size(), 1u) << "another window was mapped during start-up";
}

class ErrorBoxTest : public BlackBoxTest {
protected:
    // Starts the program without the start window's background and returns
    // the one window it shows.
    TopLevel WaitForErrorBox(const std::string& folder)
    {
        GameProcess::Options o;
        o.folderName = folder;
        o.remove = {"Data/Pics/Back/backL.jpg"};
        Launch(o);
        const TopLevel box = WaitForWindow("Korvan-Memo", 15s, {}, "the error box");
        return box;
    }
    // Presses Return once the box has the keyboard; a key sent before that
    // goes elsewhere or nowhere.
    void PressReturnIn(const TopLevel& box)
    {
        WaitForKeyboard(box, "the error box");
        Desk().Key("Return");
    }
};

// Catches: a start window shown before or despite the failure, more than one
// box, a box that is not a plain message box, a crash or a non-zero exit
// code after its OK.
TEST_F(ErrorBoxTest, MissingStartBackgroundShowsOneErrorBoxThenExitsWithZero)
{
    // The box answered a ping: anything the program mapped before it is
    // known by now.
    const TopLevel box = WaitForErrorBox("play");
    const auto shown = Desk().Windows();
    ASSERT_EQ(shown.size(), 1u) << Desk().Describe();
    EXPECT_EQ(shown[0].id, box.id);
    EXPECT_NE(box.rect.topLeft(), QPoint(200, 200)) << "the box sits where the start window belongs";
    EXPECT_LE(box.rect.width(), 700);
    EXPECT_LE(box.rect.height(), 250);
    EXPECT_GT(lightGreyShare(Desk().Grab(box.rect)), 0.7) << "the box does not look like a message box";

    PressReturnIn(box);
    ExpectCleanExit("after OK in the error box");
    const auto& ever = Desk().EverMapped();
    ASSERT_EQ(ever.size(), 1u) << "windows other than the error box were mapped";
    EXPECT_EQ(ever[0].id, box.id);
}

// Catches: a message that names the file without the working folder (a
// relative path): only the full path grows with the folder's name.
TEST_F(ErrorBoxTest, ErrorBoxTextGrowsWithTheWorkingFolderPath)
{
    const TopLevel shortBox = WaitForErrorBox("w");
    PressReturnIn(shortBox);
    ExpectCleanExit("after OK in the error box");

    const std::string longName(150, 'x');
    const TopLevel longBox = WaitForErrorBox(longName);
    const int shortArea = shortBox.rect.width() * shortBox.rect.height();
    const int longArea = longBox.rect.width() * longBox.rect.height();
    EXPECT_GT(longArea, shortArea) << "a path 149 characters longer left the box at " << longBox.rect.width() << "x"
                                   << longBox.rect.height();
    PressReturnIn(longBox);
    ExpectCleanExit("after OK in the second error box");
}

// Catches: the game window's "Beenden" leaving the program running while
// side windows are open, or ending it with a code other than 0; side windows
// opened from the game window's menus at the wrong place, or without the
// keyboard.
TEST_F(BlackBoxTest, GameMenuEndWithAllSideWindowsOpenEndsTheProgram)
{
    Launch();
    const TopLevel game = PressStart(WaitForStartWindow());
    struct Side {
        int title, item, items;
        const char* what;
        const char* name;
        QRect rect;
    } sides[] = {
        {2, 0, 2, "? > Hilfe", "Korvan-Memo Hilfe", QRect(345, 92, 649, 556)},
        {2, 1, 2, "? > Info", "Korvan-Memo Info", QRect(417, 256, 309, 217)},
        {0, 1, 3, "Spiel > Highscore", "Korvan-Memo Highscore", QRect(150, 70, 329, 401)},
    };
    for (const auto& s : sides) {
        ChooseMenu(game, s.title, s.item, s.items, s.what);
        const TopLevel w = WaitForWindow(s.name, 5s, {}, std::string("after ") + s.what);
        EXPECT_TRUE(At(w, s.rect.topLeft(), s.rect.size())) << s.name << " is " << PlaceText(w);
        // With no window manager to hand it over, the keyboard goes to the
        // new window only because the program makes it the active one.
        WaitForKeyboard(w, s.name);
    }
    ASSERT_EQ(Desk().Windows().size(), 4u) << Desk().Describe();

    ChooseMenu(game, 0, 2, 3, "Spiel > Beenden");
    ExpectCleanExit("after the game window's Spiel > Beenden with help, info and high-score windows open");
}

enum class StartEnd { Button, MenuItem };
void PrintTo(StartEnd e, std::ostream* os) { *os << (e == StartEnd::Button ? "button" : "menu item"); }

class StartWindowEndTest : public BlackBoxTest, public ::testing::WithParamInterface<StartEnd> {};

// Catches: the start window's "Beenden" (button or menu item) only hiding
// the start window, or waiting for the help and info windows to close.
TEST_P(StartWindowEndTest, EndsTheProgramWhileHelpAndInfoAreOpen)
{
    Launch();
    const TopLevel start = WaitForStartWindow();
    // Info first: the help window, once open, covers the "?" title.
    ChooseMenu(start, 2, 1, 2, "? > Info");
    WaitForWindow("Korvan-Memo Info", 5s);
    ChooseMenu(start, 2, 0, 2, "? > Hilfe");
    WaitForWindow("Korvan-Memo Hilfe", 5s);
    ASSERT_EQ(Desk().Windows().size(), 3u) << Desk().Describe();

    if (GetParam() == StartEnd::Button)
        // The left end of the button, which no side window covers.
        Desk().Click(start.rect.topLeft() + QPoint(72 + 30, menuHeight + 168 + 17));
    else
        ChooseMenu(start, 0, 0, 1, "Spiel > Beenden");
    ExpectCleanExit("after the start window's Beenden with help and info open");
}

INSTANTIATE_TEST_SUITE_P(Blackbox, StartWindowEndTest, ::testing::Values(StartEnd::Button, StartEnd::MenuItem),
                         [](const auto& info) { return info.param == StartEnd::Button ? "Button" : "MenuItem"; });

enum class Closed { StartWindow, GameWindow };
void PrintTo(Closed c, std::ostream* os) { *os << (c == Closed::StartWindow ? "start window" : "game window"); }

class WindowSystemCloseTest : public BlackBoxTest, public ::testing::WithParamInterface<Closed> {};

// Catches: a close request from the window system (WM_DELETE_WINDOW) that
// hides the last visible window but leaves the process running, so that it
// can no longer be ended at all.
TEST_P(WindowSystemCloseTest, EndsTheProgram)
{
    Launch();
    TopLevel target = WaitForStartWindow();
    if (GetParam() == Closed::GameWindow)
        target = PressStart(target);
    Desk().SendDelete(target.id);
    ExpectCleanExit("after the window system closed the window");
}

INSTANTIATE_TEST_SUITE_P(Blackbox, WindowSystemCloseTest, ::testing::Values(Closed::StartWindow, Closed::GameWindow),
                         [](const auto& info) { return info.param == Closed::StartWindow ? "StartWindow" : "GameWindow"; });
