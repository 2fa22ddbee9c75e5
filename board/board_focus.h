#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/game.h"

namespace tollvane {

// Keyboard navigation over the board: which elements take the focus, in what order, where a key
// leads and where the focus goes when its element stops reacting. Only elements the game says
// react (`Game::Reacts`) ever take the focus.

// The elements that take the focus, in Tab order: the free cards left to right, then the stock
// and the undo button.
std::vector<BoardElement> FocusOrder(const Game& game);

// Where Tab (`forward`) or Shift+Tab leads from `from`, wrapping round; from nothing focused, to
// the first or the last. Nothing when no element takes the focus.
std::optional<BoardElement> NextInOrder(const Game& game, std::optional<BoardElement> from,
                                        bool forward);

enum class Arrow : std::uint8_t { Left, Right, Up, Down };

// Where an arrow leads: along the row of free cards or the stock row without wrapping, or to the
// other row's element whose middle lies nearest (the left one on a tie). From nothing focused,
// any arrow leads to the first element of the Tab order.
std::optional<BoardElement> Neighbour(const Game& game, std::optional<BoardElement> from,
                                      Arrow arrow);

// Where the focus goes when `lost` no longer reacts, `before` being the board as last shown:
// from a card, the card its move uncovered or put back, else the nearest column's free card,
// rightwards first, else the stock row; from the stock row, a card that has just come back (an
// undo), else the card nearest it, else the rest of the stock row.
std::optional<BoardElement> Replacement(const Game& game, BoardElement lost,
                                        const BoardModel& before);

}  // namespace tollvane
