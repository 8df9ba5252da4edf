// The fixture of the black-box tests: a private X server, the real program
// started in a scratch folder, and a player that acts only through X and
// judges only by what X shows.
#pragma once

#include "Looks.h"
#include "Processes.h"
#include "Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

// The game board as the player finds it on the screen.
// A window at its designed place (outer frame corner) with its designed size
// (menu bar and client area).
bool At(const TopLevel& t, QPoint corner, QSize size);
std::string RectText(const QRect& r);
std::string PlaceText(const TopLevel& t);

struct Board {
    bool easy = true;
    int grid = 4;
    int pairs = 8;
    TopLevel window;          // the game window when the board was found
    QPoint client;            // screen position of the client area's corner
    std::vector<QRect> cells;  // screen rectangles of the grid cells
    double scale = 1.0;        // the scale the program shows its windows at

    // A layout length or coordinate as the screen shows it.
    int Shown(int layout) const;

    // The tray slot of the n-th found pair (1-based), on the screen.
    QRect TraySlot(int n) const;
    // The X window's width once the tray shows the n-th found pair.
    int WidthFor(int n) const;
};

// What the player checks on the way, beyond finishing.
struct PlayChecks {
    // In the first attempt, click a third card while two are open.
    bool thirdClick = false;
    // Looks at the screen again each time the player waits for the game.
    std::function<void()> whileWaiting;
};

class BlackBoxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a window manager on the test's display before the program.
    void UseWindowManager(WindowManager::Kind kind);
    // Starts the program on the test's display.
    void Launch(GameProcess::Options options = {});
    GameProcess& Game() { return *game_; }
    // Ends the X server under the running program, as an X server that
    // crashed or was killed goes; the test's own view of it goes first, and
    // nothing may look at the screen afterwards.
    void LoseXServer();
    Desktop& Desk() { return *screen_; }
    const Looks& Pictures() const { return *looks_; }

    // Ends the test with a message, after saving a screenshot whose path
    // the message names.
    [[noreturn]] void Fail(const std::string& what);
    // Waits until X shows the window and the program has handled all that
    // its mapping started (a ping it answers comes back): a click sent
    // while the program still handles a fresh mapping can be lost.
    void WaitUntilReady(const TopLevel& window, const std::string& what);
    // Waits until the window has the keyboard and the program has handled
    // the focus change, so that a key sent next goes to it.
    void WaitForKeyboard(const TopLevel& window, const std::string& what);

    // Windows by what X shows.
    std::vector<TopLevel> Named(const std::string& name);
    TopLevel WaitForWindow(const std::string& name, std::chrono::milliseconds bound,
                           const std::function<bool(const TopLevel&)>& also = {}, const std::string& what = {});
    void WaitUntilUnmapped(unsigned long id, const std::string& what, std::chrono::milliseconds bound = 5s);

    // The start window after start-up: where and how big it is, and that it
    // shows its background. Measures the menu bar's height. A window's place
    // is the outer corner of its frame, whoever draws the frame.
    TopLevel WaitForStartWindow();
    // Clicks "Starten"; the game window replaces the start window.
    TopLevel PressStart(const TopLevel& start);
    // Opens menu title `title` (0 = "Spiel") of a window's menu bar and
    // clicks item `item` of its `items`.
    void ChooseMenu(const TopLevel& window, int title, int item, int items, const std::string& what);
    // Chooses a menu item and waits until what it does has happened; a
    // choice that does nothing fails the test.
    void ChooseMenuUntil(const TopLevel& window, int title, int item, int items, const std::string& what,
                         const std::function<bool()>& happened);
    // The process ends with code 0 within the bound.
    void ExpectCleanExit(const std::string& after, std::chrono::milliseconds bound = 10s);

    // The board of a freshly dealt game in the window: every cell shows a
    // card back.
    Board FindBoard(const TopLevel& gameWindow, bool easy);
    Looks::Seen Look(const QRect& cell);
    // The cell as the program drew it into its window. A compositing window
    // manager may go on showing an older picture of a window: Mutter on
    // Xvfb now and then showed a card's back for good while the window
    // itself had its face.
    Looks::Seen LookDrawn(const TopLevel& window, const QRect& cell);
    // Clicks the centre of a cell and waits until it shows a face; a click
    // that turns nothing fails the test.
    int TurnCard(const Board& board, int cell);
    // Plays the dealt game to its last pair by remembering what it saw.
    // Returns the number of attempts it took.
    int PlayToTheEnd(Board& board, const PlayChecks& checks = {});

    // The program's stderr lines that contain the word.
    int StderrLinesWith(const std::string& word);

    int menuHeight = 0;

    // The screen the test's X server has; set before SetUp runs.
    std::string screenSize = "1280x1024";
    // Whether the program may show its windows smaller than their layout
    // (on a small screen): the start window then tells the scale, and every
    // later place and size is expected at that scale.
    bool expectScaled = false;
    double scale = 1.0;
    int Shown(int layout) const;
    // The outer corner at which a window placed at `layout` shows: at the
    // scale, and kept inside the window manager's work area.
    QPoint ShownCorner(QPoint layout);
    // A window's own area: its client area at the scale below the menu line.
    QSize ShownWindow(int clientWidth, int clientHeight) const;

private:
    // WaitUntilReady; a window shown before another that is still open need
    // not come forward.
    void waitUntilReady(const TopLevel& window, const std::string& what, bool comesForward);
    // The steps of PlayToTheEnd.
    struct Memory;
    struct Watched;
    enum class Outcome { Open, Covered, Taken, Odd };
    // The two cells of the next attempt: a known pair, or an unknown card
    // and then its partner if it was seen, or another unknown card.
    std::pair<int, int> TurnTwo(const Board& board, Memory& memory, int& pa, int& pb);
    // Waits until both open cards are judged, with the third card, if one
    // was clicked, face down all along.
    Outcome AwaitJudgement(const Board& board, int a, int pa, int b, int pb, int third, bool lastPair,
                           const PlayChecks& checks, Watched& watched);
    // The found pair's odd card in its tray slot, the window widened to it
    // step by step.
    void ExpectInTray(const Board& board, int found, int pair, const PlayChecks& checks, Watched& watched);
    void ExpectFaceDown(const Board& board, int cell, const std::string& when);
    TopLevel GameWindowNow(const Board& board);

    std::unique_ptr<XServer> server_;
    std::unique_ptr<WindowManager> manager_;
    std::unique_ptr<Desktop> screen_;
    std::unique_ptr<Looks> looks_;
    std::unique_ptr<GameProcess> game_;
    int shots_ = 0;
};
