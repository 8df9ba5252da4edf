// Whole games played through X by a player that turns cards, remembers the
// faces it saw and takes the pairs it knows, as a person would.
#include "BlackBox.h"

#include <iostream>

namespace {

bool startWindowShown(const std::vector<TopLevel>& windows)
{
    for (const auto& t : windows)
        if (t.frame.topLeft() == QPoint(200, 200))
            return true;
    return false;
}

}  // namespace

// Catches: a board that is not dealt face down on the 4 x 4 grid, a face
// that is not its pair's picture, a third card that turns while two are
// open, a judgement without the reveal delay, a pair that does not move
// into the tray or a tray that stays outside the window, a game that never
// ends or whose end does not open the high-score window, the start window
// coming back, an exit code other than 0, and sound errors on every click
// when there is no sound device.
TEST_F(BlackBoxTest, EasyGamePlayedByLookingEndsWithTheHighscoreWindow)
{
    Launch();  // no sound device at all
    const TopLevel start = WaitForStartWindow();
    const TopLevel game = PressStart(start);
    Board board = FindBoard(game, true);

    PlayChecks checks;
    checks.thirdClick = true;
    const int attempts = PlayToTheEnd(board, checks);
    std::cout << "easy game: " << attempts << " attempts" << std::endl;

    const TopLevel high = WaitForWindow("Korvan-Memo Highscore", 5s);
    EXPECT_TRUE(At(high, QPoint(150, 70), QSize(329, 401))) << PlaceText(high);
    EXPECT_FALSE(startWindowShown(Desk().Windows())) << "the start window came back at the end of the game";

    ChooseMenu(game, 0, 2, 3, "Spiel > Beenden");
    ExpectCleanExit("after Spiel > Beenden");
    // Without a device the game plays silently and says so once.
    EXPECT_EQ(StderrLinesWith("sound"), 1) << Game().Stderr();
    EXPECT_EQ(StderrLinesWith("ALSA lib"), 0) << Game().Stderr();
}

// Catches: the game window's level menu not starting a hard game, a hard
// board that is not 6 x 6 with the window at its hard size, faces beyond the
// eight easy ones not dealt, a tray or widening wrong for nine rows, and a
// hard game that does not end after 18 pairs.
TEST_F(BlackBoxTest, HardGameChosenFromTheGameMenuIsPlayedToTheEnd)
{
    Launch();
    const TopLevel game = PressStart(WaitForStartWindow());
    FindBoard(game, true);

    ChooseMenu(game, 1, 1, 2, "Schwierigkeitsgrad > Schwer");
    const TopLevel hard = WaitForWindow("Korvan-Memo", 5s, [&](const TopLevel& t) {
        return t.id == game.id && At(t, QPoint(100, 0), QSize(705, 740 + menuHeight));
    }, "the game window at its hard size 705 x (740 + menu)");
    Board board = FindBoard(hard, false);
    const int attempts = PlayToTheEnd(board);
    std::cout << "hard game: " << attempts << " attempts" << std::endl;

    const TopLevel high = WaitForWindow("Korvan-Memo Highscore", 5s);
    EXPECT_TRUE(At(high, QPoint(150, 70), QSize(329, 401))) << PlaceText(high);
    ChooseMenu(hard, 0, 2, 3, "Spiel > Beenden");
    ExpectCleanExit("after Spiel > Beenden");
}
