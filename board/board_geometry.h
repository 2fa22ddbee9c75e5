#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>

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

}  // namespace tollvane
