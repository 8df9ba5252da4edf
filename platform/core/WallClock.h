// The wall clock as the game sees it: the C library's time() unless a test
// puts its own in, and a steady clock beside it that tells the wall clock's
// steps.
#pragma once

#include <functional>

namespace platform {

// Whole seconds of wall-clock time, as the C library's time() gives them.
int Now();
using ClockSource = std::function<long long()>;
// Replaces the wall clock, and with it the steady clock below: a wall clock
// put in without a steady clock of its own is one that never steps (the
// steady clock follows it). Empty: the system's clocks.
void SetClockSource(ClockSource wallSeconds, ClockSource steadyMilliseconds = {});

// Milliseconds of the time that really passed, suspend included: a clock
// that is never set and only moves forward (CLOCK_BOOTTIME). Only its
// differences mean anything.
long long SteadyMilliseconds();

// The wall clock, watched for steps. Each Read gives the wall clock's whole
// seconds and how far it stepped since the reading before: back at all, or
// forward by more than the steady clock says really passed. A caller that
// measures from earlier readings moves its reference times by the step, and
// its differences then stay what real time gives.
class WallClockWatch {
public:
    struct Reading {
        int seconds;  // the wall clock now, as Now() gives it
        int step;     // 0 unless the wall clock stepped
    };
    Reading Read();

private:
    bool started_ = false;
    long long anchorWall_ = 0;    // the first reading, moved by every step
    long long anchorSteady_ = 0;  // since, and the steady clock then
    long long lastWall_ = 0;      // the reading before
};

}  // namespace platform
