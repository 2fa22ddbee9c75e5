#pragma once

// Known and seeded deals for tests and test drivers.

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "engine/board_model.h"
#include "engine/shuffle.h"

namespace tollvane {

// Endless reproducible draws; Reseed() does not restart them, so each deal differs.
class StreamRandom final : public RandomSource {
  public:
    explicit StreamRandom(std::uint64_t seed) : engine_(seed) {}
    void Reseed() override {}
    float Draw() override { return DrawFromBits(engine_()); }

  private:
    std::mt19937_64 engine_;
};

// Fisher-Yates on the raw engine: a seed means the same order on every standard library.
template <typename It>
void Mix(It first, It last, std::mt19937_64& rng) {
    for (auto n = last - first; n > 1; --n) {
        std::swap(first[n - 1], first[static_cast<long>(rng() % static_cast<std::uint64_t>(n))]);
    }
}

// A deck (positions 1..52) and the moves that clear it: slots in playing order, 0 where the
// stock is turned.
struct WinnableDeal {
    std::vector<Card> deck;
    std::vector<std::int16_t> plan;
};

// Puts `ranks` where `plan` takes them: the first rank on the pile, then one per step, stock
// cards from position 37 on. With `rng` each rank's suits and the cards left over come in random
// order; without it suits go Spades first and the leftovers ascend.
WinnableDeal LayOut(std::vector<std::int16_t> plan, const std::vector<int>& ranks,
                    std::mt19937_64* rng);

// Columns bottom to top, 2..King onto the pile's Ace, a stock Ace, 2..King, a stock Ace,
// 2..Queen. Columns left to right without `rng`, in random order with it.
WinnableDeal ChainDeal(std::mt19937_64* rng);

// Columns taken in random turns, bottom card first, their ranks a random walk that never reaches
// a King; the stock is never needed.
WinnableDeal WalkDeal(std::mt19937_64& rng);

}  // namespace tollvane
