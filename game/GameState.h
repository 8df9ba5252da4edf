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

// Every variable of the game with its value at program start, in one list:
// the program starts from it, and a new run of the windows in the same
// process (the tests) starts from it again.
struct GameVariables {
    // Values that outlive a game.
    bool easyMode = false;  // true "Leicht" (4 × 4), false "Schwer" (6 × 6)
    int pairId[18] = {};
    int gamesPlayed = 0;
    double hsPoints[10] = {};
    int hsLevel[10] = {};  // 1 "Schwer", 2 "Leicht", 0 empty
    int hsGame[10] = {};

    // Values of the running game.
    double score = 0.0;
    double attempts = 0.0;
    int pairsFound = 0;
    int startTime = 0;
    int nowTime = 0;
    double elapsed = 0.0;
    int trayRow = 0;
    int trayCol = 0;
    int trayX[2] = {};
    int trayCount = 0;
    int shownWidth = 0;
    bool pairFound[18] = {};
    int cellCol[36] = {};
    int cellRow[36] = {};
    int pickCol = 0;
    int pickRow = 0;
    int pickX = 0;
    int pickY = 0;

    // Values of the current attempt.
    int openCount = 0;
    int oddPick = 0;
    int evenPick = 0;
    bool faceUp[36] = {};
    int secondPickTime = 0;
    bool awaitingJudge = false;
    bool judgeReady = false;

    // The wall clock as the game reads it, watched for steps.
    platform::WallClockWatch clockWatch;
};
extern GameVariables gameVariables;

// The rules use each variable by its own name.
inline bool& easyMode = gameVariables.easyMode;
inline int (&pairId)[18] = gameVariables.pairId;
inline int& gamesPlayed = gameVariables.gamesPlayed;
inline double (&hsPoints)[10] = gameVariables.hsPoints;
inline int (&hsLevel)[10] = gameVariables.hsLevel;
inline int (&hsGame)[10] = gameVariables.hsGame;
inline double& score = gameVariables.score;
inline double& attempts = gameVariables.attempts;
inline int& pairsFound = gameVariables.pairsFound;
inline int& startTime = gameVariables.startTime;
inline int& nowTime = gameVariables.nowTime;
inline double& elapsed = gameVariables.elapsed;
inline int& trayRow = gameVariables.trayRow;
inline int& trayCol = gameVariables.trayCol;
inline int (&trayX)[2] = gameVariables.trayX;
inline int& trayCount = gameVariables.trayCount;
inline int& shownWidth = gameVariables.shownWidth;
inline bool (&pairFound)[18] = gameVariables.pairFound;
inline int (&cellCol)[36] = gameVariables.cellCol;
inline int (&cellRow)[36] = gameVariables.cellRow;
inline int& pickCol = gameVariables.pickCol;
inline int& pickRow = gameVariables.pickRow;
inline int& pickX = gameVariables.pickX;
inline int& pickY = gameVariables.pickY;
inline int& openCount = gameVariables.openCount;
inline int& oddPick = gameVariables.oddPick;
inline int& evenPick = gameVariables.evenPick;
inline bool (&faceUp)[36] = gameVariables.faceUp;
inline int& secondPickTime = gameVariables.secondPickTime;
inline bool& awaitingJudge = gameVariables.awaitingJudge;
inline bool& judgeReady = gameVariables.judgeReady;
inline platform::WallClockWatch& clockWatch = gameVariables.clockWatch;

extern platform::JpegImage* jpg;  // every picture of the game window is read through it

// Reads the wall clock into nowTime. Where it stepped since the last
// reading (set back, or forward by more than the time that really passed),
// the times the game measures from, startTime and secondPickTime, move by
// the step too: the seconds shown, the reveal delay and the final time stay
// what real time gives, never less than before and never less than 0.
void ReadClock();

// The attempt is over: no card counts as open, no pick is held, no
// judgement waits. Every judgement ends with it, and so does a new game.
void EndAttempt();

// Puts every game variable back to its value at program start, as if the
// process had just begun: the high-score list empty, no game counted, the
// board undealt. The decoder stays and holds no picture. The program never
// needs it; a process that runs the game's windows several times over does.
void ResetGameState();

// The pair a card belongs to: cards 2k − 1 and 2k form pair k.
constexpr int PairOfCard(int n) { return (n + 1) / 2; }
