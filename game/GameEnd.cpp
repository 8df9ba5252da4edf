// The end of a game: the final bonus for few attempts and a short time, the
// clock stopped, the game counted and offered to the high-score list.
#include "GameState.h"
#include "GameWindow.h"

#include "platform/core/NumberText.h"
#include "side/HighscoreWindow.h"

void TGame::CheckGameEnd()
{
    // Only the last pair of the level ends the game.
    if (pairsFound != CurrentLevel().pairs)
        return;
    ReadClock();
    elapsed = static_cast<double>(nowTime - startTime);
    // The final bonus: fewer attempts and fewer seconds give more. Evaluated
    // in exactly this order, as doubles.
    const double F = CurrentLevel().bonusFactor;
    const double a = (1 / attempts) * 70;
    const double b = (1 / elapsed) * 30;
    score = a * b * F + score;
    lbl_Punkte.SetCaption(platform::FloatToFixed0(score));
    // The clock stops at the final time.
    tm_Timer.SetEnabled(false);
    gamesPlayed = gamesPlayed + 1;
    UpdateHighscore();
    Highscore->Show();
    // The final seconds, shown once more now that the clock has stopped.
    PlaceSecondsLabel();
    lbl_Time.SetCaption(SecondsText(nowTime - startTime));
}
