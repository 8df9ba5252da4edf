// Definitions and start values of the game state.
#include "GameState.h"

#include "platform/pictures/JpegImage.h"

// Neighbouring columns lie 117 pixels apart, which is the card width of 100 set in DefineWindow
// plus a gap of 17.
const int colX[6] = {10, 127, 244, 361, 478, 595};
const int rowY[6] = {10, 127, 244, 361, 478, 595};
const int trayY[10] = {595, 10, 80, 150, 220, 290, 360, 430, 500, 570};

const Level levels[2] = {
    {4, 16, 8, 476, 561, "Data\\Pics\\Back\\backL.jpg", 477, {489, 564}, 4, {565, 641}, 50, 100},
    {6, 36, 18, 711, 785, "Data\\Pics\\Back\\backS.jpg", 700, {724, 799}, 9, {800, 875}, 70, 1000},
};

const Level& CurrentLevel() { return levels[easyMode ? 0 : 1]; }

GameVariables gameVariables;
platform::JpegImage* jpg = new platform::JpegImage;  // kept for the whole run

void ReadClock()
{
    const platform::WallClockWatch::Reading reading = clockWatch.Read();
    // Moving startTime by the step keeps nowTime - startTime intact: with startTime 5000 and a
    // step of -3600 it becomes 1400, so a reading of 1460 still gives 60 seconds.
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

void ResetGameState()
{
    // Assigned in place, because the references in GameState.h stay bound to this object's
    // members.
    gameVariables = GameVariables();
    *jpg = platform::JpegImage();
}
