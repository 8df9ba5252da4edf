// Start-up: the application object, the five windows in their order, the
// event loop, and the guard that reports a failure on the way.
#pragma once

namespace platform {
class Application;
}

// Creates the windows hidden, in the order start, game, info, high-score,
// help; the start window becomes the main window.
void CreateWindows(platform::Application& application);

// Runs the whole program and returns its exit code, which is always 0.
int RunProgram();
