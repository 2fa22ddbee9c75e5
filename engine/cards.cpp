/*
 * Converts card numbers to names, and decks to and from space-separated text.
 */
#include "engine/cards.h"

#include <array>
#include <charconv>

namespace tollvane {

std::string CardName(Card card) {
    static constexpr std::array<const char*, 14> kRanks = {
        "", "Ace", "2", "3", "4", "5", "6", "7", "8", "9", "10", "Jack", "Queen", "King"};
    static constexpr std::array<const char*, 4> kSuits = {"Spades", "Diamonds", "Clubs", "Hearts"};
    if (card < 1 || card > kCardCount) {
        return {};
    }
    // For card 25, RankOf gives 25 % 13 = 12 (Queen) and SuitOf gives 24 / 13 = 1 (Diamonds):
    // "Queen of Diamonds".
    return std::string(kRanks[RankOf(card)]) + " of " +
           kSuits[static_cast<std::size_t>(SuitOf(card))];
}

std::string DeckText(const std::vector<Card>& deck) {
    std::string text;
    // Index 0 is skipped, matching ParseDeck's unused first entry.
    for (std::size_t i = 1; i < deck.size(); ++i) {
        if (i > 1) {
            text += ' ';
        }
        text += std::to_string(deck[i]);
    }
    return text;
}

std::vector<Card> ParseDeck(std::string_view text) {
    // The leading 0 fills the unused position 0.
    std::vector<Card> deck{0};
    std::array<bool, kCardCount + 1> seen{};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (true) {
        while (at != end && (*at == ' ' || *at == '\n' || *at == '\t')) {
            ++at;
        }
        if (at == end) {
            break;
        }
        int number = 0;
        const auto [next, error] = std::from_chars(at, end, number);
        // A token that is not a number (a sign, letters, a carriage return), a number outside
        // 1..52 or a repeat empties the whole result.
        if (error != std::errc{} || number < 1 || number > kCardCount || seen[number]) {
            return {};
        }
        seen[number] = true;
        deck.push_back(static_cast<Card>(number));
        at = next;
    }
    // Fewer than 52 cards also gives an empty deck, since every number was already checked unique.
    if (deck.size() != kCardCount + 1) {
        return {};
    }
    return deck;
}

}  // namespace tollvane
