#pragma once

#include <array>
#include <cstdint>

#include "engine/cards.h"

namespace tollvane {

inline constexpr std::int16_t kSlotCount = 35;
inline constexpr std::int16_t kColumnCount = 7;
inline constexpr std::int16_t kRowCount = 5;

constexpr std::int16_t ColumnOf(std::int16_t slot) {
    return static_cast<std::int16_t>((slot - 1) / kRowCount + 1);
}
constexpr std::int16_t RowOf(std::int16_t slot) {
    return static_cast<std::int16_t>((slot - 1) % kRowCount + 1);
}
constexpr bool IsTopSlot(std::int16_t slot) {
    return RowOf(slot) == 1;
}
// The slots of a column (1..7), top and bottom: the bottom card is the one uncovered after a deal.
constexpr std::int16_t TopSlot(std::int16_t column) {
    return static_cast<std::int16_t>(kRowCount * (column - 1) + 1);
}
constexpr std::int16_t BottomSlot(std::int16_t column) {
    return static_cast<std::int16_t>(kRowCount * column);
}

// One image element of the board: what the window draws and whether it takes clicks.
struct ImageModel {
    std::int16_t picture = kNoPicture;  // kNoPicture, kCardBack or a card number
    bool visible = true;
    bool enabled = true;

    friend bool operator==(const ImageModel&, const ImageModel&) = default;
};

// An element of the board that a press can reach: a slot (1..35), the stock or the undo button.
struct BoardElement {
    enum class Kind : std::uint8_t { Slot, Stock, Undo };
    Kind kind = Kind::Slot;
    std::int16_t slot = 0;  // 1..35 for a slot, else 0

    static constexpr BoardElement Slot(std::int16_t s) { return {Kind::Slot, s}; }
    static constexpr BoardElement Stock() { return {Kind::Stock, 0}; }
    static constexpr BoardElement Undo() { return {Kind::Undo, 0}; }
    bool IsSlot() const { return kind == Kind::Slot; }

    friend bool operator==(const BoardElement&, const BoardElement&) = default;
};

struct BoardModel {
    std::array<ImageModel, kSlotCount + 1> img_row1{};  // [1..35]; [0] unused
    ImageModel img_deck;
    ImageModel img_dealt;
    ImageModel img_undobuffer{kNoPicture, false, true};
    ImageModel img_undo{kNoPicture, false, true};  // its picture is the arrow; only visible matters
    std::int16_t lbl_counter = kCardCount;         // the number the stock counter shows

    const ImageModel& Of(BoardElement element) const {
        switch (element.kind) {
            case BoardElement::Kind::Stock:
                return img_deck;
            case BoardElement::Kind::Undo:
                return img_undo;
            case BoardElement::Kind::Slot:
                break;
        }
        return img_row1[element.slot];
    }

    friend bool operator==(const BoardModel&, const BoardModel&) = default;
};

}  // namespace tollvane
