// The 10 ms clock: the seconds under the board, the delayed judgement, and
// the window widening step by step to show the tray.
#include "GameState.h"
#include "GameWindow.h"

void TGame::tm_TimerTimer() { TimerTick(); }

void TGame::TimerTick()
{
    // The seconds under the board, with "sek." moved for their digits.
    ReadClock();
    lbl_Time.SetCaption(SecondsText(nowTime - startTime));
    PlaceSecondsLabel();
    // Releases a waiting attempt's judgement once the reveal delay has passed.
    // Both times are whole seconds: the cards stay open one to two seconds.
    if (awaitingJudge && nowTime - secondPickTime >= 2) {
        judgeReady = true;
        awaitingJudge = false;
        CardTurned();
    }
    // Widen by 3 pixels a tick until the tray column in use fits.
    if (trayCount > 0) {
        // Column 0 or 1 of the tray, in the level's width.
        const int target = CurrentLevel().grownWidth[trayCol == 0 ? 0 : 1];
        if (Width() < target) {
            shownWidth = shownWidth + 3;
            if (shownWidth > target)
                shownWidth = target;
            SetWidth(shownWidth);
        }
    }
}

// "sek." steps 10 pixels right for every digit the seconds gain; it never
// moves back during a game.
void TGame::PlaceSecondsLabel()
{
    const int d = nowTime - startTime;
    if (d >= 10 && d <= 99)
        lbl_Sek.SetLeft(382);
    if (d >= 100 && d <= 999)
        lbl_Sek.SetLeft(392);
    if (d >= 1000)
        lbl_Sek.SetLeft(402);
}
