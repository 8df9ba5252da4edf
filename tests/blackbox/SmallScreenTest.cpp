// The hard game on a small laptop screen: 1280 × 720 under Mutter, with a
// panel across the top. The program shows every window smaller, and the
// player sees the whole board, the tray and the status line inside the area
// the panel leaves, from the first card to the high-score list.
#include "BlackBox.h"

#include <filesystem>
#include <iostream>

namespace {

constexpr int PanelHeight = 32;

}  // namespace

class SmallScreenTest : public BlackBoxTest {
protected:
    void SetUp() override
    {
        screenSize = "1280x720";
        expectScaled = true;
        BlackBoxTest::SetUp();
    }

    // The window, frame and all, lies inside the work area.
    void ExpectInsideWorkArea(unsigned long id, const std::string& when)
    {
        for (const auto& t : Desk().TopLevels())
            if (t.id == id) {
                if (!work_.contains(t.frame))
                    Fail("expected \"" + t.name + "\" inside the work area " + RectText(work_) + " " + when
                         + "; it is " + PlaceText(t));
                return;
            }
        Fail("the window " + std::to_string(id) + " has gone " + when);
    }

    // The status line is painted: its white letters show in its row.
    void ExpectStatusLineShown(const Board& board, const std::string& when)
    {
        const QRect row(board.client.x() + board.Shown(8), board.client.y() + board.Shown(board.easy ? 477 : 700), board.Shown(400),
                        board.Shown(22));
        if (!work_.contains(row))
            Fail("expected the status line " + RectText(row) + " inside the work area " + RectText(work_) + " " + when);
        const QImage seen = Desk().Grab(row);
        int letters = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) {
                const QRgb p = seen.pixel(x, y);
                if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200)
                    ++letters;
            }
        if (letters < 100)
            Fail("expected the status line's white letters in " + RectText(row) + " " + when + "; " +
                 std::to_string(letters) + " white pixels there");
    }

    QRect work_;
};

// Catches: a hard game window taller than a 1280 × 720 screen under a panel
// (the status line and the last row of cards out of sight), a scale that
// shrinks some things and not others (cards off their cells, a tray slot
// beside its place, a window that grows past its tray), and a scale applied
// where none is needed: the other black-box tests play at full size.
TEST_F(SmallScreenTest, HardGameOnA1280x720ScreenUnderAPanelStaysInsideTheWorkArea)
{
    UseWindowManager(WindowManager::Kind::Mutter);
    Desk().AddPanel(PanelHeight);
    const QRect expectedWork(0, PanelHeight, 1280, 720 - PanelHeight);
    if (!Poll(5s, [&] { return Desk().WorkArea() == expectedWork; }))
        Fail("expected Mutter to leave the work area " + RectText(expectedWork) + " below the panel; it is "
             + RectText(Desk().WorkArea()));
    work_ = expectedWork;

    Launch();
    const TopLevel start = WaitForStartWindow();
    std::cout << "the windows show at the scale " << scale << std::endl;
    ASSERT_LT(scale, 1.0) << "the hard game does not fit 1280 x 720 at its full size";
    ASSERT_GE(scale, 0.6) << "the windows are smaller than the screen needs";
    ExpectInsideWorkArea(start.id, "after start-up");

    const TopLevel game = PressStart(start);
    FindBoard(game, true);
    ChooseMenuUntil(game, 1, 1, 2, "Schwierigkeitsgrad > Schwer", [&] {
        for (const auto& t : Desk().Windows())
            if (t.id == game.id && t.rect.size() == ShownWindow(705, 740))
                return true;
        return false;
    });
    const TopLevel hard = WaitForWindow("Korvan-Memo", 5s, [&](const TopLevel& t) {
        return t.id == game.id && t.rect.size() == ShownWindow(705, 740);
    }, "the game window at its hard size, shown at the scale");
    Board board = FindBoard(hard, false);
    ExpectInsideWorkArea(hard.id, "with a new hard board");
    ExpectStatusLineShown(board, "with a new hard board");

    PlayChecks checks;
    checks.whileWaiting = [&] { ExpectInsideWorkArea(hard.id, "during the game"); };
    const int attempts = PlayToTheEnd(board, checks);
    std::cout << "hard game at the scale " << scale << ": " << attempts << " attempts" << std::endl;

    // The tray is full and the window at its widest.
    const TopLevel end = WaitForWindow("Korvan-Memo", 5s, [&](const TopLevel& t) {
        return t.id == game.id && t.rect.width() == board.WidthFor(18);
    }, "the game window as wide as the full tray");
    ExpectInsideWorkArea(end.id, "with the tray full");
    const TopLevel high = WaitForWindow("Korvan-Memo Highscore", 5s);
    ExpectInsideWorkArea(high.id, "at the end of the game");

    // A picture of the finished game, for a person to look at.
    const std::filesystem::path shots = std::filesystem::path(KORVAN_BB_FAILURES).parent_path() / "shots";
    std::filesystem::create_directories(shots);
    Desk().GrabAll().save(QString::fromStdString((shots / "small-screen-hard-end.png").string()));

    ChooseMenuUntil(hard, 0, 2, 3, "Spiel > Beenden", [&] { return !Game().Running(); });
    ExpectCleanExit("after Spiel > Beenden");
}
