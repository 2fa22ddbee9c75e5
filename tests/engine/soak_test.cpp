#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/game.h"
#include "fixtures.h"

namespace tollvane {
namespace {

using Kind = ServiceCall::Kind;
using Kinds = std::vector<Kind>;

struct Stats {
    int deals = 0;
    int moves = 0;
    int refused = 0;
    int stock = 0;
    int undos = 0;
    int wins = 0;
    int ignored_during_deal = 0;
};

// Fisher-Yates on the raw engine: the same order on every standard library.
template <typename T>
void Mix(std::vector<T>& items, std::mt19937_64& rng) {
    for (std::size_t i = items.size(); i > 1; --i) {
        std::swap(items[i - 1], items[rng() % i]);
    }
}

// A deal that can be cleared without the stock, and the order that clears it: columns taken in
// random turns, bottom card first, their ranks a random walk that never reaches a King.
std::vector<Card> WinnableDeck(std::mt19937_64& rng, std::vector<std::int16_t>& plan) {
    std::vector<std::int16_t> turns;
    for (std::int16_t column = 1; column <= kColumnCount; ++column) {
        turns.insert(turns.end(), kRowCount, column);
    }
    Mix(turns, rng);
    plan.clear();
    std::array<std::int16_t, kColumnCount + 1> taken{};
    for (std::int16_t column : turns) {
        plan.push_back(static_cast<std::int16_t>(5 * column - taken[column]++));
    }
    std::vector<int> walk;
    std::array<int, 14> used{};
    while (walk.size() < plan.size() + 1) {
        const int last = walk.empty() ? 0 : walk.back();
        std::vector<int> options;
        for (int rank : {last - 1, last + 1}) {
            if (rank >= 1 && rank <= 12 && used[rank] < 4) {
                options.push_back(rank);
            }
        }
        if (walk.empty()) {
            options = {1 + static_cast<int>(rng() % 12)};
        }
        if (options.empty()) {
            walk.clear();
            used.fill(0);
            continue;
        }
        walk.push_back(options[rng() % options.size()]);
        ++used[walk.back()];
    }
    std::vector<Card> deck(kCardCount + 1, 0);
    std::array<bool, kCardCount + 1> placed{};
    std::array<int, 14> suits{};
    auto place = [&](std::size_t position, int rank) {
        const Card card = CardOf(rank, static_cast<Suit>(suits[rank]++));
        deck[position] = card;
        placed[card] = true;
    };
    place(36, walk[0]);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        place(plan[i], walk[i + 1]);
    }
    std::vector<Card> rest;
    for (Card card = 1; card <= kCardCount; ++card) {
        if (!placed[card]) {
            rest.push_back(card);
        }
    }
    Mix(rest, rng);
    std::copy(rest.begin(), rest.end(), deck.begin() + 37);
    return deck;
}

// One run of the program driven by random clicks, next to a model of its own: the pile as a
// stack, which slots still hold their card, and the state before the latest undoable move.
// Every action is checked against that model, and the engine's state against the invariants.
class Session {
  public:
    Session(std::uint64_t seed, Stats& stats)
        : rng_(seed), stream_(seed), winnable_(seed % 3 == 0), stats_(stats) {
        if (winnable_) {
            scripted_.SetDraws(DrawsFor(WinnableDeck(rng_, plan_)));
        }
        services_.game = &game_;
        services_.record_state = false;
        services_.on_pause = [this] { ClickDuringDeal(); };
        vars_.DealSound = "deal";
        game_.InitNewGame();
        vars_.GameOver = kTrue;
        services_.calls.clear();
    }

    bool Winnable() const { return winnable_; }

    void Run(int actions) {
        for (int i = 0; i < actions && !::testing::Test::HasFailure(); ++i) {
            Act();
        }
    }

  private:
    int Roll(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

    std::int16_t TopRankSeen() const { return pile_.empty() ? 0 : RankOf(pile_.back()); }

    bool Fits(std::int16_t slot) const {
        const int rank = RankOf(vars_.Deck[slot]);
        const int top = TopRankSeen();
        return top != 13 && std::abs(rank - top) == 1;
    }

    // Only the lowest card still on the board in its column takes clicks.
    bool Uncovered(std::int16_t slot) const {
        return on_board_[slot] && (RowOf(slot) == kRowCount || !on_board_[slot + 1]);
    }

    void Act() {
        const int roll = Roll(100);
        const State before = Snapshot(game_);
        services_.calls.clear();
        if (!in_game_) {
            // Waiting: deal, or click where nothing may happen.
            if (roll < (dealt_ ? 30 : 50)) {
                Deal();
            } else if (roll < 65) {
                Stock(before);
            } else if (roll < 80) {
                UndoMove(before);
            } else {
                ClickSlot(before, RandomSlot());
            }
        } else if (roll < 2) {
            Deal();
        } else if (roll < 10) {
            UndoMove(before);
        } else if (roll < 20) {
            ClickSlot(before, RandomSlot());
        } else if (const std::int16_t planned = PlannedSlot(); planned != 0 && Roll(10) < 8) {
            ClickSlot(before, planned);
        } else if (const std::int16_t slot = PlayableSlot(); slot != 0) {
            ClickSlot(before, slot);
        } else {
            Stock(before);
        }
        if (!::testing::Test::HasFailure()) {
            CheckInvariants();
        }
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "after action " << action_ << ":\n" << StateText(vars_, game_.Board());
        }
    }

    std::int16_t RandomSlot() { return static_cast<std::int16_t>(1 + Roll(kSlotCount)); }

    // The first card of the plan still on the board, if it fits now; or 0.
    std::int16_t PlannedSlot() const {
        for (std::int16_t slot : plan_) {
            if (on_board_[slot]) {
                return Uncovered(slot) && Fits(slot) ? slot : std::int16_t{0};
            }
        }
        return 0;
    }

    // A random uncovered card that fits, or 0.
    std::int16_t PlayableSlot() {
        std::vector<std::int16_t> playable;
        for (std::int16_t s = 1; s <= kSlotCount; ++s) {
            if (Uncovered(s) && Fits(s)) {
                playable.push_back(s);
            }
        }
        return playable.empty() ? std::int16_t{0}
                                : playable[Roll(static_cast<int>(playable.size()))];
    }

    void Deal() {
        action_ = "deal";
        game_.mnu_deal_Click();
        ++stats_.deals;
        ASSERT_EQ(services_.Kinds(), (Kinds{Kind::kPause, Kind::kSound, Kind::kSound}));
        EXPECT_EQ(services_.calls[0].seconds, 0.15f);
        dealt_ = true;
        in_game_ = true;
        pile_ = {vars_.Deck[36]};
        next_stock_ = 37;
        on_board_.fill(true);
        before_move_.reset();
    }

    void Stock(const State& before) {
        action_ = "stock";
        game_.img_deck_Click();
        if (!in_game_ || next_stock_ > kCardCount) {
            ExpectUnchanged(before);
            return;
        }
        ++stats_.stock;
        EXPECT_EQ(services_.Kinds(), Kinds{Kind::kSound});
        pile_.push_back(vars_.Deck[next_stock_++]);
        before_move_.reset();
    }

    void UndoMove(const State& before) {
        action_ = "undo";
        game_.img_undo_DragDrop();
        if (!in_game_ || !before_move_) {
            ExpectUnchanged(before);
            return;
        }
        ++stats_.undos;
        EXPECT_EQ(services_.Kinds(), Kinds{Kind::kSound});
        // Exactly the state before the move, but for the record of it and the hidden button.
        State expected = *before_move_;
        expected.vars.UndoSlot = before.vars.UndoSlot;
        expected.vars.UndoTopRank = before.vars.UndoTopRank;
        expected.board.img_undobuffer = before.board.img_undobuffer;
        expected.board.img_undo.visible = false;
        EXPECT_EQ(Snapshot(game_), expected);
        on_board_[before.vars.UndoSlot] = true;
        pile_.pop_back();
        before_move_.reset();
    }

    void ClickSlot(const State& before, std::int16_t slot) {
        action_ = "slot " + std::to_string(slot);
        game_.img_row1_Click(slot);
        // Blank slots before the first deal take clicks, but no rank fits 0.
        if (!in_game_ || !Uncovered(slot) || !Fits(slot)) {
            ++stats_.refused;
            ExpectUnchanged(before);
            return;
        }
        ++stats_.moves;
        on_board_[slot] = false;
        const bool win = std::find(on_board_.begin() + 1, on_board_.end(), true) == on_board_.end();
        EXPECT_EQ(services_.Kinds(), win ? (Kinds{Kind::kSound, Kind::kWin}) : Kinds{Kind::kSound});
        EXPECT_EQ(vars_.UndoSlot, slot);
        EXPECT_EQ(vars_.UndoTopRank, TopRankSeen());
        EXPECT_EQ(game_.Board().img_undobuffer.picture, pile_.back());
        pile_.push_back(vars_.Deck[slot]);
        before_move_ = before;
        if (win) {
            ++stats_.wins;
            in_game_ = false;
            // Nothing follows the win window, so the state now is the state it opened on.
            EXPECT_EQ(vars_.GameOver, kTrue);
            EXPECT_EQ(game_.Board().img_dealt.picture, pile_.back());
        }
    }

    // Clicks that arrive in the deal's pause change nothing and make no sound.
    void ClickDuringDeal() {
        EXPECT_TRUE(game_.Dealing());
        EXPECT_EQ(vars_.DeckPosition, 35);
        EXPECT_EQ(vars_.TopRank, 0);
        EXPECT_EQ(vars_.GameOver, kFalse);
        EXPECT_EQ(game_.Board().img_dealt.picture, kNoPicture);
        const std::size_t calls = services_.calls.size();
        for (int n = Roll(4); n > 0; --n) {
            const State before = Snapshot(game_);
            switch (Roll(4)) {
                case 0:
                    game_.mnu_deal_Click();
                    break;
                case 1:
                    game_.img_deck_Click();
                    break;
                case 2:
                    game_.img_undo_DragDrop();
                    break;
                default:
                    game_.img_row1_Click(static_cast<std::int16_t>(1 + Roll(kSlotCount)));
                    break;
            }
            ++stats_.ignored_during_deal;
            EXPECT_EQ(Snapshot(game_), before);
            EXPECT_EQ(services_.calls.size(), calls);
        }
    }

    void ExpectUnchanged(const State& before) {
        EXPECT_EQ(Snapshot(game_), before);
        EXPECT_TRUE(services_.calls.empty());
    }

    // Plain tests, so that a million actions stay cheap; a broken rule is named in the failure.
    void CheckInvariants() {
        std::string broken;
        auto require = [&broken](bool holds, const char* rule, int n = 0) {
            if (!holds) {
                broken += std::string(rule) + (n != 0 ? " " + std::to_string(n) : "") + "; ";
            }
        };
        const BoardModel& board = game_.Board();
        require(vars_.GameOver == (in_game_ ? kFalse : kTrue), "GameOver");
        if (!dealt_) {
            EXPECT_EQ(broken, "");
            return;
        }
        require(board.img_undo.visible == before_move_.has_value(), "undo button");
        require(vars_.DeckPosition == next_stock_ - 1, "DeckPosition");
        require(vars_.DeckPosition >= 36 && vars_.DeckPosition <= 52, "DeckPosition range");
        require(board.img_deck.visible == (vars_.DeckPosition < 52), "stock shown");
        require(board.lbl_counter == std::to_string(52 - vars_.DeckPosition), "counter");
        require(board.img_dealt.picture == pile_.back(), "pile");
        require(vars_.TopRank == RankOf(pile_.back()), "TopRank");

        // Each card is in exactly one place: on the board, on the pile, or in the stock.
        std::array<int, kCardCount + 1> seen{};
        auto count = [&seen, &require](int card) {
            require(card >= 1 && card <= kCardCount, "card number", card);
            if (card >= 1 && card <= kCardCount) {
                ++seen[card];
            }
        };
        for (std::int16_t s = 1; s <= kSlotCount; ++s) {
            const ImageModel& slot = board.img_row1[s];
            require(slot.visible == on_board_[s], "visible slot", s);
            if (slot.visible) {
                require(slot.picture == vars_.Deck[s], "slot picture", s);
                require(vars_.CardRank[s] == RankOf(vars_.Deck[s]), "CardRank", s);
                require(slot.enabled == Uncovered(s), "enabled slot", s);
                count(slot.picture);
            }
        }
        for (Card card : pile_) {
            count(card);
        }
        for (int p = vars_.DeckPosition + 1; p <= kCardCount; ++p) {
            count(vars_.Deck[p]);
        }
        for (Card card = 1; card <= kCardCount; ++card) {
            require(seen[card] == 1, "places of card", card);
        }
        EXPECT_EQ(broken, "");
    }

    std::mt19937_64 rng_;
    StreamRandom stream_;
    ScriptedRandom scripted_;
    std::vector<std::int16_t> plan_;  // empty unless the deal is one that can be cleared
    bool winnable_;
    Stats& stats_;
    Module1 vars_;
    RecordingServices services_;
    Game game_{
        vars_, services_,
        winnable_ ? static_cast<RandomSource&>(scripted_) : static_cast<RandomSource&>(stream_)};

    bool dealt_ = false;
    bool in_game_ = false;
    std::vector<Card> pile_;
    int next_stock_ = 37;
    std::array<bool, kSlotCount + 1> on_board_{};
    std::optional<State> before_move_;
    std::string action_;
};

TEST(Soak, RandomGamesKeepEveryRuleAfterEveryAction) {
    Stats stats;
    for (std::uint64_t seed = 1; seed <= 10000 && !HasFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Session session(seed, stats);
        // A deal that can be cleared needs some 60 actions to get there.
        session.Run(session.Winnable() ? 90 : 40 + static_cast<int>(seed % 30));
    }
    EXPECT_GE(stats.deals, 10000);
    // The run reached every path it is meant to check.
    EXPECT_GT(stats.moves, 0);
    EXPECT_GT(stats.refused, 0);
    EXPECT_GT(stats.stock, 0);
    EXPECT_GT(stats.undos, 0);
    EXPECT_GT(stats.wins, 0);
    EXPECT_GT(stats.ignored_during_deal, 0);
    std::printf("deals %d moves %d refused %d stock %d undos %d wins %d ignored %d\n", stats.deals,
                stats.moves, stats.refused, stats.stock, stats.undos, stats.wins,
                stats.ignored_during_deal);
}

}  // namespace
}  // namespace tollvane
