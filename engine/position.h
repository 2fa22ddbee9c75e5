#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/game_state.h"

namespace tollvane {

// A card's short code: "AS", "10D", "KH" (rank A 2..10 J Q K, suit S D C H); empty for a
// number outside 1..52.
std::string CardCode(Card card);
// The card of a code, or 0.
Card ParseCardCode(std::string_view code);

// A dealt game's position as one line, the form of fixtures and failure messages:
//   6S 5S 4S 3S (2S) / QS JS 10S 9S 8S / ... (7 columns) | pile 2S undo AS | turned AS | stock AD
//   AC ...
// Each column top to bottom, a card already played in parentheses; the pile's top card, and
// after "undo" the card under it while the last play can be taken back; the stock cards turned so
// far, the deal's first; the cards still in the stock, the next first. A position with every card
// played is won.
std::string PositionText(const GameState& state);

// Reads PositionText's form back, with one shorthand: a stock that ends in "..." goes on with
// every card not named before, in ascending order. Nothing when the text does not describe a
// position that play can reach: each card once, columns emptied from the bottom, a pile whose top
// was played or turned last, an undo only over a card played from the board. The dealing sound,
// sound folder and help topic are left empty.
std::optional<GameState> ParsePosition(std::string_view text);

}  // namespace tollvane
