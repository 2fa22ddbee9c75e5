/*
 * Drives one seeded soak run. The constructor picks the deal source and starts the game. Each Act
 * then rolls an action and sends it through the game's click handlers. It checks the outcome and
 * the service calls against a small model kept beside the engine: pile_, on_board_, next_stock_,
 * before_move_ and plan_step_. Each action helper compares what the engine did with what the model
 * predicts, then updates the model to match. Any broken rule throws SoakViolation, and CheckCalls,
 * CheckModel and CheckGameState run after every action.
 */
#include "soak_session.h"

#include <algorithm>
#include <cstdlib>

namespace tollvane {
namespace {

using Call = ServiceCall::Kind;
using Calls = std::vector<Call>;

// The message is a std::string built at every call, even when the condition holds, which is why
// CheckModel's per-slot loops throw directly instead.
void Require(bool condition, const std::string& what) {
    if (!condition) {
        throw SoakViolation(what);
    }
}

}  // namespace

// game_ is initialised from winnable_, which is declared before it, so the game already holds
// scripted_ or stream_ when this body runs. rng_ serves both the action rolls and the choice of
// deal shape.
SoakSession::SoakSession(std::uint64_t seed, bool winnable, SoakStats& stats)
    : rng_(seed), stream_(seed), winnable_(winnable), stats_(stats) {
    if (winnable_) {
        // Both shapes: whole columns with the stock in the plan, and columns taken in turns.
        deal_ = Roll(2) == 0 ? ChainDeal(&rng_) : WalkDeal(rng_);
        // The draws derived from deal_.deck are loaded before StartUp, so the game's shuffles
        // follow the planned deck.
        scripted_.SetDraws(DrawsFor(deal_.deck));
    }
    services_.game = &game_;
    // The soak compares states itself and reads only kinds, sounds, seconds and won, so copying
    // the state into every call is skipped.
    services_.record_state = false;
    // The deal's pause is where ClickDuringDeal fires clicks, as if window events arrived in the
    // middle of the deal.
    services_.on_pause = [this] { ClickDuringDeal(); };
    game_.StartUp("", "deal");
}

void SoakSession::Act() {
    const GameState before = game_.State();
    // Cleared so that the checks see only this action's calls, including the ones recorded from
    // inside the deal's pause.
    services_.calls.clear();
    // Odds out of 100 while waiting: deal 50 before the first deal and 30 after, then stock up to
    // 65, undo up to 80, else a random slot. In a game: deal 2, undo 8, random slot 10. After that
    // comes the plan's next step nine times in ten when it applies, else a fitting card, else the
    // stock.
    const int roll = Roll(100);
    action_ = "?";
    if (!in_game_) {
        // Waiting: deal, or click where nothing may happen.
        if (roll < (dealt_ ? 30 : 50)) {
            Deal();
        } else if (roll < 65) {
            Stock(before);
        } else if (roll < 80) {
            UndoMove(before);
        } else {
            ClickSlot(before, RandomSlot());
        }
    } else if (roll < 2) {
        Deal();
    } else if (roll < 10) {
        UndoMove(before);
    } else if (roll < 20) {
        ClickSlot(before, RandomSlot());
    } else if (const int step = PlannedStep(); step >= 0 && Roll(10) < 9) {
        if (step == 0) {
            Stock(before);
        } else {
            ClickSlot(before, static_cast<std::int16_t>(step));
        }
    } else if (const std::int16_t slot = PlayableSlot(); slot != 0) {
        ClickSlot(before, slot);
    } else {
        // With nothing playable the stock is clicked, which is refused once it is empty.
        Stock(before);
    }
    ++stats_.actions;
    CheckCalls();
    CheckModel();
    const std::string broken = CheckGameState(game_.State());
    Require(broken.empty(), broken);
}

void SoakSession::CheckCalls() const {
    for (const ServiceCall& call : services_.calls) {
        // Sounds are compared by pointer, so the game must hand over the very shared buffer in
        // vars_.DealSound, not a copy with equal bytes.
        Require(call.kind != Call::kSound || (call.sound != nullptr && !call.sound->empty()),
                "sound played from empty data");
        Require(call.kind != Call::kSound || call.sound == vars_.DealSound,
                "a sound played other bytes than the game's own");
        Require(call.kind != Call::kPause || call.seconds > 0, "a pause of no time");
    }
}

std::string SoakSession::Describe() const {
    return action_ + "\n" + StateText(game_.State());
}

std::int16_t SoakSession::TopRankSeen() const {
    return pile_.empty() ? 0 : RankOf(pile_.back());
}

bool SoakSession::Fits(std::int16_t slot) const {
    const int rank = RankOf(vars_.Deck[slot]);
    const int top = TopRankSeen();
    // Ranks do not wrap and nothing fits on the top rank. With a Queen on the pile, Jacks and
    // Kings fit. With an Ace, only 2s fit.
    return top != kRanksPerSuit && std::abs(rank - top) == 1;
}

// Only the lowest card still on the board in its column takes clicks.
bool SoakSession::Uncovered(std::int16_t slot) const {
    // slot + 1 is the next card down its column unless the slot is on the last row.
    return on_board_[slot] && (RowOf(slot) == kRowCount || !on_board_[slot + 1]);
}

// The next step of the plan when the deal is the planned one and it still applies: a slot, 0 for
// the stock, or -1.
int SoakSession::PlannedStep() const {
    if (!winnable_ || plan_step_ >= deal_.plan.size()) {
        return -1;
    }
    const std::int16_t step = deal_.plan[plan_step_];
    if (step == 0) {
        // A stock step applies while cards remain. A slot step applies only if that card is
        // uncovered and fits now, so after off-plan play the plan waits until the step fits again
        // or the play is undone.
        return next_stock_ <= kCardCount ? 0 : -1;
    }
    return Uncovered(step) && Fits(step) ? step : -1;
}

// A random uncovered card that fits, or 0.
std::int16_t SoakSession::PlayableSlot() {
    std::vector<std::int16_t> playable;
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        if (Uncovered(s) && Fits(s)) {
            playable.push_back(s);
        }
    }
    return playable.empty() ? std::int16_t{0} : playable[Roll(static_cast<int>(playable.size()))];
}

// A refused action must leave the whole GameState equal and make no service call at all.
void SoakSession::ExpectUnchanged(const GameState& before) {
    Require(game_.State() == before, "a refused action changed the state");
    Require(services_.calls.empty(), "a refused action made noise");
}

void SoakSession::Deal() {
    action_ = "deal";
    const Outcome outcome = game_.mnu_deal_Click();
    ++stats_.deals;
    // With 35 slots the pile starts on Deck[36], and the stock holds 52 - 35 - 1 = 16 cards from
    // position 37.
    Require(outcome == Outcome::Dealt(vars_.Deck[kSlotCount + 1], kCardCount - kSlotCount - 1),
            "a deal tells of the card it turned and the stock it left");
    Require(services_.Kinds() == Calls{Call::kPause, Call::kSound, Call::kSound},
            "a deal pauses, then sounds twice");
    Require(services_.calls[0].seconds == 0.15f, "the deal's pause lasts 0.15 s");
    Require(!game_.Dealing(), "deal still under way");
    dealt_ = in_game_ = true;
    pile_ = {vars_.Deck[kSlotCount + 1]};
    // The model restarts: every slot holds its card, no move can be undone, and the plan begins
    // again.
    next_stock_ = kSlotCount + 2;
    on_board_.fill(true);
    before_move_.reset();
    plan_step_ = 0;
}

void SoakSession::Stock(const GameState& before) {
    action_ = "stock";
    const Outcome outcome = game_.img_deck_Click();
    // Refused before any game or once next_stock_ has passed kCardCount.
    if (!in_game_ || next_stock_ > kCardCount) {
        ExpectUnchanged(before);
        Require(outcome == Outcome::Nothing(in_game_ ? Reaction::Empty : Reaction::NoGame),
                "a refused stock card tells why");
        return;
    }
    ++stats_.stock;
    Require(services_.Kinds() == Calls{Call::kSound}, "a stock card sounds once");
    pile_.push_back(vars_.Deck[next_stock_++]);
    // Example: the first stock card is Deck[37], next_stock_ becomes 38, and 52 + 1 - 38 = 15
    // cards are left.
    Require(outcome == Outcome::Turned(pile_.back(),
                                       static_cast<std::int16_t>(kCardCount + 1 - next_stock_)),
            "a stock card tells of itself and the stock left");
    // Turning a stock card ends the chance to undo the previous move.
    before_move_.reset();
    if (PlannedStep() == 0) {
        ++plan_step_;
    }
}

void SoakSession::UndoMove(const GameState& before) {
    action_ = "undo";
    const Outcome outcome = game_.img_undo_DragDrop();
    if (!in_game_ || !before_move_) {
        ExpectUnchanged(before);
        Require(outcome == Outcome::Nothing(in_game_ ? Reaction::Empty : Reaction::NoGame),
                "a refused undo tells why");
        return;
    }
    ++stats_.undos;
    Require(services_.Kinds() == Calls{Call::kSound}, "an undo sounds once");
    // Exactly the state before the move, but for the record of it and the hidden button.
    GameState expected = *before_move_;
    expected.vars.UndoSlot = before.vars.UndoSlot;
    expected.vars.UndoTopRank = before.vars.UndoTopRank;
    expected.board.img_undobuffer = before.board.img_undobuffer;
    expected.board.img_undo.visible = false;
    Require(game_.State() == expected, "undo did not restore the state before the move");
    // The undone card goes back to its slot and leaves the pile, and the outcome must name the
    // pile's new top.
    on_board_[before.vars.UndoSlot] = true;
    const Card back = pile_.back();
    pile_.pop_back();
    Require(outcome == Outcome::Undone(back, before.vars.UndoSlot, pile_.back()),
            "an undo tells of the card back and the pile's top");
    before_move_.reset();
    // The plan steps back only when its last step was the slot just restored, so undoing an
    // off-plan move leaves plan_step_ alone.
    if (winnable_ && plan_step_ > 0 && deal_.plan[plan_step_ - 1] == before.vars.UndoSlot) {
        --plan_step_;
    }
}

void SoakSession::ClickSlot(const GameState& before, std::int16_t slot) {
    action_ = "slot " + std::to_string(slot);
    const Outcome outcome = game_.img_row1_Click(slot);
    // Blank slots before the first deal take clicks, but no rank fits 0.
    if (!in_game_ || !Uncovered(slot) || !Fits(slot)) {
        ++stats_.refused;
        ExpectUnchanged(before);
        // Empty before a game or for a slot already cleared, Covered for a card under another,
        // else Misfit naming the card, its slot and the pile's top.
        const Outcome expected = !in_game_ || !on_board_[slot] ? Outcome::Nothing(Reaction::Empty)
                                 : !Uncovered(slot)
                                     ? Outcome::Nothing(Reaction::Covered)
                                     : Outcome::Misfit(vars_.Deck[slot], slot, pile_.back());
        Require(outcome == expected, "a refused card tells why");
        return;
    }
    ++stats_.moves;
    on_board_[slot] = false;
    // Index 0 of on_board_ is unused, so the scan starts at begin() + 1. The slot is cleared first
    // so the scan sees the board as this move left it.
    const bool win = std::find(on_board_.begin() + 1, on_board_.end(), true) == on_board_.end();
    Require(services_.Kinds() == (win ? Calls{Call::kSound, Call::kWin} : Calls{Call::kSound}),
            win ? "a winning move sounds, then opens the win window" : "a move sounds once");
    // The undo record holds this slot and the pile's rank before the move, and the undo store
    // shows the pile card now covered.
    Require(vars_.UndoSlot == slot && vars_.UndoTopRank == TopRankSeen(), "undo record");
    Require(game_.Board().img_undobuffer.picture == pile_.back(), "undo store");
    pile_.push_back(vars_.Deck[slot]);
    // The freed card is the one above in its column, or 0 when the played slot was its column's
    // top.
    const Card freed = IsTopSlot(slot) ? Card{0} : vars_.Deck[slot - 1];
    Require(outcome == (win ? Outcome::Won(pile_.back(), slot)
                            : Outcome::Played(pile_.back(), slot, freed)),
            "a move tells of the card played and the one it freed");
    Require(!win || services_.calls.back().won == outcome, "the win window is told of the win");
    // UndoMove compares against this whole pre-click state.
    before_move_ = before;
    if (winnable_ && plan_step_ < deal_.plan.size() && deal_.plan[plan_step_] == slot) {
        ++plan_step_;
    }
    if (win) {
        // Nothing follows the win window, so the model check after this action sees the state it
        // opened on.
        ++stats_.wins;
        in_game_ = false;
    }
}

// Clicks that come in during the deal's pause change nothing and make no sound.
void SoakSession::ClickDuringDeal() {
    // The hook runs inside mnu_deal_Click after the layout and before the pile card is turned:
    // DeckPosition has reached kSlotCount, TopRank is still 0 and the pile is blank.
    Require(game_.Dealing() && vars_.DeckPosition == kSlotCount, "pause outside the deal");
    Require(vars_.TopRank == 0 && vars_.GameOver == kFalse &&
                game_.Board().img_dealt.picture == kNoPicture,
            "the deal's pause comes after the layout");
    const std::size_t calls = services_.calls.size();
    Require(!game_.Reacts(BoardElement::Stock()) && !game_.Reacts(BoardElement::Undo()),
            "the stock row reacts during the deal's pause");
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        Require(!game_.Reacts(BoardElement::Slot(s)), "a card reacts during the deal's pause");
    }
    // Between zero and three clicks, each sent even though nothing reports that it reacts.
    for (int n = Roll(4); n > 0; --n) {
        const GameState before = game_.State();
        Outcome outcome;
        // A card the deal covers is told as covered from the moment it is laid.
        Outcome expected = Outcome::Nothing(Reaction::Dealing);
        switch (Roll(4)) {
            case 0:
                outcome = game_.mnu_deal_Click();
                break;
            case 1:
                outcome = game_.img_deck_Click();
                break;
            case 2:
                outcome = game_.img_undo_DragDrop();
                break;
            default: {
                const std::int16_t slot = RandomSlot();
                // A slot the deal laid as covered is disabled and reports Covered instead of
                // Dealing.
                if (!game_.Board().img_row1[slot].enabled) {
                    expected = Outcome::Nothing(Reaction::Covered);
                }
                outcome = game_.img_row1_Click(slot);
                break;
            }
        }
        Require(outcome == expected,
                "a click during the deal's pause tells that the deal is under way");
        ++stats_.during_deal;
        Require(game_.State() == before, "a click during the deal's pause changed the state");
        // Compared with the count taken on entry, since the pause that called this hook is already
        // recorded.
        Require(services_.calls.size() == calls, "a click during the deal's pause made a call");
    }
    const std::string broken = CheckGameState(game_.State());
    Require(broken.empty(), "during the deal's pause: " + broken);
}

// The engine's state against the model: what the player has seen, and each card in exactly one
// place (on the board, on the pile, or in the stock).
void SoakSession::CheckModel() {
    const BoardModel& board = game_.Board();
    // What would react to a press, against the model: the stock while it has cards in a game,
    // the undo button while a move can be taken back, the uncovered cards.
    Require(game_.Reacts(BoardElement::Stock()) == (in_game_ && next_stock_ <= kCardCount),
            "the stock reacts");
    Require(game_.Reacts(BoardElement::Undo()) == (in_game_ && before_move_.has_value()),
            "the undo button reacts");
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        // Slots react only after the first deal and only while uncovered.
        if (game_.Reacts(BoardElement::Slot(s)) != (dealt_ && Uncovered(s))) {
            throw SoakViolation("slot " + std::to_string(s) + " reacts");
        }
    }
    // Before the first deal only the flag is checked, since the model has no pile or board yet.
    if (!dealt_) {
        Require(vars_.GameOver == kTrue, "a game in progress before the first deal");
        return;
    }
    Require(vars_.GameOver == (in_game_ ? kFalse : kTrue), "game over flag");
    Require(board.img_undo.visible == before_move_.has_value(), "undo button");
    // DeckPosition is the last position turned, one below next_stock_: 36 right after a deal.
    Require(vars_.DeckPosition == next_stock_ - 1, "deck position");
    Require(board.img_dealt.picture == pile_.back(), "pile card");

    // Messages are built only on failure: this runs a million times in the benchmark.
    std::array<int, kCardCount + 1> seen{};
    const auto count = [&seen](int card) {
        // The range check runs before indexing, so seen is only indexed from 1 to kCardCount.
        if (card < 1 || card > kCardCount) {
            throw SoakViolation("card number " + std::to_string(card));
        }
        ++seen[card];
    };
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        if (board.img_row1[s].visible != on_board_[s]) {
            throw SoakViolation("slot " + std::to_string(s));
        }
        if (on_board_[s]) {
            count(board.img_row1[s].picture);
        }
    }
    for (Card card : pile_) {
        count(card);
    }
    // Stock cards are the deck positions past DeckPosition.
    for (int p = vars_.DeckPosition + 1; p <= kCardCount; ++p) {
        count(vars_.Deck[p]);
    }
    for (Card card = 1; card <= kCardCount; ++card) {
        // Across board, pile and stock each card must be counted exactly once: 0 means lost, 2
        // means duplicated.
        if (seen[card] != 1) {
            throw SoakViolation("places of card " + std::to_string(card));
        }
    }
}

}  // namespace tollvane
