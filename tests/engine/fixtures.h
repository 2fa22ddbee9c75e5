#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/game.h"
#include "tests/common/deals.h"
#include "tests/common/game_invariants.h"

namespace tollvane {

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
// Its plan: slots 5, 4, .., 1, 10, .., 31.
WinnableDeal MakeWinningDeal();

}  // namespace tollvane
