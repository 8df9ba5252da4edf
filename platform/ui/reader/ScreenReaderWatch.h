// Keeps the program accessible to a screen reader that starts after it.
#pragma once

namespace platform {

// Before the application object: has the window system's accessibility
// bridge serve a screen reader that starts later. Called once.
void PrepareForScreenReader();

// Watches the accessibility bus's status for a screen reader coming while
// the program runs, and tells it the active window and the focus. Called
// once, after the application object.
void WatchForScreenReader();

}  // namespace platform
