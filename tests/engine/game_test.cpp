/*
 * Drives the game engine through the Table fixture: the deal menu, stock, board slots and undo
 * button are clicked as a player would, and each test compares whole GameState snapshots before
 * and after. RecordingServices logs every pause, sound and win call together with the state at
 * that moment, so tests can check what is already on screen when each call happens. Nothing on the
 * board reacts until mnu_deal_Click has run. The deck each shuffle deals comes from
 * ScriptedRandom, set by the Table constructor or by DealNext. MakeWinningDeal supplies a plan of
 * slot clicks that each play.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/game.h"
#include "fixtures.h"

namespace tollvane {
namespace {

using Kind = ServiceCall::Kind;
using Kinds = std::vector<Kind>;

// Every fifth slot ends a column, so slot 5 is the bottom of column 1 and slot 4 lies under it;
// after a deal only these bottom slots are enabled.
bool IsBottom(int slot) {
    return slot % 5 == 0;
}

// Plays the deal's moves [from, to).
void Play(Table& t, const WinnableDeal& deal, std::size_t from, std::size_t to) {
    // A legal move always changes TopRank, since MoveStep allows only a rank one above or below
    // the pile. An unchanged TopRank therefore means the click was refused. The fatal assert
    // returns from Play only, so the calling test keeps running but is marked failed.
    for (std::size_t i = from; i < to; ++i) {
        const std::int16_t slot = deal.plan[i];
        const std::int16_t top = t.vars.TopRank;
        t.game.img_row1_Click(slot);
        ASSERT_NE(t.vars.TopRank, top) << "slot " << slot << " did not play";
    }
}

// Before the first deal GameOver is kTrue and every slot is a blank, enabled image. Each click is
// compared with the one snapshot taken first, so a change left behind by an earlier click would
// also fail a later check.
TEST(StartUp, NoClickChangesAnythingBeforeTheFirstDeal) {
    Table t(MixedDeck());
    const GameState before = t.game.State();
    EXPECT_EQ(before.board.lbl_counter, 52);
    EXPECT_EQ(before.board.img_deck, (ImageModel{kCardBack, true, true}));
    EXPECT_EQ(before.board.img_dealt.picture, kNoPicture);
    EXPECT_FALSE(before.board.img_undo.visible);
    EXPECT_EQ(before.vars.GameOver, kTrue);

    // The slot lambdas capture slot by value because the loop variable moves on; t is captured by
    // reference.
    std::vector<std::pair<std::string, std::function<void()>>> clicks = {
        {"stock", [&] { t.game.img_deck_Click(); }}, {"undo", [&] { t.game.img_undo_DragDrop(); }}};
    for (std::int16_t slot = 1; slot <= kSlotCount; ++slot) {
        ASSERT_EQ(before.board.img_row1[slot], (ImageModel{kNoPicture, true, true}));
        clicks.emplace_back("slot " + std::to_string(slot),
                            [&t, slot] { t.game.img_row1_Click(slot); });
    }
    for (const auto& [name, click] : clicks) {
        SCOPED_TRACE(name);
        click();
        EXPECT_EQ(t.game.State(), before);
        EXPECT_TRUE(t.services.calls.empty());
    }
}

// The 35 board slots take deck[1..35]. The deal pauses with the pile still empty, plays two
// sounds, and then shows deck[36] as the first stock card.
TEST(Deal, LaysOutTheBoardPausesThenTurnsTheFirstStockCard) {
    const std::vector<Card> deck = MixedDeck();
    Table t(deck);
    t.game.mnu_deal_Click();

    ASSERT_EQ(t.services.Kinds(), (Kinds{Kind::kPause, Kind::kSound, Kind::kSound}));
    const ServiceCall& pause = t.services.calls[0];
    EXPECT_EQ(pause.seconds, 0.15f);
    EXPECT_TRUE(pause.dealing);
    // DeckPosition 35 means every board card is dealt, while TopRank 0 is the empty pile.
    EXPECT_EQ(pause.state.vars.DeckPosition, 35);
    EXPECT_EQ(pause.state.vars.TopRank, 0);
    EXPECT_EQ(pause.state.vars.GameOver, kFalse);
    EXPECT_EQ(pause.state.board.img_dealt.picture, kNoPicture);
    EXPECT_EQ(pause.state.board.lbl_counter, 52);
    for (std::int16_t slot = 1; slot <= kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        // The deck is indexed from 1, so slot s shows deck[s].
        EXPECT_EQ(pause.state.board.img_row1[slot], (ImageModel{deck[slot], true, IsBottom(slot)}));
        EXPECT_EQ(pause.state.vars.CardRank[slot], RankOf(deck[slot]));
    }
    // Both sounds start before the first stock card shows; the second once it is counted.
    const ServiceCall& first = t.services.calls[1];
    const ServiceCall& second = t.services.calls[2];
    ASSERT_NE(t.vars.DealSound, nullptr);
    EXPECT_EQ(*t.vars.DealSound, "deal");
    // DealSound is a smart pointer, and these checks compare pointers: each sound call hands over
    // the loaded object itself.
    EXPECT_EQ(first.sound, t.vars.DealSound);
    EXPECT_EQ(second.sound, t.vars.DealSound);
    EXPECT_EQ(first.state.vars.DeckPosition, 35);
    // The position advances to 36 between the two sounds, but the picture appears only after the
    // second sound.
    EXPECT_EQ(second.state.vars.DeckPosition, 36);
    EXPECT_EQ(second.state.vars.CardRank[36], RankOf(deck[36]));
    EXPECT_EQ(second.state.board.img_dealt.picture, kNoPicture);

    const GameState after = t.game.State();
    EXPECT_FALSE(t.game.Dealing());
    // 52 − 36 = 16 cards are left in the stock.
    EXPECT_EQ(after.board.lbl_counter, 16);
    EXPECT_EQ(after.board.img_dealt.picture, deck[36]);
    EXPECT_EQ(after.vars.TopRank, RankOf(deck[36]));
    EXPECT_EQ(after.vars.DealtRank, RankOf(deck[36]));
    EXPECT_EQ(after.vars.DeckPosition, 36);
    EXPECT_EQ(after.vars.GameOver, kFalse);
    EXPECT_TRUE(after.board.img_deck.visible);
    EXPECT_FALSE(after.board.img_undo.visible);
    EXPECT_EQ(after.board.img_row1, pause.state.board.img_row1);
}

// The first deal runs without a hook. The second deal, made mid-game, calls on_pause from inside
// its pause, and every input is tried there while Dealing() is true.
TEST(Deal, InputDuringThePauseIsIgnored) {
    // An Ace at the bottom of column 1 would fit the empty pile, and the stock is full.
    const std::vector<Card> deck = DeckWith({{5, CardOf(1, Suit::Clubs)}});
    Table t(deck);
    t.game.mnu_deal_Click();
    const std::vector<std::pair<const char*, std::function<void()>>> inputs = {
        {"deal", [&] { t.game.mnu_deal_Click(); }},
        {"stock", [&] { t.game.img_deck_Click(); }},
        {"bottom slot", [&] { t.game.img_row1_Click(5); }},
        {"covered slot", [&] { t.game.img_row1_Click(4); }},
        {"undo", [&] { t.game.img_undo_DragDrop(); }}};
    int tried = 0;
    t.services.on_pause = [&] {
        EXPECT_TRUE(t.game.Dealing());
        for (const auto& [name, input] : inputs) {
            SCOPED_TRACE(name);
            const GameState before = t.game.State();
            input();
            EXPECT_EQ(t.game.State(), before);
            // The only recorded call is the pause under way, so no input added a sound or a pause
            // of its own.
            EXPECT_EQ(t.services.calls.size(), 1u);
            ++tried;
        }
    };
    t.services.calls.clear();
    t.game.mnu_deal_Click();
    // Five means the hook ran exactly once and reached every input; a second pause would make it
    // ten.
    EXPECT_EQ(tried, 5);
    EXPECT_EQ(t.services.Kinds(), (Kinds{Kind::kPause, Kind::kSound, Kind::kSound}));
    EXPECT_FALSE(t.game.Dealing());
}

// Every "does not react" carries its reason, which is what a player is told about the element.
TEST(Reaction, SaysWhyAnElementDoesNotReact) {
    enum class When { BeforeDeal, Pause, Dealt, Played, StockTurned };
    const BoardElement stock = BoardElement::Stock();
    const BoardElement undo = BoardElement::Undo();
    const BoardElement bottom = BoardElement::Slot(5);
    const BoardElement covered = BoardElement::Slot(4);
    struct Row {
        When when;
        BoardElement element;
        Reaction reaction;
    };
    // Each row gives a moment of play, an element, and the reaction ReactionTo must report then.
    const Row rows[] = {
        {When::BeforeDeal, stock, Reaction::NoGame},
        {When::BeforeDeal, undo, Reaction::NoGame},
        {When::BeforeDeal, bottom, Reaction::Empty},
        {When::Pause, stock, Reaction::Dealing},
        {When::Pause, undo, Reaction::Dealing},
        {When::Pause, bottom, Reaction::Dealing},
        {When::Pause, covered, Reaction::Covered},
        {When::Dealt, stock, Reaction::Acts},
        {When::Dealt, undo, Reaction::Empty},
        {When::Dealt, bottom, Reaction::Acts},
        {When::Dealt, covered, Reaction::Covered},
        {When::Played, undo, Reaction::Acts},
        {When::Played, bottom, Reaction::Empty},
        {When::Played, covered, Reaction::Acts},
        {When::Played, BoardElement::Slot(0), Reaction::Empty},
        {When::StockTurned, stock, Reaction::Empty},
    };
    // checked counts the rows visited; the final check makes sure no moment in the table was
    // skipped.
    int checked = 0;
    const auto check = [&](const Game& game, When when) {
        for (const Row& row : rows) {
            if (row.when != when) {
                continue;
            }
            SCOPED_TRACE("when " + std::to_string(static_cast<int>(when)) + ", slot " +
                         std::to_string(row.element.slot));
            EXPECT_EQ(game.ReactionTo(row.element), row.reaction);
            // Reacts must be true exactly when the reaction is Acts.
            EXPECT_EQ(game.Reacts(row.element), row.reaction == Reaction::Acts);
            ++checked;
        }
    };
    // The pile starts on an Ace: the 2 at the bottom of column 1 fits it.
    Table t(DeckWith({{5, CardOf(2, Suit::Clubs)}, {36, CardOf(1, Suit::Hearts)}}));
    check(t.game, When::BeforeDeal);
    t.services.on_pause = [&] { check(t.game, When::Pause); };
    t.game.mnu_deal_Click();
    check(t.game, When::Dealt);
    // Slot 5 (a 2) plays onto the Ace. That empties the bottom slot, uncovers slot 4 and puts a
    // move on record for undo.
    t.game.Press(bottom);
    check(t.game, When::Played);
    // Sixteen presses turn every remaining stock card: 52 − 36.
    for (int i = 0; i < 16; ++i) {
        t.game.Press(stock);
    }
    check(t.game, When::StockTurned);
    EXPECT_EQ(checked, static_cast<int>(std::size(rows))) << "a row's moment never came";
}

// Slot 5 holds a 5 and deck[52], the last stock card, is a 6. After all 16 stock turns the 5 plays
// onto it, which leaves the undo button shown, the stock hidden and the counter at 0.
TEST(Deal, NewGameResetsWhatItNamesAndKeepsTheRest) {
    // A game played to the end of the stock, then a move onto its last card.
    Table t(DeckWith({{5, CardOf(5, Suit::Spades)}, {52, CardOf(6, Suit::Hearts)}}));
    t.game.mnu_deal_Click();
    for (int i = 0; i < 16; ++i) {
        t.game.img_deck_Click();
    }
    t.game.img_row1_Click(5);
    ASSERT_TRUE(t.game.Board().img_undo.visible);
    ASSERT_FALSE(t.game.Board().img_deck.visible);
    ASSERT_EQ(t.game.Board().lbl_counter, 0);

    const std::vector<Card> next = MixedDeck();
    // The next shuffle will deal this deck, so the deck that InitNewGame stores can be predicted.
    t.DealNext(next);
    const GameState before = t.game.State();
    t.services.calls.clear();
    t.game.InitNewGame();

    // Only the fields listed below are reset. Everything else, such as lbl_counter, CardRank and
    // the slots' enabled flags, must keep its value from before.
    GameState expected = before;
    for (std::int16_t slot = 1; slot <= kSlotCount; ++slot) {
        expected.board.img_row1[slot].picture = kNoPicture;
        expected.board.img_row1[slot].visible = true;
    }
    expected.board.img_deck = {kCardBack, true, true};
    expected.board.img_dealt.picture = kNoPicture;
    expected.board.img_undobuffer.picture = kNoPicture;
    expected.board.img_undo.visible = false;
    expected.vars.DeckPosition = 35;
    expected.vars.DeckSize = 52;
    expected.vars.GameOver = kFalse;
    expected.vars.TopRank = 0;
    expected.vars.DealtRank = 0;
    expected.vars.UndoSlot = 0;
    expected.vars.UndoTopRank = 0;
    expected.vars.Deck = next;
    EXPECT_EQ(t.game.State(), expected);
    // InitNewGame itself pauses and plays nothing.
    EXPECT_TRUE(t.services.calls.empty());
}

// After two stock turns the counter reads 14 (52 − 38). It keeps that value through the redeal's
// pause and both sounds, and changes to 16 only when the first stock card turns.
TEST(Deal, AgainMidGameKeepsTheCounterUntilItsFirstStockCard) {
    Table t(MixedDeck());
    t.game.mnu_deal_Click();
    t.game.img_deck_Click();
    t.game.img_deck_Click();
    ASSERT_EQ(t.game.Board().lbl_counter, 14);
    t.services.calls.clear();
    t.game.mnu_deal_Click();
    ASSERT_EQ(t.services.calls.size(), 3u);
    for (const ServiceCall& call : t.services.calls) {
        EXPECT_EQ(call.state.board.lbl_counter, 14);
    }
    EXPECT_EQ(t.game.Board().lbl_counter, 16);
    EXPECT_EQ(t.vars.DeckPosition, 36);
}

// The i-th click turns deck[36 + i], plays one sound and sets the counter to 16 − i. The deck
// image hides on the sixteenth click, and a seventeenth click does nothing.
TEST(Stock, EachClickTurnsTheNextCardUntilTheSixteenthEmptiesIt) {
    const std::vector<Card> deck = MixedDeck();
    Table t(deck);
    t.game.mnu_deal_Click();
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        t.services.calls.clear();
        t.game.img_deck_Click();
        const std::int16_t p = static_cast<std::int16_t>(36 + i);
        EXPECT_EQ(t.services.Kinds(), Kinds{Kind::kSound});
        EXPECT_EQ(t.vars.DeckPosition, p);
        EXPECT_EQ(t.game.Board().img_dealt.picture, deck[p]);
        EXPECT_EQ(t.vars.TopRank, RankOf(deck[p]));
        EXPECT_EQ(t.vars.CardRank[p], RankOf(deck[p]));
        EXPECT_EQ(t.game.Board().lbl_counter, 16 - i);
        EXPECT_EQ(t.game.Board().img_deck.visible, i < 16);
    }
    const GameState before = t.game.State();
    t.services.calls.clear();
    t.game.img_deck_Click();
    EXPECT_EQ(t.game.State(), before);
    EXPECT_TRUE(t.services.calls.empty());
}

// In both cases the stock is still visible but GameOver is kTrue. The winning deal never turns a
// stock card, so its stock still holds 16 cards after the win.
TEST(Stock, DoesNothingWhileNoGameIsInProgress) {
    const WinnableDeal deal = MakeWinningDeal();
    const std::vector<std::pair<const char*, std::function<void(Table&)>>> rows = {
        {"before the first deal", [](Table&) {}},
        {"after a win with cards left", [&deal](Table& t) {
             t.game.mnu_deal_Click();
             Play(t, deal, 0, deal.plan.size());
         }}};
    for (const auto& [name, setup] : rows) {
        SCOPED_TRACE(name);
        Table t(deal.deck);
        setup(t);
        const GameState before = t.game.State();
        ASSERT_TRUE(before.board.img_deck.visible);
        ASSERT_EQ(before.vars.GameOver, kTrue);
        t.services.calls.clear();
        t.game.img_deck_Click();
        EXPECT_EQ(t.game.State(), before);
        EXPECT_TRUE(t.services.calls.empty());
    }
}

struct MoveRow {
    const char* name;
    std::int16_t top_rank;  // 0: empty pile
    std::int16_t rank;      // 0: a blank slot before the first deal
    // The step is the card's rank minus the pile's when the move is allowed, and 0 when it is
    // refused. For example, 4 onto 5 gives −1, 13 onto 12 gives +1, and anything onto a King or an
    // Ace-King wrap gives 0.
    std::int16_t step;
};

constexpr MoveRow kMoveRows[] = {
    {"5 takes 4", 5, 4, -1},           {"5 takes 6", 5, 6, 1},
    {"5 refuses 5", 5, 5, 0},          {"5 refuses 7", 5, 7, 0},
    {"Queen takes Jack", 12, 11, -1},  {"Queen takes King", 12, 13, 1},
    {"King refuses Queen", 13, 12, 0}, {"King refuses Ace", 13, 1, 0},
    {"Ace takes 2", 1, 2, 1},          {"Ace refuses King", 1, 13, 0},
    {"Ace refuses Ace", 1, 1, 0},      {"empty pile takes Ace", 0, 1, 1},
    {"empty pile refuses 2", 0, 2, 0}, {"blank slot on empty pile", 0, 0, 0},
};

TEST(MoveRule, OneAboveOrBelowAndNothingOntoAKing) {
    for (const MoveRow& row : kMoveRows) {
        SCOPED_TRACE(row.name);
        // MoveStep takes the card's rank first and the pile's rank second.
        EXPECT_EQ(MoveStep(row.rank, row.top_rank), row.step);
    }
}

// Slot 10, the bottom of column 2, holds the pile card to test against. The first stock card is
// one rank away from it so that slot 10 plays at once. For top 5, a 4 is turned and the 5 goes
// onto it. For an Ace, a 2 is turned, because there is no rank 0.
TEST(Move, PlaysWhatTheRuleAllowsAndLeavesEverythingAloneOtherwise) {
    for (const MoveRow& row : kMoveRows) {
        if (row.top_rank == 0) {
            continue;  // the pile is empty only inside the deal, when clicks are ignored
        }
        SCOPED_TRACE(row.name);
        const Card top = CardOf(row.top_rank, Suit::Spades);
        const Card card = CardOf(row.rank, Suit::Hearts);
        // Slot 10 plays first, so a move is on record when slot 5 is clicked.
        const int first = row.top_rank == 1 ? 2 : row.top_rank - 1;
        Table t(DeckWith({{36, CardOf(first, Suit::Diamonds)}, {10, top}, {5, card}}));
        t.game.mnu_deal_Click();
        t.game.img_row1_Click(10);
        ASSERT_EQ(t.vars.TopRank, row.top_rank);
        const GameState before = t.game.State();
        t.services.calls.clear();

        t.game.img_row1_Click(5);

        // A refused move leaves the state untouched and plays no sound.
        if (row.step == 0) {
            EXPECT_EQ(t.game.State(), before);
            EXPECT_TRUE(t.services.calls.empty());
            continue;
        }
        ASSERT_EQ(t.services.Kinds(), Kinds{Kind::kSound});
        // The move is on record when the sound starts; the card reaches the pile after it.
        const GameState& at_sound = t.services.calls[0].state;
        EXPECT_EQ(at_sound.vars.UndoSlot, 5);
        EXPECT_EQ(at_sound.vars.UndoTopRank, row.top_rank);
        EXPECT_EQ(at_sound.board.img_undobuffer.picture, top);
        EXPECT_EQ(at_sound.board.img_dealt.picture, top);
        EXPECT_TRUE(at_sound.board.img_row1[5].visible);

        // Afterwards slot 5 is hidden, slot 4 above it becomes enabled, and the undo button
        // appears.
        GameState expected = before;
        expected.vars.UndoSlot = 5;
        expected.vars.UndoTopRank = row.top_rank;
        expected.vars.TopRank = row.rank;
        expected.board.img_undobuffer.picture = top;
        expected.board.img_dealt.picture = card;
        expected.board.img_row1[5].visible = false;
        expected.board.img_row1[4].enabled = true;
        expected.board.img_undo.visible = true;
        EXPECT_EQ(t.game.State(), expected);
    }
}

TEST(Move, CoveredAndPlayedSlotsTakeNoClicks) {
    // 5 is turned, the 6 at slot 10 plays and then the 5 at slot 9, leaving a 5 on the pile. Slot
    // 4's 6 is still covered by slot 5's 9.
    Table t(DeckWith({{36, CardOf(5, Suit::Diamonds)},
                      {10, CardOf(6, Suit::Spades)},
                      {9, CardOf(5, Suit::Hearts)},
                      {5, CardOf(9, Suit::Clubs)},
                      {4, CardOf(6, Suit::Hearts)}}));
    t.game.mnu_deal_Click();
    t.game.img_row1_Click(10);
    t.game.img_row1_Click(9);
    ASSERT_EQ(t.vars.TopRank, 5);
    // Slot 4 lies under slot 5 and slot 10 has left the board; both ranks would fit.
    ASSERT_NE(MoveStep(t.vars.CardRank[4], t.vars.TopRank), 0);
    ASSERT_NE(MoveStep(t.vars.CardRank[10], t.vars.TopRank), 0);
    // Slots 0 and 36 lie outside the dealt board.
    for (std::int16_t slot : {4, 10, 0, 36}) {
        SCOPED_TRACE(slot);
        const GameState before = t.game.State();
        t.services.calls.clear();
        t.game.img_row1_Click(slot);
        EXPECT_EQ(t.game.State(), before);
        EXPECT_TRUE(t.services.calls.empty());
    }
}

// Two moves are played and one undo is made. The result is the state after the first move, except
// that the undo record now describes the second move and the button is hidden. A second undo then
// has nothing to act on.
TEST(Undo, TakesBackOnlyTheLatestMove) {
    const WinnableDeal deal = MakeWinningDeal();
    Table t(deal.deck);
    t.game.mnu_deal_Click();
    Play(t, deal, 0, 1);
    const GameState after_first = t.game.State();
    Play(t, deal, 1, 2);
    t.services.calls.clear();
    t.game.img_undo_DragDrop();

    EXPECT_EQ(t.services.Kinds(), Kinds{Kind::kSound});
    GameState expected = after_first;
    expected.vars.UndoSlot = deal.plan[1];
    expected.vars.UndoTopRank = after_first.vars.TopRank;
    expected.board.img_undobuffer.picture = after_first.board.img_dealt.picture;
    expected.board.img_undo.visible = false;
    EXPECT_EQ(t.game.State(), expected);

    t.services.calls.clear();
    t.game.img_undo_DragDrop();
    EXPECT_EQ(t.game.State(), expected);
    EXPECT_TRUE(t.services.calls.empty());
}

// Turning a stock card after a move hides the undo button, and pressing it afterwards changes
// nothing.
TEST(Undo, EndsWithTheNextStockCard) {
    const WinnableDeal deal = MakeWinningDeal();
    Table t(deal.deck);
    t.game.mnu_deal_Click();
    Play(t, deal, 0, 1);
    t.game.img_deck_Click();
    EXPECT_FALSE(t.game.Board().img_undo.visible);
    const GameState before = t.game.State();
    t.services.calls.clear();
    t.game.img_undo_DragDrop();
    EXPECT_EQ(t.game.State(), before);
    EXPECT_TRUE(t.services.calls.empty());
}

// The plan starts 5, 4, 3, 2, 1 down column 1. Taking back move 1, 3 or 5 undoes slot 5 (the
// bottom), slot 3 (the middle) or slot 1 (the top).
TEST(Undo, PutsTheCardBackAndItPlaysAgainAtOnce) {
    const WinnableDeal deal = MakeWinningDeal();
    struct Row {
        const char* name;
        std::size_t moves;  // down column 1; the last one is taken back
    };
    for (const Row& row : {Row{"bottom slot", 1}, Row{"middle slot", 3}, Row{"top slot", 5}}) {
        SCOPED_TRACE(row.name);
        Table t(deal.deck);
        t.game.mnu_deal_Click();
        // With moves = 1 this range is empty, so the undone move is the first of the game.
        Play(t, deal, 0, row.moves - 1);
        const std::int16_t x = deal.plan[row.moves - 1];
        const GameState before = t.game.State();
        Play(t, deal, row.moves - 1, row.moves);
        const GameState played = t.game.State();
        t.services.calls.clear();

        t.game.img_undo_DragDrop();

        ASSERT_EQ(t.services.Kinds(), Kinds{Kind::kSound});
        // The pile is back before the sound, the card after it.
        const GameState& at_sound = t.services.calls[0].state;
        // At the sound the pile is already restored while slot x is still hidden.
        EXPECT_EQ(at_sound.board.img_dealt, before.board.img_dealt);
        EXPECT_EQ(at_sound.vars.TopRank, before.vars.TopRank);
        EXPECT_FALSE(at_sound.board.img_row1[x].visible);

        GameState expected = before;
        expected.vars.UndoSlot = x;
        expected.vars.UndoTopRank = before.vars.TopRank;
        expected.board.img_undobuffer.picture = before.board.img_dealt.picture;
        expected.board.img_undo.visible = false;
        EXPECT_EQ(t.game.State(), expected);
        EXPECT_EQ(t.game.Board().img_row1[x], (ImageModel{deal.deck[x], true, true}));
        // Slot 1 is the top of its column and has no slot above it to disable again.
        if (x > 1) {
            EXPECT_FALSE(t.game.Board().img_row1[x - 1].enabled);
        }

        // Replaying the restored card must give back exactly the state after the original move,
        // undo record included.
        t.game.img_row1_Click(x);
        EXPECT_EQ(t.game.State(), played);
    }
}

// Every card but the last plays with one sound. The last card plays with a sound and then a win
// call.
TEST(Win, TheLastBoardCardWinsWithCardsLeftInTheStock) {
    const WinnableDeal deal = MakeWinningDeal();
    Table t(deal.deck);
    t.game.mnu_deal_Click();
    for (std::size_t i = 0; i + 1 < deal.plan.size(); ++i) {
        const std::int16_t x = deal.plan[i];
        SCOPED_TRACE(x);
        t.services.calls.clear();
        t.game.img_row1_Click(x);
        ASSERT_EQ(t.services.Kinds(), Kinds{Kind::kSound});
        // Uncovering: the card above becomes clickable; a column's top card leaves none.
        if (IsTopSlot(x)) {
            EXPECT_FALSE(t.game.Board().img_row1[x].enabled);
        } else {
            EXPECT_TRUE(t.game.Board().img_row1[x - 1].enabled);
        }
    }
    EXPECT_EQ(t.vars.GameOver, kFalse);

    t.services.calls.clear();
    t.game.img_row1_Click(deal.plan.back());
    ASSERT_EQ(t.services.Kinds(), (Kinds{Kind::kSound, Kind::kWin}));
    const GameState& at_win = t.services.calls[1].state;
    EXPECT_EQ(at_win.vars.GameOver, kTrue);
    EXPECT_EQ(at_win.board.img_dealt.picture, deal.deck[deal.plan.back()]);

    // Nothing changes after the win call. The stock keeps all 16 cards because the plan never
    // turns one.
    const GameState won = t.game.State();
    EXPECT_EQ(won, at_win);
    EXPECT_TRUE(won.board.img_undo.visible);
    EXPECT_TRUE(won.board.img_deck.visible);
    EXPECT_EQ(won.board.lbl_counter, 16);

    // The board stays cleared: the undo button and the stock take no more effect.
    t.services.calls.clear();
    // Both controls are still visible after the win, yet neither has any effect.
    t.game.img_undo_DragDrop();
    t.game.img_deck_Click();
    EXPECT_EQ(t.game.State(), won);
    EXPECT_TRUE(t.services.calls.empty());
}

// However long the sound, a play costs no copy of it: the deal, a move, an undo and a stock card
// all hand over the very bytes loaded at start-up.
TEST(Sound, EveryPlayHandsOverTheLoadedBytesThemselves) {
    // The sound text is arbitrary bytes. Each recorded call must point at the very object stored
    // at start-up.
    const WinnableDeal deal = MakeWinningDeal();
    Table t(deal.deck, "not a WAV, yet kept and handed over all the same");
    const std::string* loaded = t.vars.DealSound.get();
    t.game.mnu_deal_Click();
    Play(t, deal, 0, 2);
    t.game.img_undo_DragDrop();
    t.game.img_deck_Click();
    // The calls are one pause, two deal sounds, two moves, one undo and one stock turn.
    ASSERT_EQ(t.services.Kinds(), (Kinds{Kind::kPause, Kind::kSound, Kind::kSound, Kind::kSound,
                                         Kind::kSound, Kind::kSound, Kind::kSound}));
    // Index 0 is the pause, which carries no sound.
    for (std::size_t i = 1; i < t.services.calls.size(); ++i) {
        EXPECT_EQ(t.services.calls[i].sound.get(), loaded) << "sound " << i;
    }
    EXPECT_EQ(t.vars.DealSound.get(), loaded);
    EXPECT_EQ(*loaded, "not a WAV, yet kept and handed over all the same");
}

// With an empty sound only the pause is recorded. DeckPosition 37 shows the stock turn still
// happened, and Play's own checks show the moves still happened.
TEST(Sound, EmptyDealingSoundPlaysNothing) {
    const WinnableDeal deal = MakeWinningDeal();
    Table t(deal.deck, "");
    t.game.mnu_deal_Click();
    Play(t, deal, 0, 2);
    t.game.img_undo_DragDrop();
    t.game.img_deck_Click();
    EXPECT_EQ(t.vars.DeckPosition, 37);
    EXPECT_EQ(t.services.Kinds(), Kinds{Kind::kPause});
}

}  // namespace
}  // namespace tollvane
