/*
 * Builds deals with a known winning line for tests. ChainDeal and WalkDeal each produce a plan of
 * slot plays and stock turns, plus one rank for the pile card and one per step, and pass both to
 * LayOut. LayOut picks a suit for every rank, writes those cards where the plan plays them and
 * fills all other positions with the unused cards. A seeded generator repeats a deal exactly.
 */
#include "deals.h"

#include <array>
#include <stdexcept>

namespace tollvane {

WinnableDeal LayOut(std::vector<std::int16_t> plan, const std::vector<int>& ranks,
                    std::mt19937_64* rng) {
    // Step i plays ranks[i + 1] and ranks[0] is the opening pile card, so a mismatch throws before
    // anything is placed.
    if (ranks.size() != plan.size() + 1) {
        throw std::invalid_argument("LayOut needs one rank more than the plan has steps");
    }
    // Index 0 is unused so a rank indexes its own suit order; a fifth request for one rank makes
    // at() throw std::out_of_range.
    std::array<std::array<Suit, 4>, kRanksPerSuit + 1> suits{};
    for (auto& order : suits) {
        order = {Suit::Spades, Suit::Diamonds, Suit::Clubs, Suit::Hearts};
        if (rng != nullptr) {
            Mix(order.begin(), order.end(), *rng);
        }
    }
    std::array<int, kRanksPerSuit + 1> taken{};
    const auto take = [&](int rank) {
        return CardOf(static_cast<std::int16_t>(rank), suits.at(rank).at(taken.at(rank)++));
    };

    WinnableDeal deal{std::vector<Card>(kCardCount + 1, 0), std::move(plan)};
    // The first stock card goes onto the pile at the deal; the rest are turned in order.
    deal.deck[kSlotCount + 1] = take(ranks[0]);
    std::size_t stock = kSlotCount + 2;
    for (std::size_t i = 0; i < deal.plan.size(); ++i) {
        const std::int16_t step = deal.plan[i];
        // Example: plan {5, 0, 12} puts ranks[1] at slot 5, ranks[2] at the first turned stock
        // position and ranks[3] at slot 12.
        deal.deck.at(step == 0 ? stock++ : static_cast<std::size_t>(step)) = take(ranks[i + 1]);
    }

    std::array<bool, kCardCount + 1> placed{};
    for (Card card : deal.deck) {
        placed.at(card) = true;
    }
    std::vector<Card> rest;
    for (Card card = 1; card <= kCardCount; ++card) {
        if (!placed[card]) {
            rest.push_back(card);
        }
    }
    if (rng != nullptr) {
        Mix(rest.begin(), rest.end(), *rng);
    }
    auto next = rest.begin();
    for (std::size_t position = 1; position <= kCardCount; ++position) {
        if (deal.deck[position] == 0) {
            deal.deck[position] = *next++;
        }
    }
    return deal;
}

WinnableDeal ChainDeal(std::mt19937_64* rng) {
    std::array<std::int16_t, kColumnCount> columns{1, 2, 3, 4, 5, 6, 7};
    if (rng != nullptr) {
        Mix(columns.begin(), columns.end(), *rng);
    }
    std::vector<std::int16_t> slots;
    for (std::int16_t column : columns) {
        // Each column's slots are consumed bottom first, in the order its cards become uncovered.
        for (std::int16_t s = BottomSlot(column); s >= TopSlot(column); --s) {
            slots.push_back(s);
        }
    }
    std::vector<std::int16_t> plan;
    std::vector<int> ranks{1};
    auto slot = slots.begin();
    for (int chain = 0; chain < 3; ++chain) {
        if (chain > 0) {
            plan.push_back(0);
            ranks.push_back(1);
        }
        // The third chain stops one rank short; with 13 ranks the chains fill 12, 12 and 11 slots
        // around two stock turns.
        for (int rank = 2; rank <= (chain < 2 ? kRanksPerSuit : kRanksPerSuit - 1); ++rank) {
            plan.push_back(*slot++);
            ranks.push_back(rank);
        }
    }
    return LayOut(std::move(plan), ranks, rng);
}

WinnableDeal WalkDeal(std::mt19937_64& rng) {
    std::vector<std::int16_t> turns;
    for (std::int16_t column = 1; column <= kColumnCount; ++column) {
        turns.insert(turns.end(), kRowCount, column);
    }
    Mix(turns.begin(), turns.end(), rng);
    std::vector<std::int16_t> plan;
    std::array<std::int16_t, kColumnCount + 1> taken{};
    for (std::int16_t column : turns) {
        // taken counts cards already planned from a column, so its k-th turn plays the slot k - 1
        // above the bottom.
        plan.push_back(static_cast<std::int16_t>(BottomSlot(column) - taken[column]++));
    }

    std::vector<int> walk;
    std::array<int, kRanksPerSuit + 1> used{};
    while (walk.size() < plan.size() + 1) {
        const int last = walk.empty() ? 0 : walk.back();
        std::vector<int> options;
        for (int rank : {last - 1, last + 1}) {
            // Ranks stay within 1..12 and each at most four times; after 12 the only option is 11.
            if (rank >= 1 && rank <= 12 && used[rank] < 4) {
                options.push_back(rank);
            }
        }
        if (walk.empty()) {
            options = {1 + static_cast<int>(rng() % 12)};
        }
        // A dead end, such as standing at 1 with all four 2s used, restarts the whole walk.
        if (options.empty()) {
            walk.clear();
            used.fill(0);
            continue;
        }
        walk.push_back(options[rng() % options.size()]);
        ++used[walk.back()];
    }
    return LayOut(std::move(plan), walk, &rng);
}

}  // namespace tollvane
