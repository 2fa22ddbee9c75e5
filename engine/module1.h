#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/cards.h"

namespace tollvane {

inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

// The shared variables that live once for the whole run.
struct Module1 {
    std::vector<Card> Deck;  // by deck position; [0] unused; empty before the first shuffle
    std::array<std::int16_t, kCardCount + 1> CardRank{};  // by deck position 0..52; [0] unused
    std::int16_t DeckPosition = 0;
    std::int16_t DeckSize = 0;
    std::int16_t DealtRank = 0;
    std::int16_t TopRank = 0;
    std::int16_t UndoSlot = 0;
    std::int16_t UndoTopRank = 0;
    std::int16_t GameOver = kFalse;  // kTrue while no game is in progress
    // The whole WAV image, one char per byte, loaded once and never changed: every sound hands
    // the player these bytes, not a copy. Null or empty: silent. Compared by identity.
    std::shared_ptr<const std::string> DealSound;
    std::int16_t HelpTopic = 0;  // 0 rules, 1 about
    std::string SoundPath;       // sound folder, ending in a separator

    friend bool operator==(const Module1&, const Module1&) = default;
};

}  // namespace tollvane
