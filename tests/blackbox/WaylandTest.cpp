// The program on Qt's Wayland platform under a real compositor (weston,
// headless), seen through the compositor's own screenshots.
#include "Looks.h"
#include "Processes.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int StartClientWidth = 388;
constexpr int StartClientHeight = 243;

// How the program is started on `weston`: Qt's Wayland platform on its socket.
GameProcess::Options OnWeston(const Compositor& weston)
{
    GameProcess::Options o;
    o.platform = "wayland";
    o.waylandDisplay = weston.Socket();
    o.waylandRuntime = weston.RuntimeDir();
    return o;
}

}  // namespace

// Catches: the program failing to start on Wayland, warnings on stderr from
// calls the platform cannot honour (placing or activating windows), and a
// start window whose client area is not its designed 388 x 243.
TEST(WaylandTest, StartWindowShowsAtItsSizeWithNothingOnStderr)
{
    Compositor weston;
    GameProcess game("", OnWeston(weston));
    const Looks looks(DataSource());
    const QImage& background = looks.StartBackground();
    // The background's strip left of the logo and the buttons, which nothing
    // covers.
    const QPoint pieceAt(0, 0);
    const QImage piece = background.copy(QRect(pieceAt, QSize(60, StartClientHeight)));

    // The client area, where the piece was found: background all the way to
    // its designed size, and something else (the frame, its shadow, the
    // desktop) right after it.
    struct Strip {
        QRect r;
        bool background;
        const char* what;
    };
    const Strip strips[] = {
        {QRect(0, 0, 60, StartClientHeight), true, "left strip"},
        {QRect(StartClientWidth - 60, 0, 60, StartClientHeight), true, "right strip"},
        {QRect(0, StartClientHeight - 30, StartClientWidth, 30), true, "bottom strip"},
        {QRect(StartClientWidth, 0, 10, StartClientHeight), false, "the background goes on right of 388 px"},
        {QRect(0, StartClientHeight, StartClientWidth, 10), false, "the background goes on below 243 px"},
    };
    QImage shot;
    std::optional<QPoint> found;
    auto same = [&](const QRect& r) {
        return Difference(shot.copy(r.translated(*found - pieceAt)), background.copy(r));
    };
    auto looksRight = [&](const Strip& s) { return (same(s.r) < SamePicture) == s.background; };

    // The compositor shows a window as the program hands it its pictures:
    // the first one may not yet be whole. Pictures are taken until one shows
    // the whole window as designed, or the time is up.
    fs::path file;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        ASSERT_TRUE(game.Running()) << "the program ended; stderr:\n" << game.Stderr();
        file = weston.Screenshot();
        ASSERT_FALSE(file.empty()) << "weston-screenshooter made no picture; weston says:\n" << weston.Log();
        shot = QImage(QString::fromStdString(file.string()));
        ASSERT_FALSE(shot.isNull()) << file;
        found = FindPicture(shot, piece);
        if (found && std::all_of(std::begin(strips), std::end(strips), looksRight))
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(200ms);
    }
    const fs::path kept = fs::path(KORVAN_BB_FAILURES).parent_path() / "shots" / "wayland-start.png";
    fs::create_directories(kept.parent_path());
    shot.save(QString::fromStdString(kept.string()));
    std::cout << "screenshot: " << kept.string() << std::endl;
    ASSERT_TRUE(found) << "the start window's background is nowhere in the screenshot " << kept;
    std::cout << "the start window's client area lies at " << found->x() << "," << found->y() << " of an output of "
              << shot.width() << "x" << shot.height() << std::endl;

    for (const Strip& s : strips)
        if (s.background)
            EXPECT_LT(same(s.r), SamePicture) << s.what;
        else
            EXPECT_GT(same(s.r), SamePicture) << s.what;

    // Anything the platform has to say shows up within the first moments.
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(game.Running());
    EXPECT_EQ(game.Stderr(), "") << "the program's stderr on Wayland";
}

// Catches: buttons on the start window's title bar where the frame is left
// to the program (weston decorates no window): the window has no caption-bar
// buttons, as under an X window manager. A button would show as a dark mark
// on the light bar's right end; Qt's own frame shows three (minimise,
// maximise, close).
TEST(WaylandTest, StartWindowTitleBarEndsInNoButtons)
{
    Compositor weston;
    GameProcess game("", OnWeston(weston));
    const Looks looks(DataSource());
    const QImage piece = looks.StartBackground().copy(0, 0, 60, StartClientHeight);

    // The window fades in: pictures are taken until the client area shows,
    // the rows above it are the window's own light bars, and the bar's
    // right end looks as in the picture before (the fade is over).
    constexpr int endWidth = 110;
    constexpr int endHeight = 24;
    QImage shot;
    QImage end;
    std::optional<QPoint> found;
    int top = -1;
    bool settled = false;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    do {
        ASSERT_TRUE(game.Running()) << "the program ended; stderr:\n" << game.Stderr();
        const fs::path file = weston.Screenshot();
        ASSERT_FALSE(file.empty()) << "weston-screenshooter made no picture; weston says:\n" << weston.Log();
        shot = QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
        found = FindPicture(shot, piece);
        top = found ? WindowTop(shot, *found, StartClientWidth) : -1;
        // The bar's right end, below its top edge: the last 110 pixels of
        // the client area's width, where the buttons lie and no caption
        // reaches.
        const QImage before = end;
        end = top >= 0 ? shot.copy(found->x() + StartClientWidth - endWidth, top + 2, endWidth, endHeight) : QImage();
        settled = top >= 0 && !before.isNull() && Difference(before, end) < 1.0;
        if (!settled)
            std::this_thread::sleep_for(200ms);
    } while (!settled && std::chrono::steady_clock::now() < deadline);
    const fs::path kept = fs::path(KORVAN_BB_FAILURES).parent_path() / "shots" / "wayland-title-bar.png";
    fs::create_directories(kept.parent_path());
    shot.save(QString::fromStdString(kept.string()));
    std::cout << "screenshot: " << kept.string() << std::endl;
    ASSERT_TRUE(found) << "the start window's background is nowhere in the screenshot " << kept;
    ASSERT_GE(top, 0) << "no light title bar and menu line above the client area in " << kept;

    ASSERT_TRUE(settled) << "the title bar still changed after 20 s; screenshot " << kept;

    // Qt's own buttons on an inactive window are drawn light: 50 levels
    // darker than the bar.
    const std::vector<int> marks = MenuTitleCentres(end, 0, 30);
    std::string at;
    for (int m : marks)
        at += " " + std::to_string(m);
    EXPECT_TRUE(marks.empty()) << "dark marks at the title bar's right end, at x =" << at << " of its last "
                               << endWidth << " px; screenshot " << kept;
}
