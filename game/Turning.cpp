// Turning cards: the 36 card handlers, the step every turned card goes
// through, and the click sound.
#include "GameState.h"
#include "GameWindow.h"

#include "app/LoadPicture.h"
#include "platform/core/Error.h"

#include <cstdio>

namespace {
std::string facePath(int pair)
{
    char name[40];
    std::snprintf(name, sizeof name, "Data\\Pics\\Produkte\\%02d.jpg", pair);
    return name;
}
}  // namespace

void TGame::img_Pic01Click() { CardClick(1); }
void TGame::img_Pic02Click() { CardClick(2); }
void TGame::img_Pic03Click() { CardClick(3); }
void TGame::img_Pic04Click() { CardClick(4); }
void TGame::img_Pic05Click() { CardClick(5); }
void TGame::img_Pic06Click() { CardClick(6); }
void TGame::img_Pic07Click() { CardClick(7); }
void TGame::img_Pic08Click() { CardClick(8); }
void TGame::img_Pic09Click() { CardClick(9); }
void TGame::img_Pic10Click() { CardClick(10); }
void TGame::img_Pic11Click() { CardClick(11); }
void TGame::img_Pic12Click() { CardClick(12); }
void TGame::img_Pic13Click() { CardClick(13); }
void TGame::img_Pic14Click() { CardClick(14); }
void TGame::img_Pic15Click() { CardClick(15); }
void TGame::img_Pic16Click() { CardClick(16); }
void TGame::img_Pic17Click() { CardClick(17); }
void TGame::img_Pic18Click() { CardClick(18); }
void TGame::img_Pic19Click() { CardClick(19); }
void TGame::img_Pic20Click() { CardClick(20); }
void TGame::img_Pic21Click() { CardClick(21); }
void TGame::img_Pic22Click() { CardClick(22); }
void TGame::img_Pic23Click() { CardClick(23); }
void TGame::img_Pic24Click() { CardClick(24); }
void TGame::img_Pic25Click() { CardClick(25); }
void TGame::img_Pic26Click() { CardClick(26); }
void TGame::img_Pic27Click() { CardClick(27); }
void TGame::img_Pic28Click() { CardClick(28); }
void TGame::img_Pic29Click() { CardClick(29); }
void TGame::img_Pic30Click() { CardClick(30); }
void TGame::img_Pic31Click() { CardClick(31); }
void TGame::img_Pic32Click() { CardClick(32); }
void TGame::img_Pic33Click() { CardClick(33); }
void TGame::img_Pic34Click() { CardClick(34); }
void TGame::img_Pic35Click() { CardClick(35); }
void TGame::img_Pic36Click() { CardClick(36); }

// One click on card n, shared by the 36 handlers.
void TGame::CardClick(int n)
{
    platform::Picture& card = Card(n);
    const int k = PairOfCard(n);
    // Two cards are open: the attempt waits for its judgement.
    if (openCount > 1)
        return;
    // The face, read anew on every click.
    LoadPicture(*jpg, facePath(k), card);
    // Painted now, before the click sound holds the thread.
    card.Refresh();
    // An open card can't be clicked again.
    card.SetEnabled(false);
    // The odd card of a pair records it in oddPick, the even one in evenPick.
    if (n % 2 == 1)
        oddPick = pairId[k - 1];
    else
        evenPick = pairId[k - 1];
    // Flagged for the judgement, which acts on exactly the flagged cards.
    faceUp[n - 1] = true;
    // A screen reader names the face at once, and the judgement names the
    // faces in the order they were turned.
    if (openCount == 0)
        firstTurned = n;
    Announce("aufgedeckt " + FaceName(n));
    CardTurned();
}

// Counts the turned card and plays the click. The second card puts the
// attempt into the waiting state; the call the clock makes once the reveal
// delay has passed judges it.
//
// A click sound that can't be played is reported, but only after the rest of
// the step has run as if it had sounded: otherwise the attempt would never
// reach its judgement and every later click would be ignored.
void TGame::CardTurned()
{
    platform::FailureLater failure;
    openCount += 1;
    // Named anew before every play, the judgement's included.
    mp_Play.FileName = "Data\\Sound\\Click.wav";
    // Returns once the click has ended; a failure waits until the step is done.
    failure.Run([this] { PlayClick(); });
    // The first card of an attempt: nothing more to do until the second.
    if (openCount < 2) {
        failure.Rethrow();
        return;
    }
    // Two cards open: the attempt waits for the reveal delay. nowTime dates
    // from the last tick: no tick runs while the click plays.
    awaitingJudge = true;
    secondPickTime = nowTime;
    // A card click ends here; only the clock's call after the delay judges.
    if (!judgeReady) {
        failure.Rethrow();
        return;
    }
    // Judgement: equal picks are a found pair.
    if (oddPick == evenPick)
        failure.Run([this] { TakePair(); });
    // After a found pair both picks are 0 again, so this is a miss only.
    if (oddPick != evenPick) {
        Announce("Kein Paar, " + OpenFaces());
        failure.Run([this] { CoverCards(); });
        EnableCards();
    }
    failure.Rethrow();
}

void TGame::PlayClick()
{
    mp_Play.Open();
    mp_Play.Play();
    mp_Play.Close();
}
