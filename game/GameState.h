// The state of the memory game: process-wide variables of the game unit,
// read and written directly by the game window's rules. Per-card arrays are
// indexed n − 1 for card n (1 … 36), per-pair arrays k − 1 for pair k (1 … 18).
#pragma once

namespace platform {
class JpegImage;
}

// Constant tables.
extern const int colX[6];    // client x of grid columns 0 … 5
extern const int rowY[6];    // client y of grid rows 0 … 5
extern const int trayY[10];  // client y of tray row 1 … 9 (entry 0 is never used)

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

// Puts every variable above back to its value at program start, as if the
// process had just begun: the high-score list empty, no game counted, the
// board undealt. The decoder stays and holds no picture. The program never
// needs it; a process that runs the game's windows several times over does.
void ResetGameState();

// The pair a card belongs to: cards 2k − 1 and 2k form pair k.
constexpr int PairOfCard(int n) { return (n + 1) / 2; }
