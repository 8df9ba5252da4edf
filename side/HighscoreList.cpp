// The high-score list: a finished game's result offered to the ten places,
// the exchange sort over whole rows, and the refresh of the window's rows.
#include "game/GameState.h"
#include "game/GameWindow.h"
#include "side/HighscoreWindow.h"

#include "platform/core/NumberText.h"

#include <utility>

void TGame::UpdateHighscore()
{
    // 1. The unrounded score is compared with row 10; what is stored is the
    // whole number the player sees.
    if (score > hsPoints[9]) {
        const int p = platform::TextToInt(lbl_Punkte.Caption());
        hsPoints[9] = p;
        hsGame[9] = gamesPlayed;
        hsLevel[9] = easyMode ? 2 : 1;
        SortHighscore();
    }
    // 2. A zero leaves its label as it was, so rows never filled keep "----".
    for (int k = 1; k <= 10; ++k) {
        const int i = k - 1;
        if (hsPoints[i] != 0)
            Highscore->PointsLabel(k).SetCaption(platform::FloatToFixed0(hsPoints[i]));
        if (hsGame[i] != 0)
            Highscore->GameLabel(k).SetCaption(platform::IntToText(hsGame[i]));
        if (hsLevel[i] == 2)
            Highscore->LevelLabel(k).SetCaption("Leicht");
        if (hsLevel[i] == 1)
            Highscore->LevelLabel(k).SetCaption("Schwer");
    }
}

// Rows with equal points end in the order exactly this loop leaves them;
// it is not a stable sort and must not be replaced by one.
void TGame::SortHighscore()
{
    for (int i = 8; i >= 0; --i)
        for (int j = 9; j >= 0; --j)
            if (hsPoints[j] > hsPoints[i]) {
                std::swap(hsPoints[i], hsPoints[j]);
                std::swap(hsGame[i], hsGame[j]);
                std::swap(hsLevel[i], hsLevel[j]);
            }
}
