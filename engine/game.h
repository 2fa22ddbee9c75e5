#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/game_state.h"
#include "engine/outcome.h"
#include "engine/shuffle.h"

namespace tollvane {

// The move rule: +1 when a card of rank `rank` plays upward onto `top_rank` (0: empty pile), -1
// when it plays downward, 0 when it does not fit. Ranks do not wrap and nothing goes onto a King.
constexpr std::int16_t MoveStep(std::int16_t rank, std::int16_t top_rank) {
    if (top_rank == kRanksPerSuit) {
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
    // Starts the sound and returns at once; never called with empty data. The bytes are the
    // game's own and never change: keep a reference to them, not a copy.
    virtual void PlaySoundData(std::shared_ptr<const std::string> data) = 0;
    // Returns after `seconds`; window events (and so other game calls) may run meanwhile.
    virtual void Pause(float seconds) = 0;
    // Shows the win window modally and returns once it is closed; `won` is the winning play.
    virtual void ShowWinWindow(const Outcome& won) = 0;
};

// For running the rules without a window: no sound, no pause, no win window.
class SilentServices final : public GameServices {
  public:
    void PlaySoundData(std::shared_ptr<const std::string>) override {}
    void Pause(float) override {}
    void ShowWinWindow(const Outcome&) override {}
};

// The board window's game operations over the game state, which it owns.
class Game {
  public:
    // Starts from `state`: a fresh run's by default, or any state a tool or test sets up.
    Game(GameServices& services, RandomSource& random, GameState state = {});
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Player events, each returning what it did. The element's own events do nothing unless
    // `Reacts` says they would act; a deal does nothing unless `CanDeal`.
    Outcome mnu_deal_Click();
    // The press of `element`: its click event.
    Outcome Press(BoardElement element);
    Outcome img_deck_Click();
    Outcome img_row1_Click(std::int16_t Index);
    // The undo button's click; named after the drop onto itself that once made the click.
    Outcome img_undo_DragDrop();

    // The state the board window's load step leaves: the sound folder and the dealing sound
    // recorded, the counter at 52, a new game prepared (InitNewGame) and GameOver set, so no
    // game is in progress until the first Deal.
    void StartUp(std::string soundPath, std::string dealSound);

    // Which view the help window opens with: 0 the rules, 1 the about text.
    void SetHelpTopic(std::int16_t topic) { vars_.HelpTopic = topic; }

    // Operations, in the board window's terms. Slot numbers must be 1..35, and InitNewGame must
    // have run once before the others.
    void InitNewGame();
    Outcome DealOuterCards();
    Outcome DealCard();
    // The move rule's decision on slot `x`: Played or Misfit.
    Outcome AddToDiscard(std::int16_t x);
    Outcome Undo(std::int16_t x);
    // Ends the game and shows the win window when `played` cleared the board; returns `played`,
    // made Won when it did.
    Outcome GameWin(Outcome played);

    // True while DealOuterCards runs, its pause included.
    bool Dealing() const { return dealing_; }
    // Whether a deal would start now: not while one is under way.
    bool CanDeal() const { return !dealing_; }

    // Whether a press on `element` would act now: never during a deal's pause (where a covered
    // card is told as covered, the rest as dealing); the stock while a
    // game is in progress and cards are left; a slot while it shows a card that is visible and
    // enabled (the rules' uncovered card, whatever the pile shows); the undo button while it is
    // shown and the game is in progress. The events above ask this, as do the window's focus,
    // its accessible states and the elements' descriptions.
    Reaction ReactionTo(BoardElement element) const;
    bool Reacts(BoardElement element) const { return ReactionTo(element) == Reaction::Acts; }
    // Whether the card in `slot` fits on the pile now: what AddToDiscard would decide.
    bool Fits(std::int16_t slot) const {
        return MoveStep(vars_.CardRank[slot], vars_.TopRank) != 0;
    }

    const GameState& State() const { return state_; }
    const BoardModel& Board() const { return state_.board; }
    const Module1& Vars() const { return state_.vars; }

  private:
    void PlayDealSound();

    GameServices& services_;
    RandomSource& random_;
    GameState state_;
    Module1& vars_ = state_.vars;
    BoardModel& board_ = state_.board;
    bool dealing_ = false;
};

// The free card of each column, by column 1..7 ([0] unused): the slot that reacts, or 0.
std::array<std::int16_t, kColumnCount + 1> FreeCards(const Game& game);

}  // namespace tollvane
