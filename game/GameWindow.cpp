// The game window: its layout, its construction and its menu.
#include "GameWindow.h"

#include "GameState.h"
#include "side/HelpWindow.h"
#include "side/HighscoreWindow.h"
#include "side/InfoWindow.h"
#include "start/BeginWindow.h"

using platform::Bind;

TGame* Game = nullptr;

// Entry n - 1 points at the picture of card n, so Card(n) and the loops over cards_ rely on this
// list being in card order. The pictures are members of the window, so the pointers stay valid as
// long as it lives and nothing has to be freed.
TGame::TGame() : Form("Korvan-Memo"), cards_{&img_Pic01, &img_Pic02, &img_Pic03, &img_Pic04, &img_Pic05, &img_Pic06, &img_Pic07, &img_Pic08, &img_Pic09, &img_Pic10, &img_Pic11, &img_Pic12, &img_Pic13, &img_Pic14, &img_Pic15, &img_Pic16, &img_Pic17, &img_Pic18, &img_Pic19, &img_Pic20, &img_Pic21, &img_Pic22, &img_Pic23, &img_Pic24, &img_Pic25, &img_Pic26, &img_Pic27, &img_Pic28, &img_Pic29, &img_Pic30, &img_Pic31, &img_Pic32, &img_Pic33, &img_Pic34, &img_Pic35, &img_Pic36}
{
    // Runs in the constructor body, when cards_ is already filled; its loop over the cards needs
    // that.
    DefineWindow();

    // Pairs get the ids 1 to 18. None is 0, the value EndAttempt gives both picks, so a recorded
    // pick always differs from an empty one.
    for (int i = 0; i < 18; ++i)
        pairId[i] = i + 1;
    EndAttempt();
    gamesPlayed = 0;
    // Replaces the start value false, so CurrentLevel() gives levels[0], the 4 × 4 board.
    easyMode = true;
    SetTop(0);
    SetLeft(244);
}

// The window's layout: what every control looks like before the first game
// lays the board out.
void TGame::DefineWindow()
{
    SetColor(platform::Colors::White);
    SetClientSize(378, 294);

    game.OnClick(Bind(this, &TGame::gameClick));
    high.OnClick(Bind(this, &TGame::highClick));
    end.OnClick(Bind(this, &TGame::endClick));
    Leicht.OnClick(Bind(this, &TGame::LeichtClick));
    Schwer.OnClick(Bind(this, &TGame::SchwerClick));
    help.OnClick(Bind(this, &TGame::helpClick));
    about.OnClick(Bind(this, &TGame::aboutClick));
    game.SetShortcut("Ctrl+N");
    end.SetShortcut("Ctrl+Q");
    help.SetShortcut("F1");

    img_BackRight.SetStretch(true);
    img_BackGame.SetStretch(false);
    img_BackGame.SetEnabled(false);

    // All 36 cards get the same bounds here and lie on top of each other at the client origin; the
    // grid places come only with a deal.
    for (platform::Picture* card : cards_) {
        card->SetBounds(0, 0, 100, 100);
        card->SetStretch(true);
        card->UseHandCursor();
    }
    // Each handler passes its own fixed number to CardClick, which derives the pair from it. Card
    // n must therefore be bound to handler n: with a wrong binding, a click would turn a different
    // card from the one under the mouse.
    img_Pic01.OnClick(Bind(this, &TGame::img_Pic01Click));
    img_Pic02.OnClick(Bind(this, &TGame::img_Pic02Click));
    img_Pic03.OnClick(Bind(this, &TGame::img_Pic03Click));
    img_Pic04.OnClick(Bind(this, &TGame::img_Pic04Click));
    img_Pic05.OnClick(Bind(this, &TGame::img_Pic05Click));
    img_Pic06.OnClick(Bind(this, &TGame::img_Pic06Click));
    img_Pic07.OnClick(Bind(this, &TGame::img_Pic07Click));
    img_Pic08.OnClick(Bind(this, &TGame::img_Pic08Click));
    img_Pic09.OnClick(Bind(this, &TGame::img_Pic09Click));
    img_Pic10.OnClick(Bind(this, &TGame::img_Pic10Click));
    img_Pic11.OnClick(Bind(this, &TGame::img_Pic11Click));
    img_Pic12.OnClick(Bind(this, &TGame::img_Pic12Click));
    img_Pic13.OnClick(Bind(this, &TGame::img_Pic13Click));
    img_Pic14.OnClick(Bind(this, &TGame::img_Pic14Click));
    img_Pic15.OnClick(Bind(this, &TGame::img_Pic15Click));
    img_Pic16.OnClick(Bind(this, &TGame::img_Pic16Click));
    img_Pic17.OnClick(Bind(this, &TGame::img_Pic17Click));
    img_Pic18.OnClick(Bind(this, &TGame::img_Pic18Click));
    img_Pic19.OnClick(Bind(this, &TGame::img_Pic19Click));
    img_Pic20.OnClick(Bind(this, &TGame::img_Pic20Click));
    img_Pic21.OnClick(Bind(this, &TGame::img_Pic21Click));
    img_Pic22.OnClick(Bind(this, &TGame::img_Pic22Click));
    img_Pic23.OnClick(Bind(this, &TGame::img_Pic23Click));
    img_Pic24.OnClick(Bind(this, &TGame::img_Pic24Click));
    img_Pic25.OnClick(Bind(this, &TGame::img_Pic25Click));
    img_Pic26.OnClick(Bind(this, &TGame::img_Pic26Click));
    img_Pic27.OnClick(Bind(this, &TGame::img_Pic27Click));
    img_Pic28.OnClick(Bind(this, &TGame::img_Pic28Click));
    img_Pic29.OnClick(Bind(this, &TGame::img_Pic29Click));
    img_Pic30.OnClick(Bind(this, &TGame::img_Pic30Click));
    img_Pic31.OnClick(Bind(this, &TGame::img_Pic31Click));
    img_Pic32.OnClick(Bind(this, &TGame::img_Pic32Click));
    img_Pic33.OnClick(Bind(this, &TGame::img_Pic33Click));
    img_Pic34.OnClick(Bind(this, &TGame::img_Pic34Click));
    img_Pic35.OnClick(Bind(this, &TGame::img_Pic35Click));
    img_Pic36.OnClick(Bind(this, &TGame::img_Pic36Click));

    const platform::Font font{"Frutiger LT 45 Light", 16, true, platform::Colors::White};
    // The table holds references, so Define below acts on the window's own labels. The position of
    // lbl_Sek suits one digit of seconds; PlaceSecondsLabel moves it from 372 to 382 at 10
    // seconds, 392 at 100 and 402 at 1000.
    struct {
        platform::Label& label;
        int left;
        const char* caption;
    } labels[] = {
        {lbl_Pkt, 8, "Punktestand:"}, {lbl_Punkte, 123, "0"}, {lbl_Versuche, 184, "Versuche:"},
        {lbl_Klick, 272, ""},         {lbl_Zeit, 320, "Zeit:"}, {lbl_Time, 360, ""},
        {lbl_Sek, 372, "sek."},
    };
    for (auto& l : labels)
        l.label.Define(font, l.left, 640, l.caption);

    // The interval also sets the pace of the window's growth, as TimerTick adds 3 pixels a tick:
    // 89 pixels, such as from 476 to 565 in the easy level, take 30 ticks.
    tm_Timer.SetInterval(10);
    tm_Timer.OnTimer(Bind(this, &TGame::tm_TimerTimer));
    tm_Timer.SetEnabled(true);

    DefineAccess();
}

// Sets no level first, unlike the two level handlers below.
void TGame::gameClick() { NewGame(); }

void TGame::highClick() { Highscore->Show(); }

// Closes the start window first, which ends the program, then hides the
// rest.
void TGame::endClick()
{
    Begin->Close();
    Game->Close();
    Info->Close();
    Highscore->Close();
    Help->Close();
}

// Picking a level abandons a running game and starts another, even when that level is already the
// current one. The level is set before NewGame, so the deal works with the new one. Both check
// marks are set by hand, which keeps exactly one of the two items checked.
void TGame::LeichtClick()
{
    SetEasy();
    Leicht.SetChecked(true);
    Schwer.SetChecked(false);
    NewGame();
}

void TGame::SchwerClick()
{
    SetHard();
    Leicht.SetChecked(false);
    Schwer.SetChecked(true);
    NewGame();
}

void TGame::helpClick() { Help->Show(); }

void TGame::aboutClick() { Info->Show(); }

// While the start window is visible, only this window closes and the player is back at the start
// window. Once that is hidden, closing this window alone would leave nothing on screen to end the
// program with, so endClick closes all five.
void TGame::CloseRequested()
{
    if (Begin->Visible())
        Close();
    else
        endClick();
}
