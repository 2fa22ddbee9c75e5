#include "board/board_speech.h"

#include "board/board_focus.h"

namespace tollvane {

namespace {

// The count as the counter shows it.
std::string Cards(const std::string& count) {
    return count + (count == "1" ? " card" : " cards");
}

std::string Top(const Game& game) {
    return CardName(game.Board().img_dealt.picture);
}

std::string OnThePile(const Game& game) {
    return Top(game) + " on the pile";
}

const std::string& LeftInStock(const Game& game) {
    return game.Board().lbl_counter;
}

bool Fits(const Game& game, std::int16_t slot) {
    return MoveStep(RankOf(game.Board().img_row1[slot].picture), game.Vars().TopRank) != 0;
}

}  // namespace

std::string DealResult(const Game& game) {
    return OnThePile(game) + ", " + Cards(LeftInStock(game)) + " in the stock.";
}

std::string StockResult(const Game& game) {
    const std::string& left = LeftInStock(game);
    return OnThePile(game) + ", " + (left == "0" ? "the stock is empty." : Cards(left) + " left.");
}

std::string CardResult(const Game& game, const BoardModel& before, std::int16_t slot) {
    const ImageModel& was = before.img_row1[slot];
    if (!was.visible || !was.enabled || was.picture <= 0) {
        return {};
    }
    const std::string card = CardName(was.picture);
    if (game.Board().img_row1[slot].visible) {
        return card + " does not fit on " + Top(game) + ".";
    }
    const std::int16_t column = ColumnOf(slot);
    const std::int16_t free = FreeCards(game)[column];
    return card + " onto the pile, " +
           (free != 0 ? CardName(game.Board().img_row1[free].picture) + " free."
                      : "column " + std::to_string(column) + " empty.");
}

std::string UndoResult(const Game& game, const BoardModel& before) {
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        if (!before.img_row1[s].visible && game.Board().img_row1[s].visible) {
            return CardName(game.Board().img_row1[s].picture) + " back on the board, " +
                   OnThePile(game) + ".";
        }
    }
    return {};
}

std::string StockName(const Game& game) {
    return "Stock, " + Cards(LeftInStock(game));
}

std::string PileName(const Game& game) {
    const std::string top = Top(game);
    return "Discard pile: " + (top.empty() ? std::string("empty") : top);
}

std::string SlotDescription(const Game& game, std::int16_t slot) {
    const ImageModel& model = game.Board().img_row1[slot];
    if (!model.visible || model.picture <= 0) {
        return {};
    }
    if (!game.Reacts(BoardElement::Slot(slot))) {
        return "covered";
    }
    return (Fits(game, slot) ? "fits on " : "does not fit on ") + Top(game);
}

std::string PileDescription(const Game& game) {
    const std::string top = Top(game);
    return top.empty() ? std::string() : OnThePile(game);
}

}  // namespace tollvane
