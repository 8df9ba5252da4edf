// The game window: the board of 36 cards, the two backgrounds, the status
// labels under the board, the click player, the 10 ms clock and the menu.
// Its methods are the rules of the game; the state they act on lives in
// GameState.h.
#pragma once

#include "platform/ui/Board.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/sound/MediaPlayer.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Timer.h"

#include <string>

class TGame : public platform::Form {
public:
    TGame();

    // Main menu.
    platform::MainMenu mm_Game{*this};
    platform::MenuItem Start{mm_Game, "Spiel"};
    platform::MenuItem game{Start, "Neues Spiel"};
    platform::MenuItem high{Start, "Highscore"};
    platform::MenuItem end{Start, "Beenden"};
    platform::MenuItem Schw{mm_Game, "Schwierigkeitsgrad"};
    platform::MenuItem Leicht{Schw, "Leicht"};
    platform::MenuItem Schwer{Schw, "Schwer"};
    platform::MenuItem Hilfe{mm_Game, "?"};
    platform::MenuItem help{Hilfe, "Hilfe"};
    platform::MenuItem about{Hilfe, "Info"};

    // Controls, from the bottom of the stacking order to the top.
    platform::Picture img_BackRight{*this};
    platform::Picture img_BackGame{*this};
    // Takes the keyboard for the cards: arrow keys, Space and Return.
    platform::Board board{*this};
    platform::Picture img_Pic01{*this};
    platform::Picture img_Pic02{*this};
    platform::Picture img_Pic03{*this};
    platform::Picture img_Pic04{*this};
    platform::Picture img_Pic05{*this};
    platform::Picture img_Pic06{*this};
    platform::Picture img_Pic07{*this};
    platform::Picture img_Pic08{*this};
    platform::Picture img_Pic09{*this};
    platform::Picture img_Pic10{*this};
    platform::Picture img_Pic11{*this};
    platform::Picture img_Pic12{*this};
    platform::Picture img_Pic13{*this};
    platform::Picture img_Pic14{*this};
    platform::Picture img_Pic15{*this};
    platform::Picture img_Pic16{*this};
    platform::Picture img_Pic17{*this};
    platform::Picture img_Pic18{*this};
    platform::Picture img_Pic19{*this};
    platform::Picture img_Pic20{*this};
    platform::Picture img_Pic21{*this};
    platform::Picture img_Pic22{*this};
    platform::Picture img_Pic23{*this};
    platform::Picture img_Pic24{*this};
    platform::Picture img_Pic25{*this};
    platform::Picture img_Pic26{*this};
    platform::Picture img_Pic27{*this};
    platform::Picture img_Pic28{*this};
    platform::Picture img_Pic29{*this};
    platform::Picture img_Pic30{*this};
    platform::Picture img_Pic31{*this};
    platform::Picture img_Pic32{*this};
    platform::Picture img_Pic33{*this};
    platform::Picture img_Pic34{*this};
    platform::Picture img_Pic35{*this};
    platform::Picture img_Pic36{*this};
    platform::Label lbl_Pkt{*this};
    platform::Label lbl_Punkte{*this};
    platform::Label lbl_Versuche{*this};
    platform::Label lbl_Klick{*this};
    platform::Label lbl_Zeit{*this};
    platform::Label lbl_Time{*this};
    platform::Label lbl_Sek{*this};
    platform::MediaPlayer mp_Play;
    platform::Timer tm_Timer{*this};

    // Card n (1 … 36).
    platform::Picture& Card(int n) { return *cards_[n - 1]; }

    // New game and dealing.
    void NewGame();
    void PickFreeCell();
    void EnableCards();
    void SetEasy();
    void SetHard();

    // Turning cards.
    void img_Pic01Click(); void img_Pic02Click(); void img_Pic03Click(); void img_Pic04Click(); void img_Pic05Click(); void img_Pic06Click();
    void img_Pic07Click(); void img_Pic08Click(); void img_Pic09Click(); void img_Pic10Click(); void img_Pic11Click(); void img_Pic12Click();
    void img_Pic13Click(); void img_Pic14Click(); void img_Pic15Click(); void img_Pic16Click(); void img_Pic17Click(); void img_Pic18Click();
    void img_Pic19Click(); void img_Pic20Click(); void img_Pic21Click(); void img_Pic22Click(); void img_Pic23Click(); void img_Pic24Click();
    void img_Pic25Click(); void img_Pic26Click(); void img_Pic27Click(); void img_Pic28Click(); void img_Pic29Click(); void img_Pic30Click();
    void img_Pic31Click(); void img_Pic32Click(); void img_Pic33Click(); void img_Pic34Click(); void img_Pic35Click(); void img_Pic36Click();
    void CardTurned();
    void PlayClick();

    // Judging.
    void CoverCards();
    void TakePair();
    void NextTraySlot();

    // Clock and window growth.
    void tm_TimerTimer();
    void TimerTick();
    void PlaceSecondsLabel();

    // End of game and the high-score list.
    void CheckGameEnd();
    void UpdateHighscore();
    void SortHighscore();

    // Menu handlers.
    void gameClick();
    void highClick();
    void endClick();
    void LeichtClick();
    void SchwerClick();
    void helpClick();
    void aboutClick();

    // Keyboard play and what a screen reader hears (Access.cpp).
    void DefineAccess();
    int CardAt(int col, int row) const;
    void FocusPlace(int col, int row);
    void BoardArrow(platform::Arrow arrow);
    bool FocusNearestInRow(int row);
    std::string FaceName(int n);
    std::string OpenFaces();
    // The first card turned in the current attempt, for reading the faces in
    // the order they were turned.
    int firstTurned = 0;
    platform::Reading CardReading(int n);
    platform::Reading BoardReading();

    // Closing the game window through the window system ends the program
    // once the start window is gone, as "Beenden" does: no process may be
    // left running without a window.
    void CloseRequested() override;

private:
    void DefineWindow();
    void CardClick(int n);

    platform::Picture* cards_[36];
    // The place of the grid that the board's focus frame marks.
    int focusCol = 0;
    int focusRow = 0;
};

extern TGame* Game;

// Decimal text of the elapsed seconds: "0", "59", "1000", "-3".
std::string SecondsText(int seconds);

// A pseudo-random value in 0 … n − 1 (0 when n is 0).
int RandomBelow(int n);
