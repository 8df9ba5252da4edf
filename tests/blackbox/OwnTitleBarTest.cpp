// The title bar the program draws itself, used as a player uses it: under
// weston, which decorates no window, nested in sway so that a virtual mouse
// and keyboard reach it. Judged by the program's exit, by sway's pictures of
// weston's output and by where the windows show in them.
#include "Looks.h"
#include "Processes.h"
#include "Sway.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int StartClientWidth = 388;
constexpr int StartClientHeight = 243;
constexpr int HelpClientWidth = 649;

// The lines of light grey (176) that end the program's title bars at the
// bottom, each the window's width. Weston keeps drawing its pointer where
// the pointer left its window, which may lie on a line: a line may be
// broken by up to 20 pixels of something else.
std::vector<QRect> BarLines(const QImage& shot, int width)
{
    constexpr int hidden = 20;
    std::vector<QRect> lines;
    auto barGrey = [](QRgb p) {
        return std::abs(qRed(p) - 176) <= 3 && std::abs(qGreen(p) - 176) <= 3 && std::abs(qBlue(p) - 176) <= 3;
    };
    for (int y = 0; y < shot.height(); ++y) {
        int from = -1, last = -1, grey = 0;
        for (int x = 0; x <= shot.width(); ++x) {
            const bool g = x < shot.width() && barGrey(shot.pixel(x, y));
            if (g && from >= 0 && x - last - 1 <= hidden) {
                last = x;
                ++grey;
                continue;
            }
            if (from >= 0 && (g || x - last - 1 > hidden || x == shot.width())) {
                if (std::abs(last + 1 - from - width) <= 1 && grey >= width - hidden)
                    lines.emplace_back(from, y, last + 1 - from, 1);
                from = -1;
            }
            if (g) {
                from = last = x;
                grey = 1;
            }
        }
    }
    return lines;
}

class OwnTitleBarOnWeston : public ::testing::Test {
protected:
    void SetUp() override
    {
        sway_ = std::make_unique<Sway>("1280x1024");
        sway_->NestWeston(1100, 900);
        sway_->StartProgram();
        piece_ = Looks(DataSource()).StartBackground().copy(0, 0, 60, StartClientHeight);
    }

    Sway& S() { return *sway_; }

    // Pictures until `seen` holds for one, or the time is up; the last one.
    QImage ShotWhen(const std::function<bool(const QImage&)>& seen, std::chrono::seconds bound = 15s)
    {
        QImage shot;
        Poll(bound, [&] { return seen(shot = S().Shot()); }, 150ms);
        return shot;
    }

    // The start window as shown: its client area's corner, its bar's bottom
    // line, and the centres of the dark marks at the bar's right end (its
    // buttons), left to right.
    struct StartWindow {
        QPoint client;
        QRect line;
        std::vector<QPoint> buttons;
    };
    std::optional<StartWindow> FindStartWindow(const QImage& shot)
    {
        const std::optional<QPoint> client = FindPicture(shot, piece_);
        if (!client)
            return std::nullopt;
        for (const QRect& line : BarLines(shot, StartClientWidth)) {
            if (line.x() != client->x() || line.y() >= client->y() || line.y() < client->y() - 60)
                continue;
            StartWindow w{*client, line, {}};
            constexpr int endWidth = 110;
            const QImage end = shot.copy(line.x() + StartClientWidth - endWidth, line.y() - 26, endWidth, 24);
            for (int x : MenuTitleCentres(end, 0, 30))
                w.buttons.emplace_back(line.x() + StartClientWidth - endWidth + x, line.y() - 15);
            return w;
        }
        return std::nullopt;
    }

    StartWindow ShownStartWindow()
    {
        std::optional<StartWindow> w;
        const QImage shot = ShotWhen([&](const QImage& s) { return (w = FindStartWindow(s)).has_value(); });
        if (!w)
            throw std::runtime_error("no start window with the program's title bar in " + Keep("no-start-window"));
        return *w;
    }

    std::string Keep(const std::string& name)
    {
        const std::string path = S().Keep("own-title-bar-" + name);
        std::cout << "screenshot: " << path << std::endl;
        return path;
    }

    // A click as a person makes it: the pointer comes to the place, rests
    // there a moment, and the button goes down and up.
    void ClickAt(QPoint at)
    {
        S().Move(at);
        std::this_thread::sleep_for(200ms);
        S().Click(at);
    }

    // Opens the help window from the start window's "?" menu, its first
    // item: the menu's titles are found in the menu line, the opened menu
    // by what changed below the title.
    void OpenHelp(const StartWindow& start)
    {
        const QImage before = S().Shot();
        const int menuTop = start.line.y() + 1;
        const int menuHeight = start.client.y() - menuTop;
        const QImage menuLine = before.copy(start.client.x(), menuTop, StartClientWidth, menuHeight);
        const std::vector<int> titles = MenuTitleCentres(menuLine, 5, 40);
        if (titles.size() != 3)
            throw std::runtime_error("not three menu titles in the start window's menu line; " + Keep("menu-line"));
        const int x = start.client.x() + titles.back();
        ClickAt(QPoint(x, menuTop + menuHeight / 2));
        int end = start.client.y();
        ShotWhen([&](const QImage& after) {
            int quiet = 0;
            end = start.client.y();
            for (int y = start.client.y(); y < after.height() && quiet < 3; ++y) {
                if (std::abs(qGray(after.pixel(x, y)) - qGray(before.pixel(x, y))) > 20) {
                    quiet = 0;
                    end = y;
                } else {
                    ++quiet;
                }
            }
            return end - start.client.y() > 15;
        }, 3s);
        if (end - start.client.y() <= 15)
            throw std::runtime_error("the \"?\" menu did not open; " + Keep("menu"));
        // Two items, help first.
        ClickAt(QPoint(x + 8, start.client.y() + (end - start.client.y()) / 4));
    }

    // The start window's background left of its logo and buttons.
    QImage piece_;

private:
    std::unique_ptr<Sway> sway_;
};

// Catches buttons on the start window's bar (a minimise leaves nothing to
// bring the window back on weston), and a bar that acts on a click at its
// right end, where window bars keep their buttons: the window stays on the
// screen where it was and the program goes on.
TEST_F(OwnTitleBarOnWeston, TheStartWindowsBarHasNoButtonsAndAClickAtItsEndChangesNothing)
{
    const StartWindow start = ShownStartWindow();
    Keep("start");
    EXPECT_TRUE(start.buttons.empty()) << start.buttons.size() << " marks at the bar's right end";
    ClickAt(QPoint(start.line.x() + StartClientWidth - 20, start.line.y() - 15));
    std::this_thread::sleep_for(1s);
    const std::optional<StartWindow> after = FindStartWindow(S().Shot());
    ASSERT_TRUE(after.has_value()) << "the start window is gone after a click on its bar; " << Keep("after-click");
    EXPECT_EQ(after->client, start.client);
    EXPECT_TRUE(S().ProgramRunning()) << S().ProgramStderr();
}

// Catches buttons on a side window's bar: the help window, opened from the
// start window's menu, shows no dark mark at its bar's right end.
TEST_F(OwnTitleBarOnWeston, TheHelpWindowsBarHasNoButtons)
{
    const StartWindow start = ShownStartWindow();
    OpenHelp(start);
    std::vector<QRect> help;
    const QImage shot = ShotWhen([&](const QImage& s) { return !(help = BarLines(s, HelpClientWidth)).empty(); });
    ASSERT_EQ(help.size(), 1u) << "one help window with the program's title bar; " << Keep("help");
    Keep("help");
    constexpr int endWidth = 110;
    const QRect line = help.front();
    const QImage end = shot.copy(line.x() + HelpClientWidth - endWidth, line.y() - 26, endWidth, 24);
    EXPECT_TRUE(MenuTitleCentres(end, 0, 30).empty()) << "marks at the help window's bar end; " << Keep("help-end");
    EXPECT_TRUE(S().ProgramRunning()) << S().ProgramStderr();
}

// Catches a bar that cannot move its window: a drag on the caption moves
// the window with the pointer, and the window stays where it was let go.
TEST_F(OwnTitleBarOnWeston, DragOnTheBarMovesTheWindow)
{
    const StartWindow start = ShownStartWindow();
    const QPoint grab(start.line.x() + 60, start.line.y() - 15);
    const QPoint by(150, 100);
    S().Move(grab);
    std::this_thread::sleep_for(200ms);
    S().Press();
    std::this_thread::sleep_for(100ms);
    for (int tenth = 1; tenth <= 10; ++tenth) {
        S().Move(grab + by * tenth / 10);
        std::this_thread::sleep_for(30ms);
    }
    S().Release();
    // Weston keeps drawing its pointer where it left weston's window: the
    // pointer may lie on the bar. The client area tells where the window is.
    std::optional<QPoint> moved;
    ShotWhen([&](const QImage& s) {
        moved = FindPicture(s, piece_);
        return moved == start.client + by;
    }, 5s);
    ASSERT_TRUE(moved.has_value()) << "the start window is gone; " << Keep("dragged");
    EXPECT_EQ(*moved, start.client + by) << "from " << start.client.x() << "," << start.client.y() << " to "
                                         << moved->x() << "," << moved->y() << "; " << Keep("dragged");
    EXPECT_TRUE(S().ProgramRunning());
}

}  // namespace
