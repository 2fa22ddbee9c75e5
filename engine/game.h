#pragma once

#include <cstdint>
#include <string>

#include "engine/board_model.h"
#include "engine/module1.h"
#include "engine/shuffle.h"

namespace tollvane {

// The move rule: +1 when a card of rank `rank` plays upward onto `top_rank` (0: empty pile), -1
// when it plays downward, 0 when it does not fit. Ranks do not wrap and nothing goes onto a King.
constexpr std::int16_t MoveStep(std::int16_t rank, std::int16_t top_rank) {
    if (top_rank == 13) {
        return 0;
    }
    if (rank == top_rank + 1) {
        return 1;
    }
    if (rank == top_rank - 1) {
        return -1;
    }
    return 0;
}

// What the game needs from outside. The board window implements it; tests record it.
class GameServices {
  public:
    virtual ~GameServices() = default;
    // Starts the sound and returns at once; never called with empty data.
    virtual void PlaySoundData(const std::string& data) = 0;
    // Returns after `seconds`; window events (and so other game calls) may run meanwhile.
    virtual void Pause(float seconds) = 0;
    // Shows the win window modally and returns once it is closed.
    virtual void ShowWinWindow() = 0;
};

// The board window's game operations over the shared variables and the board model.
class Game {
  public:
    Game(Module1& vars, GameServices& services, RandomSource& random);

    // Player events. Each does nothing while a deal is under way, and a click on a hidden or
    // disabled element does nothing, as the window would not deliver it.
    void mnu_deal_Click();
    void img_deck_Click();
    void img_row1_Click(std::int16_t Index);
    void img_undo_DragDrop();

    // Operations, in the board window's terms. Slot numbers must be 1..35, and InitNewGame must
    // have run once before the others.
    void InitNewGame();
    void DealOuterCards();
    void DealCard();
    void AddToDiscard(std::int16_t x);
    void Undo(std::int16_t x);
    void GameWin();

    // True while DealOuterCards runs, its pause included.
    bool Dealing() const { return dealing_; }

    const BoardModel& Board() const { return board_; }
    BoardModel& Board() { return board_; }
    const Module1& Vars() const { return vars_; }
    Module1& Vars() { return vars_; }

  private:
    void PlayDealSound();

    Module1& vars_;
    GameServices& services_;
    RandomSource& random_;
    BoardModel board_;
    bool dealing_ = false;
};

}  // namespace tollvane
