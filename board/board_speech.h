#pragma once

#include <cstdint>
#include <string>

#include "engine/game.h"

namespace tollvane {

// What a screen reader says about the board: the result of each action, spoken once, and the
// texts an element carries so that the focus tells what the eye sees. Each reads the game as it
// is after the action; `before` is the board as it was shown before it.

// "3 of Hearts on the pile, 16 cards in the stock."
std::string DealResult(const Game& game);

// The stock's new card and what is left: "5 of Clubs on the pile, 15 cards left." or
// "..., the stock is empty."
std::string StockResult(const Game& game);

// A press on a free card: "7 of Spades onto the pile, 8 of Clubs free." or "..., column 3
// empty."; when it stayed, "7 of Spades does not fit on 3 of Hearts." Nothing for a slot that
// took no press (covered or empty), since nothing happened.
std::string CardResult(const Game& game, const BoardModel& before, std::int16_t slot);

// "7 of Spades back on the board, 6 of Hearts on the pile."
std::string UndoResult(const Game& game, const BoardModel& before);

// The stock's name: "Stock, 16 cards", "Stock, 1 card".
std::string StockName(const Game& game);

// The pile's name: "Discard pile: 3 of Hearts", or "Discard pile: empty".
std::string PileName(const Game& game);

// A slot's description: whether its free card fits the pile, "covered" under another card, or
// nothing without a card.
std::string SlotDescription(const Game& game, std::int16_t slot);

// The stock's and the undo button's description: the pile's card, which a sighted player sees
// beside them.
std::string PileDescription(const Game& game);

}  // namespace tollvane
