#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>

#include "engine/board_model.h"

namespace tollvane {

inline constexpr QSize kBoardClient{604, 404};  // requested; the fitted area is a pixel larger
inline constexpr QSize kCardSize{72, 100};
inline constexpr QSize kUnsetCardSize{70, 100};  // before an image is first given a picture

constexpr QPoint SlotPosition(std::int16_t slot) {
    const int column = (slot - 1) / 5;
    const int row = (slot - 1) % 5;
    return {40 + 74 * column, 5 + 40 * row};
}

inline constexpr QPoint kDeckPosition{231, 297};
inline constexpr QPoint kDealtPosition{310, 297};
inline constexpr QRect kCounterRect{188, 339, 28, 20};
inline constexpr QPoint kUndoPosition{400, 339};
inline constexpr QSize kUndoSize{26, 26};

// Where an element a press reaches lies on the board, in the window's logical pixels.
constexpr QRect PlaceOf(BoardElement element) {
    switch (element.kind) {
        case BoardElement::Kind::Stock:
            return {kDeckPosition, kCardSize};
        case BoardElement::Kind::Undo:
            return {kUndoPosition, kUndoSize};
        case BoardElement::Kind::Slot:
            break;
    }
    return {SlotPosition(element.slot), kCardSize};
}

}  // namespace tollvane
