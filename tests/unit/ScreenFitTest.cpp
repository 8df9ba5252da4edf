// Showing every window smaller on a screen too small for the hard game: the
// choice of the factor, and the windows drawn at it.
#include "platform/ui/desktop/ScreenFit.h"
#include "support/Program.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include <cmath>

namespace {

// The hard game with a full tray, as the program asks to fit it.
platform::WindowExtent HardGame()
{
    platform::WindowExtent e;
    e.left = 100;
    e.top = 0;
    e.clientWidth = 869;
    e.clientHeight = 740;
    e.hasMenu = true;
    return e;
}

// Whether the window, scaled by f, and its unscaled frame lie inside the room.
bool Fits(const platform::WindowExtent& w, const platform::ScreenRoom& r, double f)
{
    const double width = f * (w.left + w.clientWidth) + r.frameWidth;
    const double height = f * (w.top + w.clientHeight + (w.hasMenu ? r.menuHeight : 0)) + r.frameHeight;
    return width <= r.width + 1e-9 && height <= r.height + 1e-9;
}

// Catches: a factor that leaves the status line below the screen's edge, a
// factor smaller than needed (a window shrunk for nothing), a scale applied
// on a screen where the game fits, and the frame scaled with the window.
TEST(ScreenFit, ChoosesTheLargestHundredthAtWhichTheHardGameFits)
{
    struct Case {
        const char* screen;
        int width, height;
        bool fitsUnscaled;
    } cases[] = {
        {"1280 x 720 under a 32 px panel", 1280, 688, false},
        {"1366 x 768 under a 32 px panel", 1366, 736, false},
        {"1280 x 720, no panel", 1280, 720, false},
        {"1280 x 1024", 1280, 1024, true},
        {"1920 x 1080 under a panel", 1920, 1048, true},
        {"800 x 600", 800, 600, false},
        {"a tall narrow screen 700 x 1400", 700, 1400, false},
    };
    for (const auto& c : cases) {
        platform::ScreenRoom room{c.width, c.height, 24, 8, 48};
        const double f = platform::FitFactor(HardGame(), room);
        if (c.fitsUnscaled) {
            EXPECT_EQ(f, 1.0) << c.screen;
            continue;
        }
        EXPECT_LT(f, 1.0) << c.screen;
        EXPECT_TRUE(Fits(HardGame(), room, f)) << c.screen << ": factor " << f;
        EXPECT_FALSE(Fits(HardGame(), room, f + 0.01)) << c.screen << ": factor " << f << " is smaller than needed";
        EXPECT_NEAR(f * 100.0, std::round(f * 100.0), 1e-9) << c.screen;
    }
    // Exactly as large as the window with its frame: no scale.
    const platform::WindowExtent w = HardGame();
    platform::ScreenRoom exact{w.left + w.clientWidth + 8, w.clientHeight + 24 + 48, 24, 8, 48};
    EXPECT_EQ(platform::FitFactor(w, exact), 1.0);
    exact.height -= 1;
    EXPECT_LT(platform::FitFactor(w, exact), 1.0);
}

// Catches: on Wayland, where the output is reported whole and the panels
// are the compositor's, a factor that leaves no room for them: the status
// line of the hard game then lies under a desktop's panel or below the
// screen. Checked against the panels and title bars of the common desktops
// as they are drawn, not against the program's own allowances.
TEST(ScreenFit, OnWaylandTheHardGameFitsBesideTheDesktopsPanelAndTitleBar)
{
    struct Shell {
        const char* name;
        int panel;     // a top or bottom panel, in logical pixels
        int titleBar;  // the frame's title bar (the program's own where it draws it)
    } shells[] = {
        {"a 32 px top bar and a 37 px title bar", 32, 37},
        {"a 44 px panel and a 41 px title bar", 44, 41},
        {"a 24 px panel and the program's own title bar", 24, 30},
    };
    struct Output {
        int width, height;
    } outputs[] = {{1366, 768}, {1280, 720}, {1280, 800}};
    for (const Output& o : outputs) {
        platform::Desktop wayland;
        wayland.freeWidth = o.width;
        wayland.freeHeight = o.height;  // the whole output: the panels are invisible to the program
        wayland.compositorPlaces = true;
        wayland.framesDrawn = true;
        wayland.menuHeight = 24;
        const platform::WindowExtent game = HardGame();
        const double f = platform::FitFactorOn(game, wayland);
        for (const Shell& shell : shells) {
            const double shown = f * (game.clientHeight + wayland.menuHeight) + shell.titleBar;
            EXPECT_LE(shown, o.height - shell.panel)
                << o.width << " x " << o.height << " with " << shell.name << ": factor " << f;
        }
        // The compositor places the window: its designed left edge takes no
        // room of the output.
        EXPECT_LE(f * game.clientWidth + 8, o.width) << o.width << " x " << o.height;
    }
    // On X the free area already leaves the panels out: no second allowance.
    platform::Desktop x11{1366, 736, false, true, 24};
    platform::ScreenRoom room{1366, 736, 24, 8, 48};
    EXPECT_EQ(platform::FitFactorOn(HardGame(), x11), platform::FitFactor(HardGame(), room));
}

class ScaledWindowsTest : public ProgramTest {
protected:
    void TearDown() override
    {
        ProgramTest::TearDown();
        platform::SetScreenScale(1.0);
    }
};

// Catches: a control left at its layout size or place on a scaled screen
// (cards overlapping or gaps that grow), the rules seeing screen pixels
// instead of layout pixels, labels keeping their full-size font, and a
// window whose client area is not scaled with its controls.
TEST_F(ScaledWindowsTest, EveryPlaceSizeAndFontShrinksByTheSameFactor)
{
    const double f = 0.8;
    platform::SetScreenScale(f);
    StartGame(false);
    auto shown = [&](int layout) { return static_cast<int>(std::lround(layout * f)); };

    EXPECT_EQ(Game->Width(), 711) << "the rules must keep seeing the layout's width";
    EXPECT_EQ(Game->Client()->width(), shown(705));
    EXPECT_EQ(Game->Client()->height(), shown(740));
    for (int n = 1; n <= 36; ++n) {
        const platform::Picture& card = Game->Card(n);
        const QRect r = card.Widget()->geometry();
        EXPECT_EQ(r.topLeft(), QPoint(shown(card.Left()), shown(card.Top()))) << "card " << n;
        EXPECT_EQ(r.width(), shown(card.Left() + 100) - shown(card.Left())) << "card " << n;
        EXPECT_EQ(card.Width(), 100) << "card " << n;
    }
    // The status labels: a font of 16 layout pixels becomes 13 screen
    // pixels, or 12 where the text at 13 would come out wider than its
    // designed width at this scale; every label lies inside the shown client
    // area.
    for (platform::Label* l : {&Game->lbl_Pkt, &Game->lbl_Punkte, &Game->lbl_Versuche, &Game->lbl_Klick,
                               &Game->lbl_Zeit, &Game->lbl_Time, &Game->lbl_Sek}) {
        QFont designed = l->Widget()->font();
        designed.setPixelSize(16);
        const int room = static_cast<int>(std::floor(QFontMetrics(designed).horizontalAdvance(
                                                         QString::fromStdString(l->Caption())) * f));
        QFont rounded = designed;
        rounded.setPixelSize(shown(16));
        const bool tooWide = QFontMetrics(rounded).horizontalAdvance(QString::fromStdString(l->Caption())) > room;
        EXPECT_EQ(l->Widget()->font().pixelSize(), tooWide ? shown(16) - 1 : shown(16)) << l->Caption();
        EXPECT_LE(l->Widget()->width(), room) << l->Caption();
        EXPECT_TRUE(Game->Client()->rect().contains(l->Widget()->geometry())) << l->Caption();
        EXPECT_EQ(l->Widget()->y(), shown(700)) << l->Caption();
    }
}

// Catches: a card painted at its picture's own size instead of its shown
// size, so that a scaled board shows cut-off cards.
TEST_F(ScaledWindowsTest, CardsShowTheirWholePictureAtTheShownSize)
{
    platform::SetScreenScale(0.75);
    StartGame(true);
    const QImage shownCard = Game->Card(1).Widget()->grab().toImage();
    ASSERT_EQ(shownCard.size(), QSize(75, 75));
    // Qt's own reader of the card back, independent of the program's decoder.
    const QImage back(QStringLiteral("Data/Pics/leer.jpg"));
    ASSERT_FALSE(back.isNull());
    const QImage expected =
        back.scaled(75, 75, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(shownCard.format());
    EXPECT_LT(MeanDifference(shownCard, expected), SamePictureLimit);
}

}  // namespace
