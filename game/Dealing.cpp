// A new game: the board laid out for the level, the counters reset, and the
// cards dealt face down onto randomly drawn free cells of the grid.
#include "GameState.h"
#include "GameWindow.h"

#include "app/LoadPicture.h"
#include "platform/core/Random.h"
#include "platform/core/WallClock.h"
#include "platform/core/FreedMemory.h"
#include "platform/core/NumberText.h"

namespace {
const char* const cardBack = "Data\\Pics\\leer.jpg";

void showNumber(platform::Label& label, double value) { label.SetCaption(platform::FloatToText(value)); }
}  // namespace

std::string SecondsText(int seconds) { return platform::IntToText(seconds); }

int RandomBelow(int n)
{
    if (n == 0)
        return 0;
    return platform::NextRandom() % n;
}

void TGame::NewGame()
{
    // "sek." back beside a one-digit time.
    lbl_Sek.SetLeft(372);
    // The attempt is cleared along with the counters.
    score = 0.0;
    attempts = 0.0;
    pairsFound = 0;
    EndAttempt();
    for (bool& f : faceUp)
        f = false;
    showNumber(lbl_Punkte, score);
    showNumber(lbl_Klick, attempts);
    // The game's clock starts now.
    ReadClock();
    startTime = nowTime;
    lbl_Time.SetCaption(SecondsText(nowTime - startTime));
    tm_Timer.SetEnabled(true);
    // The only seeding in the program: two games started in the same
    // second deal the same board.
    platform::SeedRandom(static_cast<unsigned>(nowTime));
    // Backgrounds back in the corner (a new game may follow a wider board).
    img_BackRight.SetTop(0);
    img_BackGame.SetTop(0);
    img_BackGame.SetLeft(0);
    // The tray starts empty, filling column 0 from the top.
    trayRow = 0;
    trayCol = 0;
    trayCount = 0;

    // The level's board: "Leicht" 4 x 4 on backL.jpg, "Schwer" 6 x 6 on
    // backS.jpg, the tray's ground right of it.
    const Level& level = CurrentLevel();
    Leicht.SetChecked(easyMode);
    Schwer.SetChecked(!easyMode);
    SetTop(0);
    SetLeft(100);
    SetWidth(level.width);
    SetHeight(level.height);
    img_BackGame.SetWidth(level.width);
    img_BackGame.SetHeight(level.height);
    LoadPicture(*jpg, level.background, img_BackGame);
    img_BackGame.Refresh();
    LoadPicture(*jpg, "Data\\Pics\\Back\\backR_1.jpg", img_BackRight);
    img_BackRight.Refresh();
    img_BackRight.SetLeft(level.width);
    img_BackRight.SetWidth(343);
    img_BackRight.SetHeight(level.height);
    platform::Label* status[] = {&lbl_Pkt, &lbl_Punkte, &lbl_Versuche, &lbl_Klick, &lbl_Zeit, &lbl_Time, &lbl_Sek};
    for (platform::Label* l : status)
        l->SetTop(level.statusTop);
    trayX[0] = level.trayX[0];
    trayX[1] = level.trayX[1];
    // The window's widening for the tray starts from the board's width.
    shownWidth = Width();
    // Every card back on the board at full size, in both levels.
    for (int k = 1; k <= 18; ++k) {
        Card(2 * k - 1).SetWidth(100);
        Card(2 * k - 1).SetHeight(100);
        Card(2 * k - 1).SetVisible(true);
        Card(2 * k).SetVisible(true);
    }
    // No pair found and no card on a cell yet.
    for (bool& f : pairFound)
        f = false;
    for (int i = 0; i < 36; ++i) {
        cellCol[i] = 999;
        cellRow[i] = 999;
    }
    EnableCards();
    // Deal, card by card in ascending order, each face down.
    const int dealt = level.cards;
    for (int n = 1; n <= dealt; ++n) {
        PickFreeCell();
        cellCol[n - 1] = pickCol;
        cellRow[n - 1] = pickRow;
        Card(n).SetLeft(pickX);
        Card(n).SetTop(pickY);
        LoadPicture(*jpg, cardBack, Card(n));
    }
    // The easy level has no cards 17 to 36.
    for (int n = level.cards + 1; n <= 36; ++n)
        Card(n).SetVisible(false);
    // The previous game's pictures are gone: their memory goes back.
    platform::ReturnFreedMemory();

    // The board takes the keyboard, its focus frame on the top-left place.
    FocusPlace(0, 0);
    board.Focus();
}

// Draws cells until it finds one no dealt card holds. The caller makes sure
// one is free; on a full grid this would never end.
void TGame::PickFreeCell()
{
    const int g = CurrentLevel().grid;
    const int compared = CurrentLevel().cards;
    bool taken;
    do {
        pickCol = RandomBelow(g);
        pickRow = RandomBelow(g);
        taken = false;
        for (int i = 1; i <= compared && !taken; ++i)
            taken = cellCol[i - 1] == pickCol && cellRow[i - 1] == pickRow;
    } while (taken);
    pickX = colX[pickCol];
    pickY = rowY[pickRow];
}

// A found pair's odd card lies in the tray and stays disabled; its even card
// is hidden, so enabling it changes nothing.
void TGame::EnableCards()
{
    for (int k = 1; k <= 18; ++k) {
        if (!pairFound[k - 1])
            Card(2 * k - 1).SetEnabled(true);
        Card(2 * k).SetEnabled(true);
    }
}

void TGame::SetEasy() { easyMode = true; }

void TGame::SetHard() { easyMode = false; }
