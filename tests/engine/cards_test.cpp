/*
 * Table tests of the card helpers: rank and suit from a card number and back, card names, and the
 * deck text format. As the rows show, cards number 1 to 52 in blocks of 13 for Spades, Diamonds,
 * Clubs and Hearts. A parsed deck is a 53-entry vector whose index 0 holds 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/cards.h"

namespace tollvane {
namespace {

TEST(Cards, RankRunsAceToKingInEachSuitAndKingsAreNeverZero) {
    struct Row {
        Card card;
        std::int16_t rank;
        Suit suit;
    };
    // Each suit's Ace and King are covered. A King such as 26 gives 0 under % 13, yet its rank
    // must be 13.
    for (const Row& row :
         {Row{1, 1, Suit::Spades}, Row{13, 13, Suit::Spades}, Row{14, 1, Suit::Diamonds},
          Row{25, 12, Suit::Diamonds}, Row{26, 13, Suit::Diamonds}, Row{27, 1, Suit::Clubs},
          Row{39, 13, Suit::Clubs}, Row{40, 1, Suit::Hearts}, Row{52, 13, Suit::Hearts}}) {
        SCOPED_TRACE(row.card);
        EXPECT_EQ(RankOf(row.card), row.rank);
        EXPECT_EQ(SuitOf(row.card), row.suit);
        EXPECT_EQ(CardOf(row.rank, row.suit), row.card);
    }
}

TEST(Cards, NameGivesRankAndSuit) {
    struct Row {
        Card card;
        const char* name;
    };
    for (const Row& row :
         {Row{1, "Ace of Spades"}, Row{10, "10 of Spades"}, Row{25, "Queen of Diamonds"},
          Row{33, "7 of Clubs"}, Row{37, "Jack of Clubs"}, Row{52, "King of Hearts"}, Row{0, ""},
          Row{53, ""}, Row{-1, ""}}) {
        SCOPED_TRACE(row.card);
        EXPECT_EQ(CardName(row.card), row.name);
    }
}

TEST(Cards, DeckTextReadsBack) {
    const std::string text =
        "19 46 45 1 15 49 17 2 38 43 22 21 25 7 13 42 10 51 14 35 41 26 44 28 6 33 31 40 30 34 "
        "5 3 48 11 4 52 39 16 37 47 18 27 29 24 36 12 20 32 8 50 23 9";
    const std::vector<Card> deck = ParseDeck(text);
    ASSERT_EQ(deck.size(), 53u);
    EXPECT_EQ(deck[0], 0);
    EXPECT_EQ(deck[1], 19);
    EXPECT_EQ(deck[52], 9);
    EXPECT_EQ(DeckText(deck), text);
    // Whitespace around the numbers is accepted.
    EXPECT_EQ(ParseDeck("\n " + text + "\n"), deck);
}

TEST(Cards, ParseDeckRefusesAnythingButEachCardOnce) {
    std::string all;
    for (int card = 1; card <= 52; ++card) {
        all += std::to_string(card) + " ";
    }
    struct Row {
        const char* name;
        std::string text;
    };
    // Each row breaks one rule: too few or too many cards, a repeat, a number outside 1 to 52, a
    // word or a sign. Each must give an empty vector.
    for (const Row& row : {Row{"empty", ""}, Row{"51 cards", all.substr(0, all.rfind("52"))},
                           Row{"53 cards", all + "1"}, Row{"duplicate", "2 " + all.substr(2)},
                           Row{"zero", "0 " + all.substr(2)}, Row{"53", all + "53"},
                           Row{"word", all + "x"}, Row{"sign", "-1 " + all}}) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(ParseDeck(row.text).empty()) << row.text;
    }
}

}  // namespace
}  // namespace tollvane
