// A fixture that runs the real program's windows headless: a scratch working
// folder holding a copy of Data/, a clock the test sets, a sound output that
// counts plays, and the error box captured as text.
#pragma once

#include "game/GameState.h"
#include "game/GameWindow.h"
#include "platform/Application.h"
#include "platform/SoundOutput.h"
#include "side/HelpWindow.h"
#include "side/HighscoreWindow.h"
#include "side/InfoWindow.h"
#include "start/BeginWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Counts the sounds played; a test may hook each play, for instance to look
// at the screen at the moment the sound holds the thread.
class CountingSound : public platform::SoundOutput {
public:
    void Play(const platform::Sound& sound) override
    {
        ++plays;
        lastFrames = sound.samples.size() / static_cast<size_t>(sound.channels);
        if (onPlay)
            onPlay();
    }
    int plays = 0;
    size_t lastFrames = 0;
    std::function<void()> onPlay;
};

enum class Damage { Missing, Empty, Truncated, Garbage };

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Start-up as the program does it: the five windows in their order.
    // Returns false when start-up failed (the error is in `errors`).
    bool CreateWindows();
    // The program's start-up and the start button, as a player begins.
    void StartGame(bool easy = true);

    // Breaks one data file of the scratch copy; the path is the program's
    // ("Data\\Pics\\leer.jpg").
    void Break(const std::string& programPath, Damage damage);
    std::filesystem::path Scratch() const { return scratch_; }

    // The player's click on card n, through the window system.
    void ClickCard(int n);
    // One tick of the game's 10 ms timer.
    void Tick();
    // Sets the clock forward by whole seconds.
    void Advance(int seconds) { now += seconds; }
    // A complete attempt: two cards, then the clock past the reveal delay
    // and the tick that judges it.
    void Attempt(int first, int second);

    long long now = 1'700'000'000;
    std::vector<std::string> errors;
    CountingSound sound;
    std::unique_ptr<platform::Application> app;

private:
    std::filesystem::path scratch_;
    std::filesystem::path previousDir_;
};

// Checks the invariants of the game state that hold whenever no handler runs.
void ExpectInvariants();
