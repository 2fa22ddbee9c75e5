#pragma once

#include "engine/board_model.h"
#include "engine/module1.h"

namespace tollvane {

// Everything the rules read and write: the shared variables and the board's elements. The game
// owns it and changes it; windows draw from it.
struct GameState {
    Module1 vars;
    BoardModel board;

    friend bool operator==(const GameState&, const GameState&) = default;
};

}  // namespace tollvane
