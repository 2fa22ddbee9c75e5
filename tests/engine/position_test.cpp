/*
 * Tests the text form of a position. PositionText writes a GameState as seven five-card columns
 * separated by slashes, then the pile, the turned card and the stock. ParsePosition reads such a
 * text back, returning nullopt for texts that play could not reach. Comparisons go through
 * Readable, which drops what the text does not carry. A random-play test checks that every written
 * position reads back and that a Game built from the read state answers presses exactly as the
 * original game does.
 */
#include "engine/position.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fixtures.h"

namespace tollvane {
namespace {

// ChainDeal just dealt.
constexpr const char* kChainDealt =
    "6S 5S 4S 3S 2S / JS 10S 9S 8S 7S / 4D 3D 2D KS QS / 9D 8D 7D 6D 5D / 2C KD QD JD 10D / "
    "7C 6C 5C 4C 3C / QC JC 10C 9C 8C | pile AS | turned AS | stock AD AC KC AH 2H 3H 4H 5H 6H "
    "7H 8H 9H 10H JH QH KH";

// What a position text holds: the state without what play leaves behind unread (the undo record
// once the button is gone, the ranks of cards not yet turned) and without what is not play.
GameState Readable(GameState state) {
    // Once the undo button is hidden the text carries no undo record, so that record is cleared
    // here.
    if (!state.board.img_undo.visible) {
        state.vars.UndoSlot = 0;
        state.vars.UndoTopRank = 0;
        state.board.img_undobuffer.picture = kNoPicture;
    }
    // Ranks past DeckPosition belong to stock cards not yet turned, which the text does not
    // record.
    for (std::size_t p = static_cast<std::size_t>(state.vars.DeckPosition) + 1;
         p < state.vars.CardRank.size(); ++p) {
        state.vars.CardRank[p] = 0;
    }
    // The sound, its path and the help topic are not part of play.
    state.vars.DealSound = nullptr;
    state.vars.SoundPath.clear();
    state.vars.HelpTopic = 0;
    return state;
}

// Every card 1..kCardCount round-trips through its code, and card 0 has an empty code. Malformed
// codes parse as 0: a wrong length, an unknown rank or suit, lowercase, spaces or brackets.
TEST(Position, CardCodesNameEachCardOnce) {
    for (Card card = 1; card <= kCardCount; ++card) {
        SCOPED_TRACE(card);
        EXPECT_EQ(ParseCardCode(CardCode(card)), card);
    }
    EXPECT_EQ(CardCode(CardOf(10, Suit::Diamonds)), "10D");
    EXPECT_EQ(CardCode(CardOf(1, Suit::Hearts)), "AH");
    EXPECT_EQ(CardCode(0), "");
    for (const char* bad : {"", "A", "1S", "11S", "AX", "as", "KS ", "(KS)"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ParseCardCode(bad), 0);
    }
}

TEST(Position, ADealReadsAsItWasWritten) {
    Table t(ChainDeal(nullptr).deck);
    t.game.mnu_deal_Click();
    EXPECT_EQ(PositionText(t.game.State()), kChainDealt);
    const std::optional<GameState> read = ParsePosition(kChainDealt);
    ASSERT_TRUE(read.has_value());
    // The parsed state equals the live state once Readable has dropped the unwritten parts.
    EXPECT_EQ(*read, Readable(t.game.State()));
    // The stock's shorthand: the cards not named, ascending, which in this deal they are.
    const std::string shorthand =
        "6S 5S 4S 3S 2S / JS 10S 9S 8S 7S / 4D 3D 2D KS QS / "
        "9D 8D 7D 6D 5D / 2C KD QD JD 10D / 7C 6C 5C 4C 3C / "
        "QC JC 10C 9C 8C | pile AS | turned AS | stock ...";
    // "stock ..." stands for the unnamed cards in ascending order, which here parses the same as
    // the full list.
    EXPECT_EQ(ParsePosition(shorthand), read);
}

// Over random play, every position reads back to the state it was written from, and a game
// started from the read state goes on as the original does.
TEST(Position, EveryPositionOfPlayReadsBackAndPlaysOnAlike) {
    // The fixed seed makes the 200 random games the same on every run.
    std::mt19937_64 rng(7);
    int positions = 0;
    for (int game = 0; game < 200; ++game) {
        Table t(ChainDeal(&rng).deck);
        t.game.mnu_deal_Click();
        for (int action = 0; action < 80 && t.vars.GameOver == kFalse; ++action) {
            const std::string text = PositionText(t.game.State());
            SCOPED_TRACE(text);
            const std::optional<GameState> read = ParsePosition(text);
            ASSERT_TRUE(read.has_value());
            ASSERT_EQ(*read, Readable(t.game.State()));
            // Writing the parsed state again reproduces the text exactly.
            ASSERT_EQ(PositionText(*read), text);
            ++positions;

            // The candidates are the stock, undo, each fitting and reacting slot entered four
            // times, and one random slot that may not react.
            const std::vector<BoardElement> reacting = [&] {
                std::vector<BoardElement> all = {BoardElement::Stock(), BoardElement::Undo()};
                for (std::int16_t s = 1; s <= kSlotCount; ++s) {
                    if (t.game.Fits(s) && t.game.Reacts(BoardElement::Slot(s))) {
                        // Playing cards is what reaches the positions worth reading.
                        all.insert(all.end(), 4, BoardElement::Slot(s));
                    }
                }
                all.push_back(BoardElement::Slot(static_cast<std::int16_t>(1 + rng() % 35)));
                return all;
            }();
            const BoardElement press = reacting[rng() % reacting.size()];
            SilentServices silent;
            ScriptedRandom none;
            // A fresh game built from the parsed state with silent services must return the same
            // result for the same press and then write the same text.
            Game copy(silent, none, *read);
            ASSERT_EQ(copy.Press(press), t.game.Press(press));
            ASSERT_EQ(PositionText(copy.State()), PositionText(t.game.State()));
        }
    }
    // Over 5000 positions show the random play got far enough into games.
    EXPECT_GT(positions, 5000);
}

TEST(Position, TextsThatPlayCannotReachAreRefused) {
    const std::string dealt = kChainDealt;
    // Replaces the first occurrence of from in the dealt text. The EXPECT flags a row whose from
    // string does not occur.
    const auto with = [&dealt](const std::string& from, const std::string& to) {
        std::string text = dealt;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Row {
        const char* why;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"a card twice", with("9S 8S", "9S 9S")},
        {"a card missing", with(" KH", "")},
        {"a card too many", with(" KH", " KH KH")},
        {"not a card", with("9S 8S", "9S 8X")},
        {"a column short", with("6S 5S 4S 3S 2S / ", "6S 5S 4S 3S / ")},
        {"six columns", with("6S 5S 4S 3S 2S / ", "6S 5S 4S 3S 2S ")},
        {"a card played above one still there", with("3S 2S", "(3S) 2S")},
        {"a pile card neither played nor turned last", with("pile AS", "pile 2S")},
        {"an undo with no card played", with("pile AS", "pile AS undo KS")},
        {"an undo onto a card still on the board",
         with("9C 8C | pile AS", "9C (8C) | pile 8C undo 9C")},
        {"no card turned", with("turned AS", "turned")},
        {"the fields out of order", with("| turned AS | stock", "| stock AS | turned")},
        {"no pile", with("pile AS | ", "")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.why) + ": " + row.text);
        EXPECT_EQ(ParsePosition(row.text), std::nullopt);
    }
    // The same undo text naming AS is accepted, so the refusal above comes from naming 9C, a card
    // still on the board.
    EXPECT_NE(ParsePosition(with("9C 8C | pile AS", "9C (8C) | pile 8C undo AS")), std::nullopt)
        << "the same with the Ace under the 8";
}

}  // namespace
}  // namespace tollvane
