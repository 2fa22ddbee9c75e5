#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/element_table.h"
#include "engine/game.h"

class QMenu;
class QWidget;

namespace tollvane {

class Announcer;

// What a screen reader's user hears about the board: the result of each action, said once, the
// texts each element carries so that the focus tells what the eye sees, and the menus' names.
// It owns the announcer; the window tells it what the player did and when the board changed.
class Narrator final {
  public:
    // The announcer becomes a child of `window`, beside the board rather than on it.
    Narrator(const Game& game, QWidget* window);

    // A player's action begins: a press on `element`, or a deal without one. Its result is said
    // at `End`, or before the win window when that comes first. Actions may nest: a press can
    // arrive during the deal's pause.
    void Begin(std::optional<BoardElement> element);
    void End();
    void SayBeforeWinWindow();

    // Names and describes every element as the game now stands: `pile` is the discard pile.
    // A text is set only when it changes, since every setting is announced as a change.
    void Describe(const ElementTable& elements, QWidget* pile) const;

    // Gives `menu` its name, and says the name with the item it opens on once it has opened:
    // Orca says the first item a menu opens on, never the menu.
    void NameMenu(QMenu* menu, const QString& name) const;

  private:
    struct Action {
        std::optional<BoardElement> element;
        bool acts = false;
        BoardModel before;
        bool said = false;
    };
    void Say(Action& action);

    const Game& game_;
    Announcer* announcer_;
    std::vector<Action> underway_;
};

// The phrases; each reads the game as it is after the action, `before` being the board as it was
// shown before it.

// "3 of Hearts on the pile, 16 cards in the stock."
std::string DealResult(const Game& game);

// The result of a press on `element`, nothing when it did not react then (`was`). The stock:
// "5 of Clubs on the pile, 15 cards left." or "..., the stock is empty."; a free card:
// "7 of Spades onto the pile, 8 of Clubs free." or "..., column 3 empty.", and when it stayed,
// "7 of Spades does not fit on 3 of Hearts."; the undo button: "7 of Spades back on the board,
// 6 of Hearts on the pile."
std::string PressResult(const Game& game, BoardElement element, Reaction was,
                        const BoardModel& before);

// The stock's name: "Stock, 16 cards", "Stock, 1 card".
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

// An element's name: the card's, "Empty place", the stock's, or "Undo last move".
std::string Name(const Game& game, BoardElement element);

// An element's description: the slot's or the pile's, or nullopt while the deal's pause holds
// it (the pause empties the pile before the deal turns its first card).
std::optional<std::string> Description(const Game& game, BoardElement element);

}  // namespace tollvane
