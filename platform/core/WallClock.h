// The wall clock as the game sees it: the C library's time() unless a test
// puts its own in.
#pragma once

#include <functional>

namespace platform {

// Whole seconds of wall-clock time, as the C library's time() gives them.
int Now();
using ClockSource = std::function<long long()>;
void SetClockSource(ClockSource source);  // empty: the C library's time()

}  // namespace platform
