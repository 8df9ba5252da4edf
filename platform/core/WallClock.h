// The wall clock and the pseudo-random generator as the game sees them.
// Both are the C library's (time, srand, rand) unless a test puts its own in.
#pragma once

#include <functional>

namespace platform {

// Whole seconds of wall-clock time, as the C library's time() gives them.
int Now();
using ClockSource = std::function<long long()>;
void SetClockSource(ClockSource source);  // empty: the C library's time()

// Seeds the generator (srand) and draws from it (rand: 0 … RAND_MAX).
void SeedRandom(unsigned seed);
int NextRandom();
struct RandomSource {
    std::function<void(unsigned)> seed;
    std::function<int()> next;
};
void SetRandomSource(RandomSource source);  // empty members: srand/rand

}  // namespace platform
