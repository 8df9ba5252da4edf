// Definitions and start values of the game state.
#include "GameState.h"

#include "platform/JpegImage.h"

const int colX[6] = {10, 127, 244, 361, 478, 595};
const int rowY[6] = {10, 127, 244, 361, 478, 595};
const int trayY[10] = {595, 10, 80, 150, 220, 290, 360, 430, 500, 570};

bool easyMode = false;
int pairId[18] = {};
int gamesPlayed = 0;
double hsPoints[10] = {};
int hsLevel[10] = {};
int hsGame[10] = {};
platform::JpegImage* jpg = new platform::JpegImage;  // kept for the whole run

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

int openCount = 0;
int oddPick = 0;
int evenPick = 0;
bool faceUp[36] = {};
int secondPickTime = 0;
bool awaitingJudge = false;
bool judgeReady = false;
