// tollvane_soak [actions]: plays seeded random games through the engine, a million actions by
// default, and checks the game state after every action against a model of its own and
// against the state invariants. Prints the actions per second; exits 1 at the first violation
// with the seed, the action and the state.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/game.h"
#include "tests/reliability/deals.h"
#include "tests/reliability/game_invariants.h"

namespace tollvane::reliability {
namespace {

struct Violation : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Require(bool condition, const std::string& what) {
    if (!condition) {
        throw Violation(what);
    }
}

struct State {
    Module1 vars;
    BoardModel board;
    friend bool operator==(const State&, const State&) = default;
};

struct Stats {
    long long actions = 0;
    long long deals = 0;
    long long moves = 0;
    long long refused = 0;
    long long stock = 0;
    long long undos = 0;
    long long wins = 0;
    long long duringDeal = 0;
};

// Counts what the game asks of the window; a pause stands for the window events handled in it.
class Services final : public GameServices {
  public:
    void PlaySoundData(const std::string& data) override {
        Require(!data.empty(), "sound played from empty data");
        ++sounds;
    }
    void Pause(float seconds) override {
        Require(seconds > 0, "a pause of no time");
        ++pauses;
        if (onPause) {
            onPause();
        }
    }
    void ShowWinWindow() override { ++winWindows; }

    int sounds = 0;
    int pauses = 0;
    int winWindows = 0;
    std::function<void()> onPause;
};

// One run of the program: random clicks, some of them during the deal's pause, next to a model
// of what the player has seen (the pile as a stack, which slots still hold their card, and the
// state before the latest move that can be taken back).
class Session {
  public:
    Session(std::uint64_t seed, Stats& stats)
        : rng_(seed), seeded_(seed), winnable_(seed % 4 == 0), stats_(stats) {
        if (winnable_) {
            scripted_.SetDraws(DrawsFor(WinnableDeck(rng_, plan_)));
        }
        services_.onPause = [this] { ClickDuringDeal(); };
        vars_.DealSound = "RIFF";
        game_.InitNewGame();
        vars_.GameOver = kTrue;
    }

    void Act() {
        const State before = Snapshot();
        services_.sounds = services_.pauses = services_.winWindows = 0;
        const int roll = Roll(100);
        action_ = "?";
        if (!inGame_) {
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
        } else if (const int step = PlannedStep(); step >= 0 && Roll(10) < 9) {
            if (step == 0) {
                Stock(before);
            } else {
                ClickSlot(before, static_cast<std::int16_t>(step));
            }
        } else if (const std::int16_t slot = PlayableSlot(); slot != 0) {
            ClickSlot(before, slot);
        } else {
            Stock(before);
        }
        ++stats_.actions;
        CheckModel();
        const std::string broken = CheckGameState(vars_, game_.Board());
        Require(broken.empty(), broken);
    }

    std::string Describe() const { return action_ + "\n" + DescribeState(vars_, game_.Board()); }

  private:
    State Snapshot() const { return {vars_, game_.Board()}; }

    int Roll(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    std::int16_t RandomSlot() { return static_cast<std::int16_t>(1 + Roll(kSlotCount)); }

    std::int16_t TopRankSeen() const { return pile_.empty() ? 0 : RankOf(pile_.back()); }

    bool Fits(std::int16_t slot) const {
        const int rank = RankOf(vars_.Deck[slot]);
        const int top = TopRankSeen();
        return top != 13 && std::abs(rank - top) == 1;
    }

    bool Uncovered(std::int16_t slot) const {
        return onBoard_[slot] && (RowOf(slot) == kRowCount || !onBoard_[slot + 1]);
    }

    // The next step of the plan when the deal is the planned one and it still applies: a slot,
    // 0 for the stock, or -1.
    int PlannedStep() const {
        if (!winnable_ || planStep_ >= plan_.size()) {
            return -1;
        }
        const std::int16_t step = plan_[planStep_];
        if (step == 0) {
            return nextStock_ <= kCardCount ? 0 : -1;
        }
        return Uncovered(step) && Fits(step) ? step : -1;
    }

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

    void ExpectUnchanged(const State& before) {
        Require(Snapshot() == before, "a refused action changed the state");
        Require(services_.sounds == 0 && services_.winWindows == 0, "a refused action made noise");
    }

    void Deal() {
        action_ = "deal";
        game_.mnu_deal_Click();
        ++stats_.deals;
        Require(services_.pauses == 1, "a deal pauses once");
        Require(services_.sounds == 2, "a deal sounds twice");
        Require(!game_.Dealing(), "deal still under way");
        dealt_ = inGame_ = true;
        pile_ = {vars_.Deck[36]};
        nextStock_ = 37;
        onBoard_.fill(true);
        beforeMove_.reset();
        planStep_ = 0;
    }

    void Stock(const State& before) {
        action_ = "stock";
        game_.img_deck_Click();
        if (!inGame_ || nextStock_ > kCardCount) {
            ExpectUnchanged(before);
            return;
        }
        ++stats_.stock;
        Require(services_.sounds == 1, "a stock card sounds once");
        pile_.push_back(vars_.Deck[nextStock_++]);
        beforeMove_.reset();
        if (PlannedStep() == 0) {
            ++planStep_;
        }
    }

    void UndoMove(const State& before) {
        action_ = "undo";
        game_.img_undo_DragDrop();
        if (!inGame_ || !beforeMove_) {
            ExpectUnchanged(before);
            return;
        }
        ++stats_.undos;
        Require(services_.sounds == 1, "an undo sounds once");
        // Exactly the state before the move, but for the record of it and the hidden button.
        State expected = *beforeMove_;
        expected.vars.UndoSlot = before.vars.UndoSlot;
        expected.vars.UndoTopRank = before.vars.UndoTopRank;
        expected.board.img_undobuffer = before.board.img_undobuffer;
        expected.board.img_undo.visible = false;
        Require(Snapshot() == expected, "undo did not restore the state before the move");
        onBoard_[before.vars.UndoSlot] = true;
        pile_.pop_back();
        beforeMove_.reset();
        if (winnable_ && planStep_ > 0 && plan_[planStep_ - 1] == before.vars.UndoSlot) {
            --planStep_;
        }
    }

    void ClickSlot(const State& before, std::int16_t slot) {
        action_ = "slot " + std::to_string(slot);
        game_.img_row1_Click(slot);
        if (!inGame_ || !Uncovered(slot) || !Fits(slot)) {
            ++stats_.refused;
            ExpectUnchanged(before);
            return;
        }
        ++stats_.moves;
        onBoard_[slot] = false;
        const bool win = std::find(onBoard_.begin() + 1, onBoard_.end(), true) == onBoard_.end();
        Require(services_.sounds == 1, "a move sounds once");
        Require(services_.winWindows == (win ? 1 : 0), "win window");
        Require(vars_.UndoSlot == slot && vars_.UndoTopRank == TopRankSeen(), "undo record");
        Require(game_.Board().img_undobuffer.picture == pile_.back(), "undo store");
        pile_.push_back(vars_.Deck[slot]);
        beforeMove_ = before;
        if (winnable_ && planStep_ < plan_.size() && plan_[planStep_] == slot) {
            ++planStep_;
        }
        if (win) {
            ++stats_.wins;
            inGame_ = false;
        }
    }

    // Clicks that come in during the deal's pause change nothing and make no sound.
    void ClickDuringDeal() {
        Require(game_.Dealing() && vars_.DeckPosition == 35, "pause outside the deal");
        const int sounds = services_.sounds;
        for (int n = Roll(4); n > 0; --n) {
            const State before = Snapshot();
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
                    game_.img_row1_Click(RandomSlot());
                    break;
            }
            ++stats_.duringDeal;
            Require(Snapshot() == before, "a click during the deal's pause changed the state");
            Require(services_.sounds == sounds, "a click during the deal's pause made a sound");
        }
        const std::string broken = CheckGameState(vars_, game_.Board());
        Require(broken.empty(), "during the deal's pause: " + broken);
    }

    void CheckModel() {
        const BoardModel& board = game_.Board();
        if (!dealt_) {
            Require(vars_.GameOver == kTrue, "a game in progress before the first deal");
            return;
        }
        Require(vars_.GameOver == (inGame_ ? kFalse : kTrue), "game over flag");
        Require(board.img_undo.visible == beforeMove_.has_value(), "undo button");
        Require(vars_.DeckPosition == nextStock_ - 1, "deck position");
        Require(board.img_dealt.picture == pile_.back(), "pile card");
        for (std::int16_t s = 1; s <= kSlotCount; ++s) {
            Require(board.img_row1[s].visible == onBoard_[s], "slot " + std::to_string(s));
        }
    }

    std::mt19937_64 rng_;
    SeededRandom seeded_;
    ScriptedRandom scripted_;
    std::vector<std::int16_t> plan_;
    std::size_t planStep_ = 0;
    bool winnable_;
    Stats& stats_;
    Module1 vars_;
    Services services_;
    Game game_{
        vars_, services_,
        winnable_ ? static_cast<RandomSource&>(scripted_) : static_cast<RandomSource&>(seeded_)};
    std::string action_;

    bool dealt_ = false;
    bool inGame_ = false;
    std::vector<Card> pile_;
    int nextStock_ = 37;
    std::array<bool, kSlotCount + 1> onBoard_{};
    std::optional<State> beforeMove_;
};

}  // namespace
}  // namespace tollvane::reliability

int main(int argc, char** argv) {
    using namespace tollvane::reliability;
    long long total = 1'000'000;
    if (argc > 2 || (argc == 2 && (total = std::atoll(argv[1])) <= 0)) {
        std::fprintf(stderr, "usage: tollvane_soak [actions]\n");
        return 2;
    }
    Stats stats;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t seed = 1; stats.actions < total; ++seed) {
        Session session(seed, stats);
        const long long length = 50 + static_cast<long long>(seed % 100);
        for (long long i = 0; i < length && stats.actions < total; ++i) {
            try {
                session.Act();
            } catch (const Violation& violation) {
                std::fprintf(stderr, "tollvane_soak: seed %llu, action %lld: %s\nafter %s\n",
                             static_cast<unsigned long long>(seed), i, violation.what(),
                             session.Describe().c_str());
                return 1;
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "tollvane_soak: %lld actions in %.2f s, %.0f actions/s (deals %lld, moves %lld, refused "
        "%lld, stock %lld, undos %lld, wins %lld, clicks during a deal %lld)\n",
        stats.actions, seconds, static_cast<double>(stats.actions) / seconds, stats.deals,
        stats.moves, stats.refused, stats.stock, stats.undos, stats.wins, stats.duringDeal);
    // A run long enough to mean anything must have reached every path it checks.
    if (stats.actions >= 10'000 && (stats.moves == 0 || stats.refused == 0 || stats.stock == 0 ||
                                    stats.undos == 0 || stats.wins == 0 || stats.duringDeal == 0)) {
        std::fprintf(stderr, "tollvane_soak: some paths were never reached\n");
        return 1;
    }
    return 0;
}
