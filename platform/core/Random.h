// The pseudo-random generator as the game sees it: the C library's (srand,
// rand) unless a test puts its own in.
#pragma once

#include <functional>

namespace platform {

// Seeds the generator (srand) and draws from it (rand: 0 … RAND_MAX).
void SeedRandom(unsigned seed);
int NextRandom();
struct RandomSource {
    std::function<void(unsigned)> seed;
    std::function<int()> next;
};
void SetRandomSource(RandomSource source);  // empty members: srand/rand

}  // namespace platform
