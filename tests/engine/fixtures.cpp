/*
 * Helpers for the engine tests: printers that show a lone board or variable set through StateText,
 * a Table that starts a game whose shuffle follows a given deck, and deck builders.
 */
#include "fixtures.h"

#include <array>

namespace tollvane {

void PrintTo(const BoardModel& board, std::ostream* os) {
    *os << "\n" << StateText({Module1{}, board}) << "\n";
}

void PrintTo(const Module1& vars, std::ostream* os) {
    *os << "\n" << StateText({vars, BoardModel{}}) << "\n";
}

// random gets the deck's draws in the initializer list, before services is pointed at the game and
// StartUp runs.
Table::Table(const std::vector<Card>& deck, std::string dealSound) : random(DrawsFor(deck)) {
    services.game = &game;
    game.StartUp("", std::move(dealSound));
}

std::vector<Card> MixedDeck() {
    return ParseDeck(
        "19 46 45 1 15 49 17 2 38 43 22 21 25 7 13 42 10 51 14 35 41 26 44 28 6 33 31 40 30 34 "
        "5 3 48 11 4 52 39 16 37 47 18 27 29 24 36 12 20 32 8 50 23 9");
}

// Puts the given cards at their positions, then fills every other position in order with the
// smallest unused card. Example: {{1, 52}} gives 52 at position 1, then 1, 2, 3 and on from
// position 2. at() throws on a position or card past 52.
std::vector<Card> DeckWith(std::initializer_list<std::pair<int, Card>> placed) {
    std::vector<Card> deck(kCardCount + 1, 0);
    std::array<bool, kCardCount + 1> used{};
    for (const auto& [position, card] : placed) {
        deck.at(position) = card;
        used.at(card) = true;
    }
    Card next = 1;
    for (std::size_t position = 1; position < deck.size(); ++position) {
        if (deck[position] != 0) {
            continue;
        }
        while (used[next]) {
            ++next;
        }
        deck[position] = next;
        used[next] = true;
    }
    return deck;
}

WinnableDeal MakeWinningDeal() {
    // Ranks up to the Queen, down to the Ace, up again and two steps down: 36 cards, no rank
    // more than four times, each one off its neighbour.
    std::vector<int> walk;
    for (int rank = 1; rank <= 12; ++rank) {
        walk.push_back(rank);
    }
    for (int rank = 11; rank >= 1; --rank) {
        walk.push_back(rank);
    }
    for (int rank = 2; rank <= 12; ++rank) {
        walk.push_back(rank);
    }
    walk.push_back(11);
    walk.push_back(10);

    // The plan clears each column from its bottom slot up to its top, column 1 first.
    std::vector<std::int16_t> plan;
    for (std::int16_t column = 1; column <= kColumnCount; ++column) {
        for (std::int16_t slot = BottomSlot(column); slot >= TopSlot(column); --slot) {
            plan.push_back(slot);
        }
    }
    return LayOut(std::move(plan), walk, nullptr);
}

}  // namespace tollvane
