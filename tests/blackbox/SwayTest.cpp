// The program on a Wayland desktop (sway, headless): a whole game played
// with a virtual mouse, a side window brought forward by its menu item, the
// hard board on small outputs, and the app id a desktop matches the windows
// with.
#include "Looks.h"
#include "Processes.h"
#include "Sway.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int StartClientWidth = 388;
constexpr int EasyClientWidth = 470, EasyClientHeight = 516;
constexpr int HardClientWidth = 705, HardClientHeight = 740;
const std::string GameTitle = "Korvan-Memo";
// How often a wait looks again: each look asks sway or takes a picture.
constexpr auto SwayPace = 50ms;

std::string Text(const QRect& r)
{
    std::ostringstream s;
    s << r.width() << "x" << r.height() << " at " << r.x() << "," << r.y();
    return s.str();
}

// A test's name as part of a file name.
std::string safe(std::string name)
{
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}

int shown(double scale, int layout) { return static_cast<int>(std::lround(layout * scale)); }

// The desktop entry's name: what the app id must be.
std::string DesktopId()
{
    for (const auto& e : fs::directory_iterator(fs::path(KORVAN_BB_SOURCE) / "packaging"))
        if (e.path().extension() == ".desktop")
            return e.path().stem().string();
    return {};
}

class SwayTest : public ::testing::Test {
protected:
    void Open(const std::string& output)
    {
        sway_ = std::make_unique<Sway>(output);
        looks_ = std::make_unique<Looks>(DataSource());
        sway_->StartProgram();
    }
    Sway& S() { return *sway_; }

    // A window of the program with this title, shown at a width that
    // satisfies `also`.
    SwayWindow WaitFor(const std::string& title, const std::string& what,
                       const std::function<bool(const SwayWindow&)>& also = {})
    {
        std::optional<SwayWindow> found;
        const bool ok = Poll(15s, [&] {
            for (const auto& w : S().Windows())
                if (w.title == title && w.rect.width() > 0 && (!also || also(w))) {
                    found = w;
                    return true;
                }
            return false;
        }, SwayPace);
        if (!ok)
            Fail("expected " + what + " (\"" + title + "\") to show; windows:" + Describe());
        // Let it draw, and take its place once the compositor has settled
        // it.
        std::this_thread::sleep_for(300ms);
        for (const auto& w : S().Windows())
            if (w.title == title && w.rect.width() > 0 && (!also || also(w)))
                return w;
        return *found;
    }

    std::string Describe()
    {
        std::ostringstream s;
        for (const auto& w : S().Windows())
            s << "\n  \"" << w.title << "\" app id " << w.appId << ", " << Text(w.rect) << (w.focused ? ", focused" : "")
              << ", stacking " << w.stacking;
        if (!S().ProgramRunning())
            s << "\n  the program has ended; its stderr:\n" << S().ProgramStderr();
        return s.str();
    }

    [[noreturn]] void Fail(const std::string& what)
    {
        const std::string shot = S().Keep(std::string("sway-failure-")
                                          + safe(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-"
                                          + std::to_string(++failures_));
        throw std::runtime_error(what + "\n(screenshot " + shot + ")");
    }

    // The menu line's height: the light bar at the top of the window, once
    // the window shows it (a window just mapped may not be drawn yet).
    int MenuHeight(const SwayWindow& window)
    {
        int height = 0, barGray = 0;
        SwayWindow w = window;
        const bool drawn = Poll(5s, [&] {
            // Where the compositor has it now: a window that was just placed
            // anew may still be reported at its former place.
            if (const auto now = S().Window(window.title))
                w = *now;
            const QImage shot = S().Shot();
            const int bar = qGray(shot.pixel(w.rect.x() + 2, w.rect.y() + 2));
            int y = w.rect.y() + 2;
            while (y < w.rect.bottom() && std::abs(qGray(shot.pixel(w.rect.x() + 2, y)) - bar) < 30)
                ++y;
            height = y - w.rect.y();
            barGray = bar;
            return bar > 180 && height >= 12 && height <= 40;
        }, SwayPace);
        if (!drawn)
            Fail("expected a menu bar at the top of \"" + w.title + "\" " + Text(w.rect) + "; measured "
                 + std::to_string(height) + " px of grey " + std::to_string(barGray));
        return height;
    }

    // Opens menu `title` of the window's bar and clicks `item` of its
    // `items`. The titles are found as runs of dark letters on the bar, the
    // menu as the run of changed pixels below the bar under its title.
    void ChooseMenu(const SwayWindow& w, int title, int item, int items, const std::string& what)
    {
        const int menu = MenuHeight(w);
        QImage before;
        std::vector<int> centres;
        // A window just uncovered may still be drawing its bar.
        Poll(3s, [&] {
            before = S().Shot();
            centres = MenuTitleCentres(before.copy(QRect(w.rect.x(), w.rect.y(), w.rect.width(), menu)), 5, 40);
            for (int& c : centres)
                c += w.rect.x();
            return static_cast<int>(centres.size()) > title;
        }, SwayPace);
        if (static_cast<int>(centres.size()) <= title)
            Fail("expected " + std::to_string(title + 1) + " menu titles for " + what + " in the bar " + Text(w.rect)
                 + " of height " + std::to_string(menu) + "; found " + std::to_string(centres.size()));
        const int x = centres[title];
        const int top = w.rect.y() + menu + 1;
        QRect popup;
        for (int attempt = 0; attempt < 3 && popup.isEmpty(); ++attempt) {
            S().Click(QPoint(x, w.rect.y() + menu / 2));
            Poll(2s, [&] {
                const QImage after = S().Shot();
                int y = top, quiet = 0, end = top;
                for (; y < after.height() && quiet < 3; ++y) {
                    if (std::abs(qGray(after.pixel(x, y)) - qGray(before.pixel(x, y))) > 20) {
                        quiet = 0;
                        end = y;
                    } else {
                        ++quiet;
                    }
                }
                if (end - top > 15)
                    popup = QRect(x, top, 1, end - top);
                return !popup.isEmpty();
            }, SwayPace);
        }
        if (popup.isEmpty())
            Fail("expected the menu to open for " + what);
        S().Click(QPoint(x + 8, popup.y() + (2 * item + 1) * popup.height() / (2 * items)));
    }

    // Clicks the window's title bar, which brings it to the front.
    void Front(const SwayWindow& w)
    {
        S().Click(QPoint(w.frame.x() + w.frame.width() - 20, w.frame.y() + (w.rect.y() - w.frame.y()) / 2));
        if (!Poll(3s, [&] {
                const auto now = S().Window(w.title);
                return now && now->focused;
            }, SwayPace))
            Fail("expected \"" + w.title + "\" to come forward after a click on its title bar;" + Describe());
    }

    // The start window's "Starten", then the game window with its easy board.
    SwayWindow StartGame()
    {
        const SwayWindow start = WaitFor(GameTitle, "the start window");
        startWindow_ = start;
        // The program shows every window at one scale, in hundredths.
        const double scale = std::round(start.rect.width() * 100.0 / StartClientWidth) / 100.0;
        const int menu = MenuHeight(start);
        S().Click(QPoint(start.rect.x() + shown(scale, 72 + 122), start.rect.y() + menu + shown(scale, 120 + 17)));
        scale_ = scale;
        return WaitFor(GameTitle, "the game window", [&](const SwayWindow& w) {
            return std::abs(w.rect.width() - shown(scale, EasyClientWidth)) <= 1;
        });
    }

    std::vector<QRect> Cells(const SwayWindow& game, int grid)
    {
        const int menu = MenuHeight(game);
        const SwayWindow now = S().Window(game.title).value_or(game);
        const QPoint client = now.rect.topLeft() + QPoint(0, menu);
        std::vector<QRect> cells;
        for (int i = 0; i < grid * grid; ++i) {
            const int x = 10 + 117 * (i % grid), y = 10 + 117 * (i / grid);
            const int left = shown(scale_, x), top = shown(scale_, y);
            cells.push_back(QRect(client.x() + left, client.y() + top, shown(scale_, x + 100) - left,
                                  shown(scale_, y + 100) - top));
        }
        return cells;
    }

    Looks::Seen Look(const QImage& shot, const QRect& cell) { return looks_->Card(shot.copy(cell)); }

    // Every cell shows a card back, all on the screen.
    void ExpectBacks(const std::vector<QRect>& cells, const std::string& what)
    {
        std::string bad;
        const bool ok = Poll(5s, [&] {
            const QImage shot = S().Shot();
            bad.clear();
            for (size_t i = 0; i < cells.size(); ++i) {
                const auto seen = Look(shot, cells[i]);
                if (seen.kind != Looks::Seen::Back)
                    bad += "\n  cell " + std::to_string(i) + " " + Text(cells[i]) + ": " + seen.Text();
            }
            return bad.empty();
        }, SwayPace);
        if (!ok)
            Fail("expected a card back on every cell of " + what + ":" + bad);
    }

    int Turn(const std::vector<QRect>& cells, int i, int pairs)
    {
        Looks::Seen seen;
        for (int attempt = 0; attempt < 2; ++attempt) {
            S().Click(cells[i].center());
            if (Poll(2s, [&] { return (seen = Look(S().Shot(), cells[i])).kind == Looks::Seen::Face; }, SwayPace))
                break;
        }
        if (seen.kind != Looks::Seen::Face || seen.pair > pairs)
            Fail("expected cell " + std::to_string(i) + " to show a face of the game after its click; it shows "
                 + seen.Text());
        return seen.pair;
    }

    // Plays the dealt easy game to its last pair, remembering what it saw.
    void PlayToTheEnd(const std::vector<QRect>& cells, int pairs)
    {
        std::map<int, int> known;  // cell → pair
        std::set<int> gone;
        int found = 0, attempts = 0;
        while (found < pairs) {
            if (++attempts > 4 * pairs)
                Fail("no end after " + std::to_string(attempts) + " attempts");
            int a = -1, b = -1;
            for (const auto& [i, p] : known)
                for (const auto& [j, q] : known)
                    if (a < 0 && i < j && p == q && !gone.count(i) && !gone.count(j)) {
                        a = i;
                        b = j;
                    }
            auto unknown = [&](int besides) {
                for (int i = 0; i < static_cast<int>(cells.size()); ++i)
                    if (!known.count(i) && i != besides)
                        return i;
                return -1;
            };
            if (a < 0)
                a = unknown(-1);
            const int pa = Turn(cells, a, pairs);
            known[a] = pa;
            if (b < 0) {
                for (const auto& [j, q] : known)
                    if (j != a && q == pa && !gone.count(j))
                        b = j;
                if (b < 0)
                    b = unknown(a);
            }
            const int pb = Turn(cells, b, pairs);
            known[b] = pb;
            // The judgement: both turn back, or both leave the board.
            Looks::Seen sa, sb;
            if (!Poll(8s, [&] {
                    const QImage shot = S().Shot();
                    sa = Look(shot, cells[a]);
                    sb = Look(shot, cells[b]);
                    return sa.kind != Looks::Seen::Face && sb.kind != Looks::Seen::Face;
                }, SwayPace))
                Fail("expected the two open cards to be judged");
            const bool took = sa.kind == Looks::Seen::Other && sb.kind == Looks::Seen::Other;
            const bool back = sa.kind == Looks::Seen::Back && sb.kind == Looks::Seen::Back;
            if (took != (pa == pb) || (!took && !back))
                Fail("faces " + std::to_string(pa) + " and " + std::to_string(pb) + " were judged wrongly: cells show "
                     + sa.Text() + " and " + sb.Text());
            if (took) {
                gone.insert(a);
                gone.insert(b);
                ++found;
            }
        }
    }

    // The whole window, title bar included, lies on the output.
    bool OnScreen(const SwayWindow& w) const
    {
        return w.frame.left() >= 0 && w.frame.top() >= 0 && w.rect.right() < S_width_ && w.rect.bottom() < S_height_;
    }

    std::unique_ptr<Sway> sway_;
    std::unique_ptr<Looks> looks_;
    SwayWindow startWindow_;
    double scale_ = 1.0;
    int failures_ = 0;
    int S_width_ = 0, S_height_ = 0;
};

}  // namespace

// Catches: windows that carry the binary's name as their app id, so that a
// desktop shows them without the menu entry's name and icon.
TEST_F(SwayTest, EveryWindowCarriesTheDesktopEntrysAppId)
{
    Open("1280x1024");
    const std::string id = DesktopId();
    ASSERT_FALSE(id.empty());
    const SwayWindow start = WaitFor(GameTitle, "the start window");
    EXPECT_EQ(start.appId, id) << "the start window";
    const SwayWindow game = StartGame();
    EXPECT_EQ(game.appId, id) << "the game window";
    ChooseMenu(game, 2, 1, 2, "\"?\" > \"Info\"");
    const SwayWindow info = WaitFor("Korvan-Memo Info", "the info window");
    EXPECT_EQ(info.appId, id) << "the info window";
}

// Catches: a side window that stays buried behind the game window when the
// player chooses its menu item again, one that moves or changes when it is
// brought forward, a shortcut that does not reach the program on Wayland,
// and a game that cannot be played to its end with a mouse on Wayland.
TEST_F(SwayTest, PlaysAWholeEasyGameAndBringsABuriedSideWindowForward)
{
    Open("1366x768");
    S_width_ = 1366;
    S_height_ = 768;
    WaitFor(GameTitle, "the start window");
    std::cout << "screenshot: " << S().Keep("sway-start") << std::endl;
    SwayWindow game = StartGame();

    ChooseMenu(game, 2, 1, 2, "\"?\" > \"Info\"");
    const SwayWindow info = WaitFor("Korvan-Memo Info", "the info window");
    game = *S().Window(GameTitle);
    Front(game);
    const auto buried = S().Window("Korvan-Memo Info");
    ASSERT_TRUE(buried);
    EXPECT_LT(buried->stacking, S().Window(GameTitle)->stacking) << "the game window did not come in front";

    ChooseMenu(game, 2, 1, 2, "\"?\" > \"Info\" again, while it is shown behind the game window");
    std::optional<SwayWindow> now;
    const bool forward = Poll(5s, [&] {
        now = S().Window("Korvan-Memo Info");
        const auto g = S().Window(GameTitle);
        return now && g && now->focused && now->stacking > g->stacking;
    }, SwayPace);
    if (!forward)
        Fail("expected the info window to come forward and get the keyboard when its menu item is chosen again;"
             + Describe());
    // The compositor places it as it comes forward: the same size, whole on
    // the screen, near where it was (sway centres it, and its first
    // centring may differ by its title bar's height).
    EXPECT_EQ(now->rect.size(), info.rect.size()) << "the info window changed size when it came forward";
    EXPECT_TRUE(OnScreen(*now)) << "the info window is off the screen: " << Text(now->frame);
    std::cout << "info window: " << Text(info.rect) << " when opened, " << Text(now->rect) << " when brought forward"
              << std::endl;

    // The board uncovered again, then the game to its end.
    game = *S().Window(GameTitle);
    Front(game);
    S().Key("F1");
    const SwayWindow help = WaitFor("Korvan-Memo Hilfe", "the help window, by F1");
    std::cout << "screenshot: " << S().Keep("sway-game-help") << std::endl;
    // sway centres it over the game window, which it covers: "Schließen".
    const double helpScale = help.rect.width() / 649.0;
    // A person whose click did nothing clicks again.
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
        S().Click(help.rect.topLeft() + QPoint(shown(helpScale, 194 + 122), shown(helpScale, 504 + 17)));
        closed = Poll(2s, [&] { return !S().Window("Korvan-Memo Hilfe"); }, SwayPace);
    }
    if (!closed)
        Fail("expected \"Schließen\" to hide the help window;" + Describe());

    const std::vector<QRect> cells = Cells(game, 4);
    ExpectBacks(cells, "the easy board");
    PlayToTheEnd(cells, 8);
    WaitFor("Korvan-Memo Highscore", "the high-score window at the end of the game");
    std::cout << "screenshot: " << S().Keep("sway-highscore") << std::endl;
    EXPECT_TRUE(S().ProgramRunning());
}

// The hard board on outputs smaller than it is designed for.
class SwaySmallOutputTest : public SwayTest, public ::testing::WithParamInterface<const char*> {};

// Catches: a window that grows downward from where the compositor put it
// below the screen, a fit that trusts the whole output to be free, and a
// title bar pushed above the screen.
TEST_P(SwaySmallOutputTest, EasyThenHardKeepsTheWholeWindowOnTheScreen)
{
    Open(GetParam());
    std::sscanf(GetParam(), "%dx%d", &S_width_, &S_height_);
    SwayWindow game = StartGame();
    if (!OnScreen(game))
        Fail("expected the easy game window on the screen; it is " + Text(game.frame));
    ChooseMenu(game, 1, 1, 2, "\"Schwierigkeitsgrad\" > \"Schwer\"");
    std::optional<SwayWindow> hard;
    Poll(10s, [&] {
        hard = S().Window(GameTitle);
        return hard && std::abs(hard->rect.width() - shown(scale_, HardClientWidth)) <= 1 && OnScreen(*hard);
    }, SwayPace);
    if (!hard || std::abs(hard->rect.width() - shown(scale_, HardClientWidth)) > 1)
        Fail("expected the hard game window;" + Describe());
    // Drawn where the compositor put it, then judged there.
    const int menu = MenuHeight(*hard);
    hard = S().Window(GameTitle);
    ASSERT_TRUE(hard);
    if (!OnScreen(*hard))
        Fail("expected the whole hard game window, title bar included, on the " + std::string(GetParam())
             + " output; its frame is " + Text(hard->frame));
    EXPECT_NEAR(hard->rect.height() - menu, shown(scale_, HardClientHeight), 1);
    ExpectBacks(Cells(*hard, 6), "the hard board");
    std::cout << "screenshot: " << S().Keep(std::string("sway-hard-") + GetParam()) << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Outputs, SwaySmallOutputTest, ::testing::Values("1366x768", "1280x720"),
                         [](const auto& info) { return std::string(info.param).replace(4, 1, "_"); });
