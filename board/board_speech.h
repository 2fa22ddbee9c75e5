#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/element_table.h"
#include "engine/game.h"

class QMenu;
class QWidget;

namespace tollvane {

class Announcer;

// What a screen reader's user hears about the board, and every word the board shows: the result
// of each action, said once, the texts each element carries so that the focus tells what the eye
// sees, and the menus' captions and names. It owns the announcer; the window hands it each
// action's outcome.
class Narrator final {
  public:
    // The announcer becomes a child of `window`, beside the board rather than on it.
    Narrator(const Game& game, QWidget* window);

    // Says what an action did; nothing for an action that did nothing.
    void Say(const Outcome& outcome);

    // Names and describes every element as the game now stands: `pile` is the discard pile.
    // A text is set only when it changes, since every setting is announced as a change.
    void Describe(const ElementTable& elements, QWidget* pile) const;

    // Gives `menu` its caption's name, and says the name with the item it opens on once it has
    // opened: Orca says the first item a menu opens on, never the menu.
    void NameMenu(QMenu* menu) const;

  private:
    const Game& game_;
    Announcer* announcer_;
};

// What an action did, in words: Dealt "3 of Hearts on the pile, 16 cards in the stock."; Turned
// "5 of Clubs on the pile, 15 cards left." or "..., the stock is empty."; Played (and Won)
// "7 of Spades onto the pile, 8 of Clubs free." or "..., column 3 empty."; Misfit "7 of Spades
// does not fit on 3 of Hearts."; Undone "7 of Spades back on the board, 6 of Hearts on the
// pile."; nothing for Nothing.
std::string Phrase(const Outcome& outcome);

// The stock's name, counting as its counter does: "Stock, 16 cards", "Stock, 1 card".
std::string StockName(const Game& game);

// The pile's name: "Discard pile: 3 of Hearts", or "Discard pile: empty".
std::string PileName(const Game& game);

// A slot's description: whether its free card fits the pile, "covered" under another card, or
// nothing without a card. During the deal's pause the pile has no card yet: a free card's
// description stays as it was (nullopt) until the deal is done, so that a deal changes it once.
std::optional<std::string> SlotDescription(const Game& game, std::int16_t slot);

// The stock's and the undo button's description: the pile's card, which a sighted player sees
// beside them.
std::string PileDescription(const Game& game);

// An element's name: the card's, "Empty place", the stock's, or the undo button's.
std::string Name(const Game& game, BoardElement element);

// An element's description: the slot's or the pile's, or nullopt while the deal's pause holds
// it (the pause empties the pile before the deal turns its first card).
std::optional<std::string> Description(const Game& game, BoardElement element);

// The board's fixed words.
QString BoardName();           // the board itself, which holds the focus when no element does
QString CounterDescription();  // what the counter's number counts
QString ToolTip(BoardElement element);  // empty for an element without one
// A menu's or a menu item's caption by its object name ("mnu_file", "mnu_deal"), its access key
// after the '&'; empty for another name.
QString MenuCaption(std::string_view name);

}  // namespace tollvane
