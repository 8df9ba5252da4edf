// Judging an attempt: a miss turns the cards back and costs points, a found
// pair moves its odd card into the tray beside the board.
#include "GameState.h"
#include "GameWindow.h"

#include "app/LoadPicture.h"
#include "platform/core/Error.h"
#include "platform/core/NumberText.h"

// A miss. Every open card is turned back even when the card back can't be
// read for one of them, and the attempt is always counted and ended; the
// first failure is reported afterwards. A card whose back could not be read
// keeps showing its face, as a failed load leaves a picture: a blank card
// would look like the empty place of a found pair.
void TGame::CoverCards()
{
    platform::FailureLater failure;
    ReadClock();
    // Every open card face down again; repainted when the handler returns,
    // and EnableCards follows.
    for (int n = 1; n <= 36; ++n) {
        if (!faceUp[n - 1])
            continue;
        faceUp[n - 1] = false;
        failure.Run([this, n] { LoadPicture(*jpg, "Data\\Pics\\leer.jpg", Card(n)); });
    }
    EndAttempt();
    // A miss counts as an attempt too.
    attempts += 1;
    lbl_Klick.SetCaption(platform::FloatToText(attempts));
    // A miss costs 10 points; the score never drops below 0.
    if (score > 0)
        score -= 10;
    lbl_Punkte.SetCaption(platform::FloatToText(score));
    failure.Rethrow();
}

// A found pair: the odd card shrinks into the next tray slot and keeps its
// face; the even card leaves the board.
void TGame::TakePair()
{
    ReadClock();
    trayCount += 1;
    // The odd card shrinks into the tray; the even card leaves the board.
    for (int n = 1; n <= 36; ++n) {
        if (!faceUp[n - 1])
            continue;
        faceUp[n - 1] = false;
        if (n % 2 == 1) {
            NextTraySlot();
            Card(n).SetWidth(60);
            Card(n).SetHeight(60);
            Card(n).SetLeft(trayX[trayCol]);
            Card(n).SetTop(trayY[trayRow]);
            pairFound[PairOfCard(n) - 1] = true;
            Announce("Paar gefunden, " + FaceName(n));
        } else {
            Card(n).SetVisible(false);
        }
    }
    // 50 points for a pair in the easy level, 70 in the hard one.
    score += CurrentLevel().pairPoints;
    lbl_Punkte.SetCaption(platform::FloatToText(score));
    EndAttempt();
    pairsFound += 1;
    attempts += 1;
    lbl_Klick.SetCaption(platform::FloatToText(attempts));
    // The last pair ends the game.
    CheckGameEnd();
}

// Column 0 from the top, then column 1 from the top.
void TGame::NextTraySlot()
{
    trayRow += 1;
    const int rows = CurrentLevel().trayRows;
    if (trayRow > rows) {
        trayRow = 1;
        trayCol = 1;
    }
}
