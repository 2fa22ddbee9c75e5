/*
 * Computes where keyboard focus goes over two rows: the free cards and the stock row (stock, then
 * undo). Cards and StockRow rebuild each row from the game on every call, keeping only elements
 * that react or hold a free card. FocusOrder joins the rows for Tab; Neighbour moves along a row
 * or across to the other by comparing horizontal centres from PlaceOf. Replacement picks a new
 * target when the focused element stops reacting. No state is kept between calls.
 */
#include "board/board_focus.h"

#include <algorithm>
#include <cstdlib>

#include "board/board_geometry.h"

namespace tollvane {

namespace {

// Keeps each nonzero entry of FreeCards in array order; a zero entry means no free card, as in
// Replacement.
std::vector<BoardElement> Cards(const Game& game) {
    std::vector<BoardElement> cards;
    for (std::int16_t slot : FreeCards(game)) {
        if (slot != 0) {
            cards.push_back(BoardElement::Slot(slot));
        }
    }
    return cards;
}

// Stock before undo, each only while it reacts, so the row may be empty.
std::vector<BoardElement> StockRow(const Game& game) {
    std::vector<BoardElement> row;
    for (BoardElement element : {BoardElement::Stock(), BoardElement::Undo()}) {
        if (game.Reacts(element)) {
            row.push_back(element);
        }
    }
    return row;
}

// The middle of an element across the board.
int CentreX(BoardElement element) {
    // For the stock: 231 + 72 / 2 = 267; for undo: 400 + 26 / 2 = 413.
    const QRect place = PlaceOf(element);
    return place.x() + place.width() / 2;
}

// Strict < keeps the earlier candidate on a tie, and empty candidates give nullopt. From undo at
// 413, a card centred at 372 (distance 41) loses to one centred at 446 (distance 33).
std::optional<BoardElement> NearestTo(int x, const std::vector<BoardElement>& candidates) {
    std::optional<BoardElement> best;
    for (BoardElement candidate : candidates) {
        if (!best || std::abs(CentreX(candidate) - x) < std::abs(CentreX(*best) - x)) {
            best = candidate;
        }
    }
    return best;
}

std::optional<BoardElement> First(const std::vector<BoardElement>& elements) {
    return elements.empty() ? std::nullopt : std::optional(elements.front());
}

}  // namespace

std::vector<BoardElement> FocusOrder(const Game& game) {
    std::vector<BoardElement> order = Cards(game);
    for (BoardElement element : StockRow(game)) {
        order.push_back(element);
    }
    return order;
}

std::optional<BoardElement> NextInOrder(const Game& game, std::optional<BoardElement> from,
                                        bool forward) {
    const std::vector<BoardElement> order = FocusOrder(game);
    if (order.empty()) {
        return std::nullopt;
    }
    // An element no longer in the order is treated like nothing focused.
    const auto at = from ? std::find(order.begin(), order.end(), *from) : order.end();
    if (at == order.end()) {
        return forward ? order.front() : order.back();
    }
    const auto i = static_cast<std::size_t>(at - order.begin());
    // Adding size before subtracting avoids unsigned underflow: with 3 elements, backward from 0
    // gives (0 + 3 - 1) % 3 = 2.
    return order[forward ? (i + 1) % order.size() : (i + order.size() - 1) % order.size()];
}

std::optional<BoardElement> Neighbour(const Game& game, std::optional<BoardElement> from,
                                      Arrow arrow) {
    if (!from) {
        return First(FocusOrder(game));
    }
    const std::vector<BoardElement> cards = Cards(game);
    const std::vector<BoardElement> lower = StockRow(game);
    // If from is missing from its row, at is end and Left or Right lead nowhere.
    const bool onCards = from->IsSlot();
    const std::vector<BoardElement>& row = onCards ? cards : lower;
    const auto at = std::find(row.begin(), row.end(), *from);
    switch (arrow) {
        case Arrow::Left:
            return at != row.begin() && at != row.end() ? std::optional(*(at - 1)) : std::nullopt;
        case Arrow::Right:
            return at != row.end() && at + 1 != row.end() ? std::optional(*(at + 1)) : std::nullopt;
        case Arrow::Up:
            return onCards ? std::nullopt : NearestTo(CentreX(*from), cards);
        case Arrow::Down:
            return onCards ? NearestTo(CentreX(*from), lower) : std::nullopt;
    }
    // Reached only for a value outside the four arrows.
    return std::nullopt;
}

std::optional<BoardElement> Replacement(const Game& game, BoardElement lost,
                                        const BoardModel& before) {
    std::vector<BoardElement> lower = StockRow(game);
    if (lost.IsSlot()) {
        const std::array<std::int16_t, kColumnCount + 1> free = FreeCards(game);
        const int column = ColumnOf(lost.slot);
        // Distance 0 checks lost's own column first, then each distance tries the right column
        // before the left. For column 3 the order is 3, 4, 2, 5, 1.
        for (int distance = 0; distance < kColumnCount; ++distance) {
            for (int c : {column + distance, column - distance}) {
                if (c >= 1 && c <= kColumnCount && free[c] != 0) {
                    return BoardElement::Slot(free[c]);
                }
            }
        }
        // No free card anywhere: the first of the stock row, or nothing.
        return First(lower);
    }
    const BoardModel& now = game.Board();
    // A slot visible now but not before, and reacting, is a card put back; the lowest slot number
    // wins.
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        if (!before.img_row1[s].visible && now.img_row1[s].visible &&
            game.Reacts(BoardElement::Slot(s))) {
            return BoardElement::Slot(s);
        }
    }
    if (std::optional<BoardElement> card = NearestTo(CentreX(lost), Cards(game))) {
        return card;
    }
    // lost is removed so it is never returned, even while the game still reports it as reacting.
    lower.erase(std::remove(lower.begin(), lower.end(), lost), lower.end());
    return First(lower);
}

}  // namespace tollvane
