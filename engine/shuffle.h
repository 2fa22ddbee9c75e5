#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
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

// splitmix64: advances `state` and returns its next output. Fully specified, so a seed means the
// same numbers everywhere.
std::uint64_t SplitMix64(std::uint64_t& state);

// A draw in [0, 1) from the top 24 bits of a 64-bit random number.
constexpr float DrawFromBits(std::uint64_t bits) {
    return static_cast<float>(bits >> 40) * 0x1.0p-24f;
}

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

// Plays back fixed draws, from the first again after every Reseed(), so every shuffle gives the
// same deck; 0 once they run out. Each draw must lie in [0, 1).
class ScriptedRandom final : public RandomSource {
  public:
    ScriptedRandom() = default;
    explicit ScriptedRandom(std::vector<float> draws) : draws_(std::move(draws)) {}
    void SetDraws(std::vector<float> draws) {
        draws_ = std::move(draws);
        next_ = 0;
    }
    void Reseed() override { next_ = 0; }
    float Draw() override { return next_ < draws_.size() ? draws_[next_++] : 0.0f; }

  private:
    std::vector<float> draws_;
    std::size_t next_ = 0;
};

// Draws that make ShuffleDeck produce `deck` (positions 1..52 holding 1..52 once each): how a
// test or a demonstration sets up a known deal.
std::vector<float> DrawsFor(const std::vector<Card>& deck);

// Deck becomes positions 0..52 (position 0 unused, always 0) holding a permutation of 1..52.
void ShuffleDeck(std::vector<Card>& deck, RandomSource& random);

}  // namespace tollvane
