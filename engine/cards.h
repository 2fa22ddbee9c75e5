#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tollvane {

// 1..13 Spades, 14..26 Diamonds, 27..39 Clubs, 40..52 Hearts, each Ace to King; 0 is no card.
using Card = std::int16_t;

inline constexpr Card kCardCount = 52;

// Picture index of a board image: the card back (0), a face (1..52), or none.
inline constexpr std::int16_t kNoPicture = -1;
inline constexpr std::int16_t kCardBack = 0;

inline constexpr std::int16_t kRanksPerSuit = 13;

enum class Suit : std::int16_t { Spades, Diamonds, Clubs, Hearts };

// 1 = Ace .. 13 = King; card numbers that are multiples of 13 are Kings, never 0.
constexpr std::int16_t RankOf(Card card) {
    const auto rank = static_cast<std::int16_t>(card % kRanksPerSuit);
    return rank == 0 ? kRanksPerSuit : rank;
}

// For a card number 1..52.
constexpr Suit SuitOf(Card card) {
    return static_cast<Suit>((card - 1) / kRanksPerSuit);
}

// The card number of a rank (1..13) in a suit.
constexpr Card CardOf(std::int16_t rank, Suit suit) {
    return static_cast<Card>(static_cast<int>(suit) * kRanksPerSuit + rank);
}

// "Queen of Diamonds"; empty for a number outside 1..52.
std::string CardName(Card card);

// Positions 1.. of a deck as card numbers separated by spaces: the form fixtures and failure
// messages use.
std::string DeckText(const std::vector<Card>& deck);

// Reads DeckText's form back into a deck ([0] unused). Empty unless the text holds each of
// 1..52 exactly once.
std::vector<Card> ParseDeck(std::string_view text);

}  // namespace tollvane
