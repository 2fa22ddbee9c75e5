#pragma once

#include <cstdint>
#include <vector>

#include "engine/cards.h"

namespace tollvane {

// Where the shuffle gets its draws. Reseed() runs at the start of every shuffle.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Reseed() = 0;
    // Uniform in [0, 1).
    virtual float Draw() = 0;
};

// The program's generator: reseeded from the clock; the same seed gives the same draws
// on every standard library.
class ClockRandom final : public RandomSource {
public:
    void Reseed() override;
    float Draw() override;
    void Seed(std::uint64_t seed) { state_ = seed; }

private:
    std::uint64_t state_ = 0;
};

// Nearest integer, halves to the even neighbour.
std::int16_t RoundHalfEven(float value);

// Deck becomes positions 0..52 (position 0 unused, always 0) holding a permutation of 1..52.
void ShuffleDeck(std::vector<Card>& deck, RandomSource& random);

}  // namespace tollvane
