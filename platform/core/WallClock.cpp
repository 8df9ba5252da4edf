// The default wall and steady clocks, with their one replaceable point each.
#include "WallClock.h"

#include <algorithm>
#include <climits>
#include <ctime>

namespace platform {

namespace {
ClockSource& wallSource()
{
    static ClockSource s;
    return s;
}
ClockSource& steadySource()
{
    static ClockSource s;
    return s;
}

long long wallSeconds()
{
    return wallSource() ? wallSource()() : static_cast<long long>(std::time(nullptr));
}
}  // namespace

int Now() { return static_cast<int>(wallSeconds()); }

void SetClockSource(ClockSource wall, ClockSource steady)
{
    wallSource() = std::move(wall);
    steadySource() = std::move(steady);
}

long long SteadyMilliseconds()
{
    if (steadySource())
        return steadySource()();
    if (wallSource())
        return wallSource()() * 1000;
    timespec t{};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// Without a step, the whole seconds of the wall clock since the anchor are
// the whole seconds the steady clock counted, or one more where the wall
// clock's second turned over on the way; and they never go back. Anything
// else is a step, taken as from the least the wall clock should read: the
// second it last read or what the steady clock gives, whichever is later.
// Compared with the anchor, not with the reading before, so that a clock
// that gains a second at every reading is caught too (from its second one).
WallClockWatch::Reading WallClockWatch::Read()
{
    const long long wall = Now();
    const long long steady = SteadyMilliseconds();
    long long step = 0;
    if (started_) {
        const long long passed = std::max(0LL, steady - anchorSteady_) / 1000;
        const long long least = std::max(anchorWall_ + passed, lastWall_);
        if (wall < least || wall > anchorWall_ + passed + 1)
            step = wall - least;
    }
    if (!started_) {
        anchorWall_ = wall;
        anchorSteady_ = steady;
        started_ = true;
    }
    // The anchor moves with the step, so that the second's leeway is not
    // given anew after each one.
    anchorWall_ += step;
    lastWall_ = wall;
    return {static_cast<int>(wall), static_cast<int>(std::clamp<long long>(step, INT_MIN, INT_MAX))};
}

}  // namespace platform
