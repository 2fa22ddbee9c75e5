#pragma once

// The random-action soak: seeded random clicks through the engine, checked after every action
// against a model of what the player has seen and against the state invariants. The CI test and
// the tollvane_soak program drive it with their own seeds and lengths.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "deals.h"
#include "engine/game.h"
#include "game_invariants.h"
#include "recording_services.h"

namespace tollvane {

struct SoakViolation : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SoakStats {
    long long actions = 0;
    long long deals = 0;
    long long moves = 0;
    long long refused = 0;
    long long stock = 0;
    long long undos = 0;
    long long wins = 0;
    long long during_deal = 0;  // clicks that came in during the deal's pause
};

// One run of the program: random clicks, some of them during the deal's pause, next to a model
// of what the player has seen (the pile as a stack, which slots still hold their card, and the
// state before the latest move that can be taken back). Every shuffle deals a fresh seeded deck,
// or with `winnable` a deal that can be cleared, and then the clicks mostly follow its plan.
class SoakSession {
  public:
    SoakSession(std::uint64_t seed, bool winnable, SoakStats& stats);

    bool Winnable() const { return winnable_; }

    // Throws SoakViolation at the first rule broken.
    void Act();

    // The latest action and the state after it.
    std::string Describe() const;

  private:
    int Roll(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    std::int16_t RandomSlot() { return static_cast<std::int16_t>(1 + Roll(kSlotCount)); }
    std::int16_t TopRankSeen() const;
    bool Fits(std::int16_t slot) const;
    bool Uncovered(std::int16_t slot) const;
    int PlannedStep() const;
    std::int16_t PlayableSlot();

    void Deal();
    void Stock(const GameState& before);
    void UndoMove(const GameState& before);
    void ClickSlot(const GameState& before, std::int16_t slot);
    void ClickDuringDeal();
    void ExpectUnchanged(const GameState& before);
    void CheckCalls() const;
    void CheckModel();

    std::mt19937_64 rng_;
    StreamRandom stream_;
    ScriptedRandom scripted_;
    bool winnable_;
    WinnableDeal deal_;  // empty unless the deal is one that can be cleared
    std::size_t plan_step_ = 0;
    SoakStats& stats_;
    RecordingServices services_;
    Game game_{services_, winnable_ ? static_cast<RandomSource&>(scripted_)
                                    : static_cast<RandomSource&>(stream_)};
    const Module1& vars_ = game_.Vars();
    std::string action_;

    bool dealt_ = false;
    bool in_game_ = false;
    std::vector<Card> pile_;
    int next_stock_ = 37;
    std::array<bool, kSlotCount + 1> on_board_{};
    std::optional<GameState> before_move_;
};

}  // namespace tollvane
