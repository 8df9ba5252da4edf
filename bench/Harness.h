// The game's own windows, in-process, set up as the headless tests set them
// up: the program's start-up, a clock the harness moves by hand and a sound
// output that returns at once, so that only the game's own work is timed.
#pragma once

#include "game/GameState.h"
#include "game/GameWindow.h"
#include "platform/ui/Application.h"
#include "platform/sound/SoundOutput.h"

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// Takes every click sound and returns at once.
class QuietSound : public platform::SoundOutput {
public:
    void Play(const platform::Sound&) override { ++plays; }
    int plays = 0;
};

// Sets up the window system for the chosen platform ("offscreen" unless the
// environment names one) and changes to the folder that holds Data/.
void InitializeProcess(int& argc, char** argv, bool offscreen);

// The program's start-up (application, title, icon, the five windows), the
// start window shown and the start button pressed at the given level, as a
// player begins. Later calls only switch the level and start a new game.
void StartProgram(bool easy);

// Destroys the windows while the window system still stands; call it before
// main returns.
void Shutdown();

// The fake clock: whole seconds, as the game reads them.
long long& Now();
// Messages the error box would have shown; the harness stops on the first.
const std::vector<std::string>& Errors();
void StopOnErrors(const char* where);

// One tick of the game's 10 ms timer, through the platform's handler guard.
void Tick();
// The player's click on card n, through the card control.
void ClickCard(int n);
// Lets Qt deliver what is pending: layout changes and paints.
void Flush();
// Plays the running game to its end, pair after pair, with a tick after
// every event as the real timer would give; `flush` lets Qt paint between.
void PlayToEnd(bool flush);

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long StatusKb(const char* field);

inline double MsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace bench
