#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/game.h"
#include "tests/common/deals.h"
#include "tests/common/game_invariants.h"
#include "tests/common/recording_services.h"

namespace tollvane {

void PrintTo(const BoardModel& board, std::ostream* os);
void PrintTo(const Module1& vars, std::ostream* os);

// The board window after its start-up, with `dealSound` as the dealing sound; every shuffle deals
// `deck` until told otherwise.
struct Table {
    explicit Table(const std::vector<Card>& deck, std::string dealSound = "deal");

    void DealNext(const std::vector<Card>& deck) { random.SetDraws(DrawsFor(deck)); }

    RecordingServices services;
    ScriptedRandom random;
    Game game{services, random};
    const Module1& vars = game.Vars();
};

// A shuffled-looking deck with the King of Hearts at position 36.
std::vector<Card> MixedDeck();

// The given cards at the given deck positions, every other card in ascending order.
std::vector<Card> DeckWith(std::initializer_list<std::pair<int, Card>> placed);

// A deal whose 35 board cards all play, column by column from the bottom, onto the first stock
// card without turning another. No King is on the board.
// Its plan: slots 5, 4, .., 1, 10, .., 31.
WinnableDeal MakeWinningDeal();

}  // namespace tollvane
