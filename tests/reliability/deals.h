#pragma once

// Seeded deals for the soak and the board drivers.

#include <array>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "engine/board_model.h"
#include "engine/shuffle.h"

namespace tollvane::reliability {

// Endless draws from a seed; every shuffle differs.
class SeededRandom final : public RandomSource {
  public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    void Reseed() override {}
    float Draw() override { return static_cast<float>(engine_() >> 40) * 0x1.0p-24f; }

  private:
    std::mt19937_64 engine_;
};

constexpr Card CardOf(int suit, int rank) {
    return static_cast<Card>(13 * suit + rank);
}

// Fisher-Yates on the raw engine: a seed means the same games on every standard library.
template <typename It>
void Mix(It first, It last, std::mt19937_64& rng) {
    for (auto n = last - first; n > 1; --n) {
        std::swap(first[n - 1], first[static_cast<long>(rng() % static_cast<std::uint64_t>(n))]);
    }
}

// A deal that clears without luck: columns in a random order, each played bottom to top, ranks
// 2..King onto the pile's Ace, a stock Ace, 2..King, a stock Ace, 2..Queen. `plan` receives the
// slots in playing order, 0 where the stock is turned.
inline std::vector<Card> WinnableDeck(std::mt19937_64& rng, std::vector<std::int16_t>& plan) {
    std::array<std::array<int, 4>, 14> suits{};
    for (auto& order : suits) {
        order = {0, 1, 2, 3};
        Mix(order.begin(), order.end(), rng);
    }
    std::array<int, 14> used{};
    const auto take = [&](int rank) { return CardOf(suits[rank][used[rank]++], rank); };
    std::array<std::int16_t, kColumnCount> columns{1, 2, 3, 4, 5, 6, 7};
    Mix(columns.begin(), columns.end(), rng);
    std::vector<std::int16_t> slots;
    for (std::int16_t column : columns) {
        for (std::int16_t s = static_cast<std::int16_t>(5 * column); s > 5 * column - 5; --s) {
            slots.push_back(s);
        }
    }
    std::vector<Card> deck(kCardCount + 1, 0);
    deck[36] = take(1);
    plan.clear();
    std::size_t next = 0;
    for (int chain = 0; chain < 3; ++chain) {
        if (chain > 0) {
            deck[36 + chain] = take(1);
            plan.push_back(0);
        }
        for (int rank = 2; rank <= (chain < 2 ? 13 : 12); ++rank) {
            deck[slots[next]] = take(rank);
            plan.push_back(slots[next++]);
        }
    }
    std::vector<bool> placed(kCardCount + 1, false);
    for (Card card : deck) {
        placed[card] = true;
    }
    std::vector<Card> rest;
    for (Card card = 1; card <= kCardCount; ++card) {
        if (!placed[card]) {
            rest.push_back(card);
        }
    }
    Mix(rest.begin(), rest.end(), rng);
    std::copy(rest.begin(), rest.end(), deck.begin() + 39);
    return deck;
}

}  // namespace tollvane::reliability
