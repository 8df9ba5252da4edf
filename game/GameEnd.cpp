// The end of a game: the final bonus for few attempts and a short time, the
// clock stopped, the game counted and offered to the high-score list.
#include "GameState.h"
#include "GameWindow.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "side/HighscoreWindow.h"

void TGame::CheckGameEnd()
{
    // 1.
    if (!((easyMode && pairsFound == 8) || (!easyMode && pairsFound == 18)))
        return;
    // 2.–3.
    nowTime = platform::Now();
    elapsed = static_cast<double>(nowTime - startTime);
    // 4. Evaluated in exactly this order.
    const double F = easyMode ? 100 : 1000;
    const double a = (1 / attempts) * 70;
    const double b = (1 / elapsed) * 30;
    score = a * b * F + score;
    // 5.
    lbl_Punkte.SetCaption(platform::FloatToFixed0(score));
    // 6.
    tm_Timer.SetEnabled(false);
    // 7.
    gamesPlayed = gamesPlayed + 1;
    // 8.
    UpdateHighscore();
    // 9.
    Highscore->Show();
    // 10.
    PlaceSecondsLabel();
    // 11.
    lbl_Time.SetCaption(SecondsText(nowTime - startTime));
}
