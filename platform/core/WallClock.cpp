// The default wall clock, with its one replaceable point.
#include "WallClock.h"

#include <ctime>

namespace platform {

namespace {
ClockSource& clockSource()
{
    static ClockSource s;
    return s;
}
}  // namespace

int Now()
{
    const long long t = clockSource() ? clockSource()() : static_cast<long long>(std::time(nullptr));
    return static_cast<int>(t);
}

void SetClockSource(ClockSource source) { clockSource() = std::move(source); }

}  // namespace platform
