// The default generator, with its one replaceable point.
#include "Random.h"

#include <cstdlib>

namespace platform {

namespace {
RandomSource& randomSource()
{
    static RandomSource s;
    return s;
}
}  // namespace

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
