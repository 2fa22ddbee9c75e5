#pragma once

// Checks on the game state that need no test framework: the soak and the board drivers share them.
// Each returns an empty string when the state is sound, else what is wrong.

#include <string>

#include "engine/board_model.h"
#include "engine/game.h"
#include "engine/module1.h"

namespace tollvane {

// Everything a game operation may change.
struct State {
    Module1 vars;
    BoardModel board;

    friend bool operator==(const State&, const State&) = default;
};

inline State Snapshot(const Game& game) {
    return {game.Vars(), game.Board()};
}

// A compact picture of the state for failure messages: variables, then each column top to
// bottom ("(n)" hidden, "n*" enabled), then stock, pile and undo.
std::string DescribeState(const Module1& vars, const BoardModel& board);

// What must hold in any state the player can see, whatever happened before: a permutation in
// the deck, columns emptied from the bottom, only uncovered cards clickable, a counter that
// matches the stock, and a pile whose top is a card that has left the board or the stock.
std::string CheckGameState(const Module1& vars, const BoardModel& board);

}  // namespace tollvane
