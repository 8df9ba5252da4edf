// The state of the memory game: process-wide variables of the game unit,
// read and written directly by the game window's rules. Per-card arrays are
// indexed n − 1 for card n (1 … 36), per-pair arrays k − 1 for pair k (1 … 18).
#pragma once

#include "platform/core/WallClock.h"

namespace platform {
class JpegImage;
}

// Constant tables.
extern const int colX[6];    // client x of grid columns 0 … 5
extern const int rowY[6];    // client y of grid rows 0 … 5
extern const int trayY[10];  // client y of tray row 1 … 9 (entry 0 is never used)

// The numbers in which the two levels differ: "Leicht" first, "Schwer"
// second.
struct Level {
    int grid;                // cells per row and per column
    int cards;               // cards dealt: cards 1 … cards
    int pairs;               // pairs found when the game ends
    int width, height;       // the game window's outer size
    const char* background;  // the board's background picture
    int statusTop;           // client y of the status line under the board
    int trayX[2];            // client x of tray column 0 and 1
    int trayRows;            // tray slots per column
    int grownWidth[2];       // window width once tray column 0 or 1 fits
    int pairPoints;          // points for a found pair
    double bonusFactor;      // F of the final bonus
};
extern const Level levels[2];
// The level that `easyMode` names.
const Level& CurrentLevel();

// Values that outlive a game.
extern bool easyMode;  // true "Leicht" (4 × 4), false "Schwer" (6 × 6)
extern int pairId[18];
extern int gamesPlayed;
extern double hsPoints[10];
extern int hsLevel[10];  // 1 "Schwer", 2 "Leicht", 0 empty
extern int hsGame[10];
extern platform::JpegImage* jpg;  // every picture of the game window is read through it

// Values of the running game.
extern double score;
extern double attempts;
extern int pairsFound;
extern int startTime;
extern int nowTime;
extern double elapsed;
extern int trayRow;
extern int trayCol;
extern int trayX[2];
extern int trayCount;
extern int shownWidth;
extern bool pairFound[18];
extern int cellCol[36];
extern int cellRow[36];
extern int pickCol;
extern int pickRow;
extern int pickX;
extern int pickY;

// Values of the current attempt.
extern int openCount;
extern int oddPick;
extern int evenPick;
extern bool faceUp[36];
extern int secondPickTime;
extern bool awaitingJudge;
extern bool judgeReady;

// The wall clock as the game reads it, watched for steps.
extern platform::WallClockWatch clockWatch;

// Reads the wall clock into nowTime. Where it stepped since the last
// reading (set back, or forward by more than the time that really passed),
// the times the game measures from, startTime and secondPickTime, move by
// the step too: the seconds shown, the reveal delay and the final time stay
// what real time gives, never less than before and never less than 0.
void ReadClock();

// The attempt is over: no card counts as open, no pick is held, no
// judgement waits. Every judgement ends with it, and so does a new game.
void EndAttempt();

// Puts every variable above back to its value at program start, as if the
// process had just begun: the high-score list empty, no game counted, the
// board undealt. The decoder stays and holds no picture. The program never
// needs it; a process that runs the game's windows several times over does.
void ResetGameState();

// The pair a card belongs to: cards 2k − 1 and 2k form pair k.
constexpr int PairOfCard(int n) { return (n + 1) / 2; }
