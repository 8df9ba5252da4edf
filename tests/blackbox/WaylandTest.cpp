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

// Where the top-left corner of `picture` lies in `shot`, if anywhere: a
// search that allows the few levels decoders and scaling differ by. The
// picture's first row finds the candidates, the whole picture decides.
std::optional<QPoint> Find(const QImage& shot, const QImage& picture)
{
    const QImage s = shot.convertToFormat(QImage::Format_RGB32);
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    const QImage row = p.copy(0, 0, p.width(), 1);
    const QRgb first = p.pixel(0, 0);
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) <= 24;
    };
    for (int y = 0; y + p.height() <= s.height(); ++y)
        for (int x = 0; x + p.width() <= s.width(); ++x) {
            if (!near(s.pixel(x, y), first) || Difference(s.copy(x, y, p.width(), 1), row) >= SamePicture)
                continue;
            if (Difference(s.copy(x, y, p.width(), p.height()), p) < SamePicture)
                return QPoint(x, y);
        }
    return std::nullopt;
}

}  // namespace

// Catches: the program failing to start on Wayland, warnings on stderr from
// calls the platform cannot honour (placing or activating windows), and a
// start window whose client area is not its designed 388 x 243.
TEST(WaylandTest, StartWindowShowsAtItsSizeWithNothingOnStderr)
{
    Compositor weston;
    GameProcess::Options o;
    o.platform = "wayland";
    o.waylandDisplay = weston.Socket();
    o.waylandRuntime = weston.RuntimeDir();
    GameProcess game("", o);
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
        found = Find(shot, piece);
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
