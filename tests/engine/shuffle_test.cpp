#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/rounding.h"
#include "engine/shuffle.h"
#include "fixtures.h"

namespace tollvane {
namespace {

std::vector<Card> InOrder() {
    std::vector<Card> deck(kCardCount + 1);
    for (Card i = 0; i <= kCardCount; ++i) {
        deck[i] = i;
    }
    return deck;
}

bool IsPermutation(const std::vector<Card>& deck) {
    if (deck.size() != kCardCount + 1 || deck[0] != 0) {
        return false;
    }
    return std::is_permutation(deck.begin(), deck.end(), InOrder().begin());
}

std::vector<Card> Shuffled(std::vector<float> draws) {
    ScriptedRandom random(std::move(draws));
    std::vector<Card> deck;
    ShuffleDeck(deck, random);
    return deck;
}

// Dyadic draws land some sums exactly on halves; draw 50 (j = 51) is a hair under 0.5, whose
// sum only reaches 51.5 in single precision.
float GoldenDraw(int n) {
    if (n == 50) {
        return std::nextafter(0.5f, 0.0f);
    }
    switch (n % 3) {
        case 0:
            return static_cast<float>((n * 37 + 11) % 64) / 64.0f;
        case 1:
            return (n / 3) % 2 != 0 ? static_cast<float>((n * 13 + 5) % 32) / 32.0f : 0.5f;
        default:
            return static_cast<float>((n * 7919) % 1000) / 1000.0f;
    }
}

TEST(Shuffle, ScriptedDrawsGiveTheGoldenOrder) {
    std::vector<float> draws;
    for (int n = 0; n < 102; ++n) {
        draws.push_back(GoldenDraw(n));
    }
    // Worked out independently in exact rational arithmetic. Rounding half up, truncating, or
    // computing in double precision each give a different order.
    EXPECT_EQ(DeckText(Shuffled(draws)),
              "19 46 45 1 15 49 17 2 38 43 22 21 25 7 13 42 10 51 14 35 41 26 44 28 6 33 31 40 "
              "30 34 5 3 48 11 4 52 39 16 37 47 18 27 29 24 36 12 20 32 8 50 23 9");
}

TEST(Shuffle, RoundsHalvesToEven) {
    struct Row {
        float v;
        std::int16_t k;
    };
    for (const Row& row :
         {Row{1.0f, 1}, Row{0.5f, 0}, Row{1.5f, 2}, Row{2.5f, 2}, Row{3.5f, 4}, Row{50.5f, 50},
          Row{51.5f, 52}, Row{std::nextafter(51.5f, 0.0f), 51}, Row{std::nextafter(2.5f, 3.0f), 3},
          Row{std::nextafter(52.0f, 0.0f), 52}}) {
        SCOPED_TRACE(row.v);
        EXPECT_EQ(RoundHalfEven(row.v), row.k);
    }
}

// One draw moves, every other draw is 0 (a position swapped with itself), so the deck shows
// which k that draw chose.
TEST(Shuffle, SingleDrawPicksThePositionItRoundsTo) {
    struct Row {
        const char* name;
        int draw;  // 0..50 first pass, 51..101 second; j = draw % 51 + 1
        float r;
        Card k;
    };
    const Row rows[] = {
        {"j=1 v=1.5 goes to 2", 0, std::bit_cast<float>(0x3c20a0a1u), 2},
        {"j=1 v=2.5 goes to 2", 0, std::bit_cast<float>(0x3cf0f0f1u), 2},
        {"j=1 largest r goes to 52", 51, std::nextafter(1.0f, 0.0f), 52},
        {"j=51 v just below 51.5 stays", 101, 0.5f - 0x1p-18f, 51},
        {"j=51 v=51.5 goes to 52", 101, 0.5f, 52},
        {"j=51 r a hair under 0.5 sums to 51.5 in single precision", 50, std::nextafter(0.5f, 0.0f),
         52},
        {"j=51 largest r goes to 52", 50, std::nextafter(1.0f, 0.0f), 52},
        // r x 51 rounds to 31.5 + 2^-19, and adding 1 ties to the even 32.5; one fused
        // rounding (or double precision) keeps the excess and gives 33.
        {"j=1 product and sum rounded apart", 0, 10362399 * 0x1p-24f, 32},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<float> draws(102, 0.0f);
        draws[row.draw] = row.r;
        std::vector<Card> expected = InOrder();
        const int j = row.draw % 51 + 1;
        std::swap(expected[j], expected[row.k]);
        EXPECT_EQ(DeckText(Shuffled(draws)), DeckText(expected));
    }
}

TEST(Shuffle, GivesAPermutationWhateverTheDeckHeldBefore) {
    std::mt19937_64 engine(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<float> draws;
        for (int n = 0; n < 102; ++n) {
            draws.push_back(static_cast<float>(engine() >> 40) * 0x1.0p-24f);
        }
        const std::vector<Card> fresh = Shuffled(draws);
        ASSERT_TRUE(IsPermutation(fresh)) << DeckText(fresh);
        for (std::vector<Card> before : {std::vector<Card>{}, std::vector<Card>(10, 99),
                                         std::vector<Card>(fresh.rbegin(), fresh.rend())}) {
            ScriptedRandom random(draws);
            ShuffleDeck(before, random);
            ASSERT_EQ(before, fresh) << "round " << round;
        }
    }
}

TEST(Shuffle, ReseedsOnEveryCallThenDrawsTwoPasses) {
    class Log final : public RandomSource {
      public:
        void Reseed() override { events += 'R'; }
        float Draw() override {
            events += 'D';
            return 0.25f;
        }
        std::string events;
    };
    Log log;
    std::vector<Card> deck;
    ShuffleDeck(deck, log);
    ShuffleDeck(deck, log);
    const std::string one = "R" + std::string(102, 'D');
    EXPECT_EQ(log.events, one + one);
}

TEST(Shuffle, DrawsForDealsTheWantedDeck) {
    std::mt19937_64 engine(11);
    std::vector<std::vector<Card>> decks{InOrder(), InOrder()};
    std::reverse(decks[1].begin() + 1, decks[1].end());
    for (int round = 0; round < 200; ++round) {
        std::vector<Card> deck = InOrder();
        for (int i = kCardCount; i > 1; --i) {
            std::swap(deck[i], deck[1 + engine() % i]);
        }
        decks.push_back(deck);
    }
    for (const std::vector<Card>& deck : decks) {
        const std::vector<float> draws = DrawsFor(deck);
        ASSERT_TRUE(
            std::all_of(draws.begin(), draws.end(), [](float r) { return r >= 0.0f && r < 1.0f; }));
        ASSERT_EQ(DeckText(Shuffled(draws)), DeckText(deck));
    }
}

TEST(ClockRandom, SeedGivesTheReferenceSplitmixSequence) {
    ClockRandom random;
    random.Seed(0);
    // The first splitmix64 output from seed 0 is 0xE220A8397B1DCDAF; a draw keeps its top 24 bits.
    EXPECT_EQ(random.Draw(), static_cast<float>(0xE220A8) * 0x1.0p-24f);
}

TEST(ClockRandom, DrawsStayBelowOneAndReseedingGivesNewDeals) {
    ClockRandom random;
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int n = 0; n < 100000; ++n) {
        const float r = random.Draw();
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LT(lowest, 0.001f);
    EXPECT_LT(highest, 1.0f);
    EXPECT_GT(highest, 0.999f);

    std::vector<Card> first;
    std::vector<Card> second;
    ShuffleDeck(first, random);
    ShuffleDeck(second, random);
    EXPECT_TRUE(IsPermutation(first));
    EXPECT_TRUE(IsPermutation(second));
    EXPECT_NE(first, second);
}

// Both generators start from the same state, so only the clock readings at the start of each
// shuffle can tell the two deals apart.
TEST(ClockRandom, ReseedingFromTheClockChangesTheDeal) {
    ClockRandom one;
    ClockRandom other;
    one.Seed(42);
    other.Seed(42);
    std::vector<Card> first;
    std::vector<Card> second;
    ShuffleDeck(first, one);
    const auto then = std::chrono::system_clock::now();
    while (std::chrono::system_clock::now() == then) {
    }
    ShuffleDeck(second, other);
    EXPECT_NE(DeckText(first), DeckText(second));
}

}  // namespace
}  // namespace tollvane
