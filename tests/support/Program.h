// A fixture that runs the real program's windows headless: a scratch working
// folder holding a copy of Data/, a clock the test sets, a sound output that
// counts plays, and the error box captured as text.
#pragma once

#include "Printers.h"
#include "game/GameState.h"
#include "game/GameWindow.h"
#include "platform/ui/Application.h"
#include "platform/sound/SoundOutput.h"
#include "side/HelpWindow.h"
#include "side/HighscoreWindow.h"
#include "side/InfoWindow.h"
#include "start/BeginWindow.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMessageBox>
#include <QSize>
#include <QString>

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

    // A game in the level: the first game of the test starts from the start
    // window in "Leicht"; "Schwer" is then chosen in the game window's menu.
    void PlayLevel(bool easy);
    // The player's click on card n, through the window system.
    void ClickCard(int n);
    // One tick of the game's 10 ms timer.
    void Tick();
    // Sets the clock forward by whole seconds: real time passes. Setting
    // `now` does the same.
    void Advance(int seconds) { now += seconds; }
    // Sets the wall clock alone, as a time server or a hand setting the
    // system clock does: no time passes.
    void StepWallClock(long long seconds)
    {
        now += seconds;
        wallSteps += seconds;
    }
    // A complete attempt: two cards, then the clock past the reveal delay
    // and the tick that judges it.
    void Attempt(int first, int second);

    long long now = 1'700'000'000;
    long long wallSteps = 0;  // how far the wall clock was set by hand
    std::vector<std::string> errors;
    CountingSound sound;
    std::unique_ptr<platform::Application> app;

private:
    std::filesystem::path scratch_;
    std::filesystem::path previousDir_;
};

// Checks the invariants of the game state that hold whenever no handler runs.
void ExpectInvariants();

// What a player sees, judged against references that never pass through
// the program: pictures as Qt's own image reader reads the Data files,
// words as the test itself renders them, menus as the menu bar holds them.
// Each returns the failure with what was seen, for EXPECT_TRUE at the
// caller's line.

// The program's path of pair k's face picture ("Data\\Pics\\Produkte\\07.jpg").
std::string FacePath(int pair);

// A Data file read by Qt's image reader, scaled smoothly to a size; the
// path is the program's ("Data\\Pics\\leer.jpg"). Read once per size.
const QImage& ReferencePicture(const std::string& programPath, QSize size);
// Mean difference per colour channel of two pictures of one size, 0 … 255.
double MeanDifference(const QImage& a, const QImage& b);

// The error boxes on screen now, oldest first.
std::vector<QMessageBox*> OpenBoxes();
// Most that a shown picture may differ from its reference and still count
// as that picture. Decoding at the size shown, or scaling by another method,
// even the crudest, stays below 11 for every Data picture; another picture
// lies far above it, and so do the card back and the backgrounds with red
// and blue swapped (26 to 45).
constexpr double SamePictureLimit = 12.0;

// The control paints the Data file: stretched to its size, or at the
// picture's own size from its top-left corner.
::testing::AssertionResult ShowsPicture(const platform::Picture& control, const std::string& programPath,
                                        bool stretched = true);
// Card n (1 … 36) shows what the game state says it shows: its face while
// turned in this attempt or lying in the tray, else the card back. Judged
// by what the window shows in the card's place, so that anything lying over
// the card counts. Cards that aren't shown, or lie beyond the window's edge,
// pass; a card cut by the edge is judged by its part inside.
::testing::AssertionResult CardLooksRight(int n);
// The button's picture reads as this word and as none of the program's
// other button words.
::testing::AssertionResult ButtonReads(const platform::PictureButton& button, const QString& word);
// The window's menu bar is shown and holds these titles, each with these
// items, in this order.
struct MenuTitle {
    std::string caption;
    std::vector<std::string> items;
};
::testing::AssertionResult MenuBarReads(platform::Form& form, const std::vector<MenuTitle>& menus);
// The start window's logo shows the background picture through its ground
// and its own colours everywhere else.
::testing::AssertionResult LogoGroundShowsTheBackground();
// The game window's status line: "Punktestand:", the points, "Versuche:",
// the attempts, "Zeit:", the seconds and "sek.", each painted, whole,
// inside the window, left to right and clear of its neighbours; the numbers
// are those of the game state.
::testing::AssertionResult StatusLineReadable();
