// Definitions and start values of the game state.
#include "GameState.h"

#include "platform/pictures/JpegImage.h"

const int colX[6] = {10, 127, 244, 361, 478, 595};
const int rowY[6] = {10, 127, 244, 361, 478, 595};
const int trayY[10] = {595, 10, 80, 150, 220, 290, 360, 430, 500, 570};

const Level levels[2] = {
    {4, 16, 8, 476, 561, "Data\\Pics\\Back\\backL.jpg", 477, {489, 564}, 4, {565, 641}, 50, 100},
    {6, 36, 18, 711, 785, "Data\\Pics\\Back\\backS.jpg", 700, {724, 799}, 9, {800, 875}, 70, 1000},
};

const Level& CurrentLevel() { return levels[easyMode ? 0 : 1]; }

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

platform::WallClockWatch clockWatch;

void ReadClock()
{
    const platform::WallClockWatch::Reading reading = clockWatch.Read();
    startTime += reading.step;
    secondPickTime += reading.step;
    nowTime = reading.seconds;
}

void EndAttempt()
{
    openCount = 0;
    oddPick = 0;
    evenPick = 0;
    judgeReady = false;
    awaitingJudge = false;
}

// Sets every variable defined above; one added above belongs here too.
void ResetGameState()
{
    easyMode = false;
    for (int& id : pairId)
        id = 0;
    gamesPlayed = 0;
    for (int i = 0; i < 10; ++i) {
        hsPoints[i] = 0.0;
        hsLevel[i] = 0;
        hsGame[i] = 0;
    }
    *jpg = platform::JpegImage();

    score = 0.0;
    attempts = 0.0;
    pairsFound = 0;
    startTime = 0;
    nowTime = 0;
    elapsed = 0.0;
    trayRow = 0;
    trayCol = 0;
    trayX[0] = trayX[1] = 0;
    trayCount = 0;
    shownWidth = 0;
    for (bool& found : pairFound)
        found = false;
    for (int n = 0; n < 36; ++n) {
        cellCol[n] = 0;
        cellRow[n] = 0;
        faceUp[n] = false;
    }
    pickCol = 0;
    pickRow = 0;
    pickX = 0;
    pickY = 0;

    openCount = 0;
    oddPick = 0;
    evenPick = 0;
    secondPickTime = 0;
    awaitingJudge = false;
    judgeReady = false;
    clockWatch = platform::WallClockWatch();
}
