// Keeps the program accessible to a screen reader that starts after it.
#pragma once

namespace platform {

// Watches the accessibility bus's status for a screen reader coming or
// going while the program runs. Called once, after the application object.
void WatchForScreenReader();

}  // namespace platform
