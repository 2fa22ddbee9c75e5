/*
 * Turns a game state into readable text and checks it for consistency. StateText dumps the
 * variables and every board image, adding the position summary only once cards are dealt; the
 * PrintTo overloads write it, or an Outcome, to a stream. CheckGameState cross-checks deck,
 * counter, stock, pile, slot images and undo controls, gathering every problem into one ";
 * "-separated string that is empty when all hold.
 */
#include "game_invariants.h"

#include <array>
#include <cstdint>
#include <sstream>

#include "engine/cards.h"
#include "engine/position.h"

namespace tollvane {

namespace {

// The two marker values become words so a dump tells an empty image from a card back.
std::string PictureText(std::int16_t picture) {
    if (picture == kNoPicture) {
        return "-";
    }
    if (picture == kCardBack) {
        return "back";
    }
    return std::to_string(picture);
}

}  // namespace

std::string StateText(const GameState& state) {
    const Module1& vars = state.vars;
    const BoardModel& board = state.board;
    std::ostringstream out;
    out << "deck " << DeckText(vars.Deck) << "\n"
        << "position " << vars.DeckPosition << "/" << vars.DeckSize << " dealt " << vars.DealtRank
        << " top " << vars.TopRank << " undo slot " << vars.UndoSlot << " undo top "
        << vars.UndoTopRank << " game over " << vars.GameOver << "\nranks";
    for (std::size_t p = 1; p < vars.CardRank.size(); ++p) {
        out << ' ' << vars.CardRank[p];
    }
    for (std::int16_t column = 1; column <= kColumnCount; ++column) {
        out << "\ncolumn " << column << ":";
        for (std::int16_t slot = TopSlot(column); slot <= BottomSlot(column); ++slot) {
            const ImageModel& image = board.img_row1[slot];
            // A trailing * marks an enabled image and parentheses a hidden one, so hidden enabled
            // card 14 prints (14*).
            const std::string text = PictureText(image.picture) + (image.enabled ? "*" : "");
            out << ' ' << (image.visible ? text : "(" + text + ")");
        }
    }
    out << "\nstock " << (board.img_deck.visible ? "shown " : "hidden ")
        << PictureText(board.img_deck.picture) << ", pile " << PictureText(board.img_dealt.picture)
        << ", undo store " << PictureText(board.img_undobuffer.picture) << ", undo button "
        << (board.img_undo.visible ? "shown" : "hidden") << ", counter " << board.lbl_counter;
    // The position summary is added only for a full-size deck once DeckPosition has moved past the
    // slots.
    if (vars.Deck.size() == kCardCount + 1 && vars.DeckPosition > kSlotCount) {
        out << "\nposition " << PositionText(state);
    }
    return out.str();
}

void PrintTo(const GameState& state, std::ostream* os) {
    *os << "\n" << StateText(state) << "\n";
}

void PrintTo(const Outcome& outcome, std::ostream* os) {
    // Both tables are indexed by the enum's underlying value, so their order must follow the
    // enumerators of Outcome::Kind and of the reason enum.
    static constexpr const char* kKinds[] = {"Nothing", "Dealt",  "Turned", "Played",
                                             "Misfit",  "Undone", "Won"};
    static constexpr const char* kReasons[] = {"acts", "dealing", "no game", "empty", "covered"};
    *os << kKinds[static_cast<int>(outcome.kind)];
    if (outcome.kind == Outcome::Kind::Nothing) {
        *os << " (" << kReasons[static_cast<int>(outcome.reason)] << ")";
        return;
    }
    *os << " card " << CardName(outcome.card) << " top " << CardName(outcome.top) << " freed "
        << CardName(outcome.freed) << " slot " << outcome.slot << " stock left "
        << outcome.stockLeft;
}

std::string CheckGameState(const GameState& state) {
    const Module1& vars = state.vars;
    const BoardModel& board = state.board;
    std::ostringstream problems;
    const auto fail = [&](const std::string& what) { problems << what << "; "; };

    // A wrong size returns at once because every later check indexes Deck by position up to
    // kCardCount.
    if (vars.Deck.size() != kCardCount + 1) {
        return "deck has " + std::to_string(vars.Deck.size()) + " entries";
    }
    std::array<int, kCardCount + 1> seen{};
    for (std::size_t p = 1; p <= kCardCount; ++p) {
        const Card card = vars.Deck[p];
        // The range test short-circuits before seen is indexed; a repeated card finds a nonzero
        // count.
        if (card < 1 || card > kCardCount || seen[card]++ != 0) {
            fail("deck is not a permutation at position " + std::to_string(p));
        }
    }
    if (vars.DeckSize != kCardCount) {
        fail("deck size " + std::to_string(vars.DeckSize));
    }
    const std::int16_t position = vars.DeckPosition;
    const bool dealt = board.img_dealt.picture != kNoPicture;
    // Nothing is dealt exactly when DeckPosition is kSlotCount; any other mismatch makes the
    // remaining checks meaningless, so they are skipped.
    if (position < kSlotCount || position > kCardCount || (dealt != (position > kSlotCount))) {
        fail("deck position " + std::to_string(position) + " with pile " +
             std::to_string(board.img_dealt.picture));
        return problems.str();
    }
    if (dealt) {
        // The counter shows cards left in the stock: at DeckPosition kCardCount - 5 it must read
        // 5.
        if (board.lbl_counter != kCardCount - position) {
            fail("counter " + std::to_string(board.lbl_counter) + " at position " +
                 std::to_string(position));
        }
        if (board.img_deck.visible != (position < kCardCount)) {
            fail("stock visibility");
        }
        if (vars.TopRank != RankOf(board.img_dealt.picture)) {
            fail("top rank " + std::to_string(vars.TopRank) + " under pile card " +
                 std::to_string(board.img_dealt.picture));
        }
    }
    if (board.img_deck.picture != kCardBack) {
        fail("stock picture");
    }

    // With nothing dealt there is no pile card to account for.
    bool pileCardFound = !dealt;
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        const ImageModel& slot = board.img_row1[s];
        const bool lowest = RowOf(s) == kRowCount;
        // Within a column s + 1 is the card covering s, which can only still be present if s is.
        if (!lowest && !slot.visible && board.img_row1[s + 1].visible) {
            fail("slot " + std::to_string(s) + " hidden above a card still there");
        }
        if (!dealt && position == kSlotCount && slot.picture == kNoPicture) {
            continue;  // before the first deal, or after Deal's shuffle before the layout
        }
        // Played slots keep their picture while hidden, which lets the pile card be traced back to
        // them below.
        if (slot.picture != vars.Deck[s]) {
            fail("slot " + std::to_string(s) + " shows " + std::to_string(slot.picture));
        }
        if (slot.visible && vars.CardRank[s] != RankOf(vars.Deck[s])) {
            fail("rank of slot " + std::to_string(s));
        }
        if (slot.visible && dealt) {
            // Only a bottom-row card, or one whose covering slot is empty, may be enabled.
            const bool uncovered = lowest || !board.img_row1[s + 1].visible;
            if (slot.enabled != uncovered) {
                fail("slot " + std::to_string(s) + (slot.enabled ? " enabled" : " disabled"));
            }
        }
        if (!slot.visible && slot.picture == board.img_dealt.picture) {
            pileCardFound = true;
        }
    }
    // Otherwise the pile card must be a stock card turned so far, from the first pile position up
    // to DeckPosition.
    for (std::int16_t p = kSlotCount + 1; p <= position && !pileCardFound; ++p) {
        pileCardFound = vars.Deck[p] == board.img_dealt.picture;
    }
    if (!pileCardFound) {
        fail("pile card " + std::to_string(board.img_dealt.picture) + " came from nowhere");
    }

    if (board.img_undo.visible) {
        const std::int16_t u = vars.UndoSlot;
        // Undo needs a real slot that has been played and whose card is still on top of the pile.
        if (u < 1 || u > kSlotCount || board.img_row1[u].visible ||
            board.img_dealt.picture != vars.Deck[u]) {
            fail("undo button shown for slot " + std::to_string(u));
        } else if (vars.UndoTopRank != 0 &&
                   vars.UndoTopRank != RankOf(board.img_undobuffer.picture)) {
            fail("undo store does not match its rank");
        }
    }
    return problems.str();
}

}  // namespace tollvane
