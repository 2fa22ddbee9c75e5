#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/game.h"

namespace tollvane {

enum Suit { kSpades, kDiamonds, kClubs, kHearts };

constexpr Card CardOf(int rank, Suit suit) {
    return static_cast<Card>(suit * 13 + rank);
}

// Everything a game operation may change.
struct State {
    Module1 vars;
    BoardModel board;

    friend bool operator==(const State&, const State&) = default;
};

State Snapshot(const Game& game);

// One line per part: variables, the seven columns top to bottom ("(n)" hidden, "n*" enabled),
// then stock, pile, undo store, undo button and counter.
std::string StateText(const Module1& vars, const BoardModel& board);

void PrintTo(const State& state, std::ostream* os);
void PrintTo(const BoardModel& board, std::ostream* os);
void PrintTo(const Module1& vars, std::ostream* os);

struct ServiceCall {
    enum class Kind { kSound, kPause, kWin };
    Kind kind;
    std::string sound;
    float seconds = 0;
    State state;  // as it was when the call was made (when recorded)
    bool dealing = false;
};

class RecordingServices final : public GameServices {
  public:
    void PlaySoundData(const std::string& data) override;
    void Pause(float seconds) override;
    void ShowWinWindow() override;

    std::vector<ServiceCall::Kind> Kinds() const;

    const Game* game = nullptr;
    bool record_state = true;        // copy the game's state into each call
    std::function<void()> on_pause;  // stands for the window events handled during the pause
    std::vector<ServiceCall> calls;

  private:
    void Record(ServiceCall::Kind kind, std::string sound, float seconds);
};

// Endless reproducible draws; Reseed() does not restart them, so each deal differs.
class StreamRandom final : public RandomSource {
  public:
    explicit StreamRandom(std::uint64_t seed) : engine_(seed) {}
    void Reseed() override {}
    float Draw() override { return static_cast<float>(engine_() >> 40) * 0x1.0p-24f; }

  private:
    std::mt19937_64 engine_;
};

// The board window after its start-up: counter "52", dealing sound loaded, InitNewGame run and
// GameOver set; every shuffle deals `deck` until told otherwise.
struct Table {
    explicit Table(const std::vector<Card>& deck);

    void DealNext(const std::vector<Card>& deck) { random.SetDraws(DrawsFor(deck)); }

    Module1 vars;
    RecordingServices services;
    ScriptedRandom random;
    Game game{vars, services, random};
};

// A shuffled-looking deck with the King of Hearts at position 36.
std::vector<Card> MixedDeck();

// The given cards at the given deck positions, every other card in ascending order.
std::vector<Card> DeckWith(std::initializer_list<std::pair<int, Card>> placed);

// A deal whose 35 board cards all play, column by column from the bottom, onto the first stock
// card without turning another. No King is on the board.
struct WinningDeal {
    std::vector<Card> deck;
    std::vector<std::int16_t> play_order;  // slots 5, 4, .., 1, 10, .., 31
};
WinningDeal MakeWinningDeal();

}  // namespace tollvane
