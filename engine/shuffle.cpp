#include "engine/shuffle.h"

#include <algorithm>
#include <chrono>

#include "engine/rounding.h"

namespace tollvane {

void ClockRandom::Reseed() {
    // Mixed into the old state, so two shuffles within one clock tick still differ.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    state_ ^= static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

std::uint64_t SplitMix64(std::uint64_t& state) {
    state += 0x9E3779B97F4A7C15u;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

float ClockRandom::Draw() {
    return DrawFromBits(SplitMix64(state_));
}

void ShuffleDeck(std::vector<Card>& deck, RandomSource& random) {
    random.Reseed();
    deck.assign(kCardCount + 1, 0);
    for (Card i = 1; i <= kCardCount; ++i) {
        deck[i] = i;
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int16_t j = 1; j < kCardCount; ++j) {
            const float r = random.Draw();
            // Each step rounded to single precision on its own: a fused or wider computation
            // lands some draws on the other side of a half and deals a different game.
            volatile float product = r * static_cast<float>(kCardCount - j);
            volatile float v = product + static_cast<float>(j);
            std::swap(deck[j], deck[RoundHalfEven(v)]);
        }
    }
}

std::vector<float> DrawsFor(const std::vector<Card>& deck) {
    // The first pass leaves the order alone (a draw of 0 swaps a position with itself); the
    // second picks, for each position, the card the target has there.
    std::vector<float> draws(kCardCount - 1, 0.0f);
    std::vector<Card> order(kCardCount + 1);
    for (Card i = 0; i <= kCardCount; ++i) {
        order[i] = i;
    }
    for (std::int16_t j = 1; j < kCardCount; ++j) {
        const auto found = std::find(order.begin() + j, order.end(), deck.at(j));
        const auto k = static_cast<int>(found - order.begin());
        const int span = kCardCount - j;
        // Aim at the middle of k's rounding interval; 52 only has its lower half below 1.
        const double target = k == kCardCount ? span - 0.25 : k - j;
        draws.push_back(static_cast<float>(target / span));
        std::swap(order[j], order.at(k));
    }
    return draws;
}

}  // namespace tollvane
