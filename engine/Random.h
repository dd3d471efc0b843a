#pragma once
// A seedable generator with the game's two draws. Our own algorithm (xoshiro256**), so a seed gives
// the same sequence on every platform and standard library.
#include <cstdint>

namespace eng {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);

    // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive], both ends reachable.
    float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    float value();
    uint64_t next();

  private:
    uint64_t s_[4]{};
};

}  // namespace eng
