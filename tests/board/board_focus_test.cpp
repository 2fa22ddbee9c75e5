/*
 * Tests the board's keyboard focus: which cards and buttons react, the Tab order over them,
 * arrow-key moves between them, and where focus goes when its element stops reacting. Each case
 * builds a game from a short text board via Board, wraps it in Played, and checks one of
 * FocusOrder, FreeCards, NextInOrder, Neighbour or Replacement against a table row. Board starts
 * from a real dealt game so that only visibility, enabled state and the stock position differ from
 * a normal deal.
 */
#include "board/board_focus.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/deals.h"

namespace tollvane {

// Lets gtest print elements by name in failed expectations; it must sit in namespace tollvane so
// argument-dependent lookup finds it.
void PrintTo(const BoardElement& element, std::ostream* os) {
    switch (element.kind) {
        case BoardElement::Kind::Stock:
            *os << "stock";
            return;
        case BoardElement::Kind::Undo:
            *os << "undo";
            return;
        case BoardElement::Kind::Slot:
            *os << "slot " << element.slot;
            return;
    }
}

namespace {

using Maybe = std::optional<BoardElement>;
constexpr BoardElement kStock = BoardElement::Stock();
constexpr BoardElement kUndo = BoardElement::Undo();
constexpr BoardElement Slot(std::int16_t s) {
    return BoardElement::Slot(s);
}

// A board in play, written as the cards left in each column, then "S" while the stock has cards
// and "U" while the undo button is shown: "5 5 0 0 5 5 1 S U". Cards leave a column from the
// bottom, so a column of n keeps its top n slots, the lowest of them uncovered.
GameState Board(const std::string& text) {
    // A real deal fills every other part of the state, so only the fields set below differ from a
    // live game.
    SilentServices services;
    ScriptedRandom random(DrawsFor(ChainDeal(nullptr).deck));
    Game dealt(services, random);
    dealt.mnu_deal_Click();
    GameState state = dealt.State();
    std::istringstream in(text);
    // Columns count from 1, and if the text runs out of numbers, left stays 0 and the column is
    // empty.
    for (std::int16_t column = 1; column <= kColumnCount; ++column) {
        int left = 0;
        in >> left;
        for (std::int16_t row = 1; row <= kRowCount; ++row) {
            // From the test tables, column 2 spans slots 6 to 10: with "5" it keeps 6 to 10 and
            // slot 10 is the one enabled; with "4" in column 1, slot 4 is enabled and slot 5 is
            // hidden.
            ImageModel& slot = state.board.img_row1[TopSlot(column) + row - 1];
            slot.visible = row <= left;
            // Only the lowest remaining card is enabled, which marks it as the column's uncovered
            // card.
            slot.enabled = row == left;
        }
    }
    std::string flag;
    // The undo button is hidden unless a "U" token appears; any other token is ignored.
    state.board.img_undo.visible = false;
    bool stock = false;
    while (in >> flag) {
        stock |= flag == "S";
        state.board.img_undo.visible |= flag == "U";
    }
    // Without "S", the stock reads as used up: its position reaches the deck size and its image is
    // hidden, while a board with "S" keeps the stock exactly as dealt.
    if (!stock) {
        state.vars.DeckPosition = state.vars.DeckSize;
        state.board.img_deck.visible = false;
    }
    return state;
}

// Members are built in declaration order, so services and random exist before game's constructor
// receives them.
struct Played {
    explicit Played(const std::string& text) : game(services, random, Board(text)) {}
    SilentServices services;
    ScriptedRandom random;
    Game game;
};

TEST(BoardFocus, FreeCardsAndTabOrderFollowWhatReacts) {
    struct Row {
        const char* board;
        std::vector<BoardElement> order;
    };
    const Row rows[] = {
        {"5 5 5 5 5 5 5 S",
         {Slot(5), Slot(10), Slot(15), Slot(20), Slot(25), Slot(30), Slot(35), kStock}},
        {"4 0 5 1 5 5 2 S U",
         {Slot(4), Slot(15), Slot(16), Slot(25), Slot(30), Slot(32), kStock, kUndo}},
        {"0 0 0 0 0 0 3 U", {Slot(33), kUndo}},
        {"0 0 0 0 0 0 0", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.board);
        Played played(row.board);
        EXPECT_EQ(FocusOrder(played.game), row.order);
        // Indexed by column, with entry 0 unused; a column with no uncovered card stays 0.
        std::array<std::int16_t, kColumnCount + 1> free{};
        for (BoardElement element : row.order) {
            if (element.IsSlot()) {
                free[ColumnOf(element.slot)] = element.slot;
            }
        }
        EXPECT_EQ(FreeCards(played.game), free);
    }
}

TEST(BoardFocus, NothingReactsBeforeADealOrAfterAWin) {
    SilentServices services;
    ScriptedRandom random(DrawsFor(ChainDeal(nullptr).deck));
    Game game(services, random);
    // Start-up without a deal, so no card or button should react yet.
    game.StartUp("", "");
    EXPECT_TRUE(FocusOrder(game).empty()) << "before the first deal";
    EXPECT_EQ(NextInOrder(game, std::nullopt, true), std::nullopt);
    EXPECT_EQ(Neighbour(game, std::nullopt, Arrow::Down), std::nullopt);
    game.mnu_deal_Click();
    // In the plan, 0 stands for a click on the stock; any other value is the slot to click.
    for (std::int16_t slot : ChainDeal(nullptr).plan) {
        slot == 0 ? game.img_deck_Click() : game.img_row1_Click(slot);
    }
    ASSERT_EQ(game.Vars().GameOver, kTrue);
    EXPECT_TRUE(FocusOrder(game).empty()) << "after the win: stock and undo button stay shown";
}

TEST(BoardFocus, TabAndShiftTabWrapRound) {
    struct Row {
        const char* board;
        Maybe from;
        bool forward;
        Maybe to;
        const char* why;
    };
    const Row rows[] = {
        {"5 5 5 5 5 5 5 S", std::nullopt, true, Slot(5), "Tab from nothing: the first"},
        {"5 5 5 5 5 5 5 S", std::nullopt, false, kStock, "Shift+Tab from nothing: the last"},
        {"5 5 5 5 5 5 5 S", Slot(5), true, Slot(10), ""},
        {"5 5 5 5 5 5 5 S", Slot(10), false, Slot(5), ""},
        {"5 5 5 5 5 5 5 S", kStock, true, Slot(5), "past the last"},
        {"5 5 5 5 5 5 5 S", Slot(5), false, kStock, "before the first"},
        {"5 5 5 5 5 5 5 S U", kStock, true, kUndo, ""},
        {"5 5 5 5 5 5 5", Slot(35), true, Slot(5), "no stock row"},
        {"5 5 5 5 5 5 5 S", kUndo, false, kStock, "from an element that no longer reacts"},
        {"0 0 0 0 0 0 0", std::nullopt, true, std::nullopt, "nothing reacts"},
    };
    // Each case reads as "from this element, Tab or Shift+Tab leads here"; a starting element that
    // no longer reacts still yields a neighbour in the order.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.board) + ": " + row.why);
        Played played(row.board);
        EXPECT_EQ(NextInOrder(played.game, row.from, row.forward), row.to);
    }
}

TEST(BoardFocus, ArrowsMoveAlongARowOrToTheNearestOfTheOther) {
    // Middles across the board: columns 76, 150, 224, 298, 372, 446, 520; stock 267; undo 413.
    struct Row {
        const char* board;
        Maybe from;
        Arrow arrow;
        Maybe to;
        const char* why;
    };
    const char* full = "5 5 5 5 5 5 5 S U";
    // Worked distances: from slot 30 (middle 446), the undo button at 413 is 33 away, while the
    // stock at 267 is 179 away. From the stock, column 4 (298) is 31 away and column 3 (224) is 43
    // away. From undo, column 6 is 33 away and column 5 (372) is 41 away. With columns 3 and 4
    // empty, column 5 at 105 away beats column 2 (150) at 117.
    const Row rows[] = {
        {full, Slot(5), Arrow::Right, Slot(10), ""},
        {full, Slot(10), Arrow::Left, Slot(5), ""},
        {full, Slot(5), Arrow::Left, std::nullopt, "no wrap at the left edge"},
        {full, Slot(35), Arrow::Right, std::nullopt, "no wrap at the right edge"},
        {"5 0 5 5 5 5 5 S", Slot(5), Arrow::Right, Slot(15), "past an empty column"},
        {full, Slot(5), Arrow::Up, std::nullopt, "nothing above the free cards"},
        {full, Slot(5), Arrow::Down, kStock, ""},
        {full, Slot(30), Arrow::Down, kUndo, "the undo button lies nearer"},
        {"5 5 5 5 5 5 5 U", Slot(5), Arrow::Down, kUndo, "no stock"},
        {"5 5 5 5 5 5 5", Slot(5), Arrow::Down, std::nullopt, "an empty stock row"},
        {full, kStock, Arrow::Up, Slot(20), "the column nearest the stock"},
        {full, kUndo, Arrow::Up, Slot(30), "the column nearest the undo button"},
        {"5 5 0 0 5 5 5 S", kStock, Arrow::Up, Slot(25), "the nearest column that holds a card"},
        {full, kStock, Arrow::Down, std::nullopt, "nothing below the stock row"},
        {full, kStock, Arrow::Right, kUndo, ""},
        {full, kUndo, Arrow::Left, kStock, ""},
        {full, kUndo, Arrow::Right, std::nullopt, ""},
        {full, std::nullopt, Arrow::Up, Slot(5), "from nothing: the first"},
        {"0 0 0 0 0 0 0 S", std::nullopt, Arrow::Left, kStock, "from nothing: the first"},
    };
    for (const Row& row : rows) {
        std::ostringstream from;
        // The void cast gives both branches of the conditional the same type.
        row.from ? PrintTo(*row.from, &from) : void(from << "nothing");
        SCOPED_TRACE(std::string(row.board) + " from " + from.str() + ": " + row.why);
        Played played(row.board);
        EXPECT_EQ(Neighbour(played.game, row.from, row.arrow), row.to);
    }
}

TEST(BoardFocus, ALostFocusGoesWherePlayLeads) {
    struct Row {
        const char* before;
        const char* now;
        BoardElement lost;
        Maybe to;
        const char* why;
    };
    // Tie case: when column 3 (middle 224) empties, columns 2 (150) and 4 (298) are both 74 away,
    // and the row expects column 4's slot 20.
    const Row rows[] = {
        {"5 5 5 5 5 5 5 S", "4 5 5 5 5 5 5 S U", Slot(5), Slot(4), "the card a play uncovers"},
        {"5 5 1 5 5 5 5 S", "5 5 0 5 5 5 5 S U", Slot(11), Slot(20),
         "a column empties: rightwards on a tie"},
        {"5 5 1 0 5 5 5 S", "5 5 0 0 5 5 5 S U", Slot(11), Slot(10), "the nearest column, left"},
        {"1 0 0 0 0 0 5 S", "0 0 0 0 0 0 5 S U", Slot(1), Slot(35),
         "the far column, not the stock"},
        {"0 0 0 0 0 0 1 S", "0 0 0 0 0 0 0 S U", Slot(31), kStock, "no card left: the stock row"},
        {"0 0 0 0 0 0 1", "0 0 0 0 0 0 0", Slot(31), std::nullopt, "nothing left"},
        {"5 5 5 5 5 5 5 S", "5 5 5 5 5 5 5", kStock, Slot(20), "the last stock card: nearest card"},
        {"0 0 0 0 0 0 0 S U", "0 0 0 0 0 0 0 U", kStock, kUndo, "no card: the undo button"},
        {"4 5 5 5 5 5 5 S U", "5 5 5 5 5 5 5 S", kUndo, Slot(5),
         "an undo: the card that came back"},
        {"5 5 5 5 5 4 5 S U", "5 5 5 5 5 5 5 S", kUndo, Slot(30), "wherever it came back"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.before) + " -> " + row.now + ": " + row.why);
        // The game holds the board after the play, while the board from before is passed
        // separately so Replacement can see what changed.
        Played played(row.now);
        EXPECT_EQ(Replacement(played.game, row.lost, Board(row.before).board), row.to);
    }
}

}  // namespace
}  // namespace tollvane
