#pragma once

// The state printer and checks on the game state that need no test framework: the engine tests,
// the soak and the board drivers share them.

#include <ostream>
#include <string>

#include "engine/game_state.h"
#include "engine/outcome.h"

namespace tollvane {

// One line per part: variables, the ranks by deck position, the seven columns top to bottom
// ("(n)" hidden, "n*" enabled, "-" no picture), then stock, pile, undo store, undo button and
// counter, and once dealt the position's one-line text. The form of failure messages.
std::string StateText(const GameState& state);

// How GoogleTest prints a state and an outcome.
void PrintTo(const GameState& state, std::ostream* os);
void PrintTo(const Outcome& outcome, std::ostream* os);

// What must hold in any state the player can see, whatever happened before: a permutation in
// the deck, columns emptied from the bottom, only uncovered cards clickable, a counter that
// matches the stock, and a pile whose top is a card that has left the board or the stock.
// Empty when the state is sound, else what is wrong.
std::string CheckGameState(const GameState& state);

}  // namespace tollvane
