#pragma once

#include <cstdint>

#include "engine/cards.h"

namespace tollvane {

// Whether a press on an element would act now, and if not, why not.
enum class Reaction : std::uint8_t {
    Acts,
    Dealing,  // the deal's pause: nothing reacts until the first pile card is dealt
    NoGame,   // before the first deal and after a win
    Empty,    // a place without a card, an empty stock, nothing to undo
    Covered,  // a card under another one
};

// What a player's action did, as the game decided it while doing it: whoever reports or shows
// the action reads this rather than working it out again from the board.
struct Outcome {
    enum class Kind : std::uint8_t {
        Nothing,  // the element did not react: `reason` says why
        Dealt,    // a new deal: `card` turned onto the pile, `stockLeft` in the stock
        Turned,   // a stock card: `card` onto the pile, `stockLeft` left (0: the stock is empty)
        Played,   // `card` from `slot` onto the pile; `freed` the column's new free card, 0 when
                  // the column is empty
        Misfit,   // `card` in `slot` stays: it does not fit on `top`
        Undone,   // `card` back on the board in `slot`; `top` the pile's top again
        Won,      // as Played, the board's last card: its column is empty and the game is over
    };

    Kind kind = Kind::Nothing;
    Reaction reason = Reaction::Acts;
    Card card = 0;
    Card top = 0;
    Card freed = 0;
    std::int16_t slot = 0;
    std::int16_t stockLeft = 0;

    static constexpr Outcome Nothing(Reaction why) { return {Kind::Nothing, why}; }
    static constexpr Outcome Dealt(Card turned, std::int16_t left) {
        return {Kind::Dealt, Reaction::Acts, turned, 0, 0, 0, left};
    }
    static constexpr Outcome Turned(Card turned, std::int16_t left) {
        return {Kind::Turned, Reaction::Acts, turned, 0, 0, 0, left};
    }
    static constexpr Outcome Played(Card played, std::int16_t from, Card freed) {
        return {Kind::Played, Reaction::Acts, played, 0, freed, from, 0};
    }
    static constexpr Outcome Misfit(Card pressed, std::int16_t in, Card top) {
        return {Kind::Misfit, Reaction::Acts, pressed, top, 0, in, 0};
    }
    static constexpr Outcome Undone(Card back, std::int16_t to, Card top) {
        return {Kind::Undone, Reaction::Acts, back, top, 0, to, 0};
    }
    static constexpr Outcome Won(Card played, std::int16_t from) {
        return {Kind::Won, Reaction::Acts, played, 0, 0, from, 0};
    }

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

}  // namespace tollvane
