// How a failure reaches the player: the error box, and the guard around
// every event handler that turns a failure into its box.
#pragma once

#include "platform/core/Error.h"

#include <functional>
#include <string>

class QTimer;

namespace platform {

// The text the error box shows for a message: a full stop is added when the
// message is not empty and its last character sorts above '.'.
std::string ErrorBoxText(const std::string& message);

// Where error reports go. The default shows the modal error box captioned
// with the application title; tests replace it to capture the text.
using ErrorReporter = std::function<void(const std::string& message)>;
void SetErrorReporter(ErrorReporter reporter);  // empty: back to the error box
// Shows the error box now and returns once it is confirmed. When a box is
// already open (this is a failure of a timer beneath it), it returns at once
// and this box follows once that one is confirmed: every failure gets its
// box, one at a time, in order.
void ReportError(const std::string& message);

// Runs one event handler. A failure that leaves it is reported and goes no
// further: no exception ever crosses the window system's frames. Its box
// opens before the event loop handles anything else, so that no input waiting
// behind the failing click or key acts before the player has seen it.
void RunHandler(const std::function<void()>& handler);

// Runs one tick of a timer, guarded as RunHandler does. The timer goes on
// firing beneath the box its failure opens (the game's clock keeps its
// seconds), and the same failure again from this timer while its box is
// open or waiting is folded into that box.
void RunTimerHandler(QTimer& timer, const std::function<void()>& handler);

}  // namespace platform
