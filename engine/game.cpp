/*
 * Holds the board model and the game's variables, and turns each press into an Outcome. Every
 * press first asks ReactionTo, and only Acts changes the model. A deal shuffles, lays 35 cards,
 * leaves only each column's bottom card open, pauses through the services (which redraw the
 * window), and turns the first stock card. Playing a slot moves its card onto the dealt pile when
 * MoveStep allows it, uncovers the card above, and keeps one step of undo.
 */
#include "engine/game.h"

#include <utility>

namespace tollvane {

namespace {

bool IsTrue(std::int16_t flag) {
    // Any value other than kFalse counts as true.
    return flag != kFalse;
}

}  // namespace

Game::Game(GameServices& services, RandomSource& random, GameState state)
    : services_(services), random_(random), state_(std::move(state)) {}

Outcome Game::mnu_deal_Click() {
    if (!CanDeal()) {
        // The outcome reports Reaction::Dealing, and the board is untouched.
        return Outcome::Nothing(Reaction::Dealing);
    }
    InitNewGame();
    return DealOuterCards();
}

Outcome Game::Press(BoardElement element) {
    switch (element.kind) {
        case BoardElement::Kind::Stock:
            return img_deck_Click();
        case BoardElement::Kind::Undo:
            return img_undo_DragDrop();
        case BoardElement::Kind::Slot:
            break;
    }
    return img_row1_Click(element.slot);
}

Reaction Game::ReactionTo(BoardElement element) const {
    switch (element.kind) {
        case BoardElement::Kind::Stock:
            // For the stock and undo, a deal under way outranks a finished game.
            if (dealing_) {
                return Reaction::Dealing;
            }
            if (IsTrue(vars_.GameOver)) {
                return Reaction::NoGame;
            }
            // DeckPosition starts at 35 after a new game; after 17 turns it reaches 52 and the
            // stock reports Empty.
            return vars_.DeckPosition < vars_.DeckSize ? Reaction::Acts : Reaction::Empty;
        case BoardElement::Kind::Undo:
            if (dealing_) {
                return Reaction::Dealing;
            }
            if (IsTrue(vars_.GameOver)) {
                return Reaction::NoGame;
            }
            return board_.img_undo.visible ? Reaction::Acts : Reaction::Empty;
        case BoardElement::Kind::Slot: {
            if (element.slot < 1 || element.slot > kSlotCount) {
                return Reaction::Empty;
            }
            // A slot's click does not look at GameOver: no card lies on the board then. A card
            // the deal covers is covered from the moment it is laid, before the pause ends.
            const ImageModel& slot = board_.img_row1[element.slot];
            if (!slot.visible || slot.picture <= 0) {
                return Reaction::Empty;
            }
            // Covered outranks a deal under way, so covered cards read as covered during the
            // pause.
            if (!slot.enabled) {
                return Reaction::Covered;
            }
            return dealing_ ? Reaction::Dealing : Reaction::Acts;
        }
    }
    return Reaction::Empty;
}

Outcome Game::img_deck_Click() {
    if (const Reaction reaction = ReactionTo(BoardElement::Stock()); reaction != Reaction::Acts) {
        return Outcome::Nothing(reaction);
    }
    // Turning a stock card ends the chance to undo the last play.
    board_.img_undo.visible = false;
    const Outcome turned = DealCard();
    vars_.TopRank = vars_.DealtRank;
    return turned;
}

Outcome Game::img_row1_Click(std::int16_t Index) {
    const Reaction reaction = ReactionTo(BoardElement::Slot(Index));
    if (reaction != Reaction::Acts) {
        return Outcome::Nothing(reaction);
    }
    // The win check follows the play, and also runs when the play was a misfit.
    return GameWin(AddToDiscard(Index));
}

Outcome Game::img_undo_DragDrop() {
    if (const Reaction reaction = ReactionTo(BoardElement::Undo()); reaction != Reaction::Acts) {
        return Outcome::Nothing(reaction);
    }
    return Undo(vars_.UndoSlot);
}

// GameOver is set after InitNewGame, so the stock and undo report NoGame and the empty slots
// report Empty until the first deal.
void Game::StartUp(std::string soundPath, std::string dealSound) {
    board_.lbl_counter = kCardCount;
    vars_.SoundPath = std::move(soundPath);
    vars_.DealSound = std::make_shared<const std::string>(std::move(dealSound));
    InitNewGame();
    vars_.GameOver = kTrue;
}

// The slots' enabled flags are not reset here; DealOuterCards sets them for the new layout.
void Game::InitNewGame() {
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        board_.img_row1[s].picture = kNoPicture;
        board_.img_row1[s].visible = true;
    }
    board_.img_deck.visible = true;
    board_.img_deck.picture = kCardBack;
    board_.img_dealt.picture = kNoPicture;
    board_.img_undobuffer.picture = kNoPicture;
    board_.img_undo.visible = false;
    // Deck positions 1..35 go to the slots, so the stock's next card is position 36.
    vars_.DeckPosition = kSlotCount;
    vars_.DeckSize = kCardCount;
    vars_.GameOver = kFalse;
    vars_.TopRank = 0;
    vars_.DealtRank = 0;
    vars_.UndoSlot = 0;
    vars_.UndoTopRank = 0;
    ShuffleDeck(vars_.Deck, random_);
}

Outcome Game::DealOuterCards() {
    // dealing_ spans the pause, so the window's sync during it sees Reaction::Dealing.
    dealing_ = true;
    for (std::int16_t i = 1; i <= kSlotCount; ++i) {
        board_.img_row1[i].picture = vars_.Deck[i];
        vars_.CardRank[i] = RankOf(vars_.Deck[i]);
    }
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        // Every slot is closed first, then each column's bottom opened: in column 3, slots 11..14
        // stay covered and 15 is open.
        board_.img_row1[s].enabled = false;
    }
    for (std::int16_t k = 1; k <= kColumnCount; ++k) {
        board_.img_row1[BottomSlot(k)].enabled = true;
    }
    // The pause calls back into the window, which redraws the laid cards while dealing_ is still
    // set.
    services_.Pause(0.15f);
    PlayDealSound();
    const Outcome turned = DealCard();
    vars_.GameOver = kFalse;
    vars_.TopRank = vars_.DealtRank;
    dealing_ = false;
    return Outcome::Dealt(turned.card, turned.stockLeft);
}

Outcome Game::DealCard() {
    // The position is advanced before it is read: the first turn after a deal shows Deck[36], and
    // the counter becomes 52 - 36 = 16.
    ++vars_.DeckPosition;
    const std::int16_t p = vars_.DeckPosition;
    vars_.DealtRank = RankOf(vars_.Deck[p]);
    vars_.CardRank[p] = vars_.DealtRank;
    PlayDealSound();
    board_.img_dealt.picture = vars_.Deck[p];
    board_.lbl_counter = static_cast<std::int16_t>(kCardCount - vars_.DeckPosition);
    // The stock is hidden once its last card is turned.
    if (vars_.DeckPosition == vars_.DeckSize) {
        board_.img_deck.visible = false;
    }
    return Outcome::Turned(vars_.Deck[p], board_.lbl_counter);
}

Outcome Game::AddToDiscard(std::int16_t x) {
    const std::int16_t step = MoveStep(vars_.CardRank[x], vars_.TopRank);
    // A zero step is a misfit: the outcome names both cards, and the board is unchanged.
    if (step == 0) {
        return Outcome::Misfit(board_.img_row1[x].picture, x, board_.img_dealt.picture);
    }
    // Only one play is kept for undo: the previous dealt picture, its rank and the slot played
    // from.
    board_.img_undobuffer.picture = board_.img_dealt.picture;
    vars_.UndoTopRank = vars_.TopRank;
    vars_.UndoSlot = x;
    PlayDealSound();
    board_.img_dealt.picture = board_.img_row1[x].picture;
    vars_.TopRank = static_cast<std::int16_t>(vars_.TopRank + step);
    board_.img_row1[x].visible = false;
    Card freed = 0;
    if (IsTopSlot(x)) {
        board_.img_row1[x].enabled = false;
    } else {
        // The card above becomes playable, so playing slot 15 opens slot 14; a top slot has
        // nothing above it.
        board_.img_row1[x - 1].enabled = true;
        freed = board_.img_row1[x - 1].picture;
    }
    board_.img_undo.visible = true;
    return Outcome::Played(board_.img_dealt.picture, x, freed);
}

Outcome Game::Undo(std::int16_t x) {
    board_.img_dealt.picture = board_.img_undobuffer.picture;
    vars_.TopRank = vars_.UndoTopRank;
    PlayDealSound();
    // The card comes back from the deck array, since a slot's position in the deck is its slot
    // number.
    board_.img_row1[x].picture = vars_.Deck[x];
    board_.img_row1[x].visible = true;
    board_.img_row1[x].enabled = true;
    if (!IsTopSlot(x)) {
        // The card above is covered again, undoing the opening AddToDiscard made.
        board_.img_row1[x - 1].enabled = false;
    }
    board_.img_undo.visible = false;
    return Outcome::Undone(board_.img_row1[x].picture, x, board_.img_dealt.picture);
}

Outcome Game::GameWin(Outcome played) {
    int hidden = 0;
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        if (!board_.img_row1[s].visible) {
            ++hidden;
        }
    }
    // The game is won only when all 35 slots are hidden; the win window is shown before the
    // outcome is returned to Press.
    if (hidden == kSlotCount) {
        vars_.GameOver = kTrue;
        played = Outcome::Won(played.card, played.slot);
        services_.ShowWinWindow(played);
    }
    return played;
}

void Game::PlayDealSound() {
    // A missing or empty sound plays nothing.
    if (vars_.DealSound != nullptr && !vars_.DealSound->empty()) {
        services_.PlaySoundData(vars_.DealSound);
    }
}

std::array<std::int16_t, kColumnCount + 1> FreeCards(const Game& game) {
    std::array<std::int16_t, kColumnCount + 1> free{};
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        if (game.Reacts(BoardElement::Slot(s))) {
            // Slots are scanned from 1 upward, so each column keeps the highest slot for which
            // game.Reacts holds; 0 means that column has none, and entry 0 is unused.
            free[ColumnOf(s)] = s;
        }
    }
    return free;
}

}  // namespace tollvane
