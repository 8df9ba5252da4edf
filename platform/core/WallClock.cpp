// Default clock and generator, with their one replaceable point each.
#include "WallClock.h"

#include <cstdlib>
#include <ctime>

namespace platform {

namespace {
ClockSource& clockSource()
{
    static ClockSource s;
    return s;
}
RandomSource& randomSource()
{
    static RandomSource s;
    return s;
}
}  // namespace

int Now()
{
    const long long t = clockSource() ? clockSource()() : static_cast<long long>(std::time(nullptr));
    return static_cast<int>(t);
}

void SetClockSource(ClockSource source) { clockSource() = std::move(source); }

void SeedRandom(unsigned seed)
{
    if (randomSource().seed)
        randomSource().seed(seed);
    else
        std::srand(seed);
}

int NextRandom() { return randomSource().next ? randomSource().next() : std::rand(); }

void SetRandomSource(RandomSource source) { randomSource() = std::move(source); }

}  // namespace platform
