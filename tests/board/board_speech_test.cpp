/*
 * Tests the speech layer that turns the game's outcomes and board state into spoken phrases and
 * element descriptions. Positions come from two sources: text notation read by ParsePosition, or
 * presses replayed on the scripted ChainDeal through the Played helper. The results of Phrase,
 * SlotDescription, Description, StockName, PileName and PileDescription are then compared with
 * fixed strings. The outcome table also ties a win to the last call recorded by the services. A
 * services object that pauses is used to look at descriptions in the middle of a deal.
 */
#include "board/board_speech.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/position.h"
#include "tests/common/deals.h"
#include "tests/common/recording_services.h"

namespace tollvane {
namespace {

// The deal of ChainDeal without shuffling: columns bottom to top 1: 2 3 4 5 6, 2: 7 8 9 10 J,
// 3: Q K 2 3 4, ..., all Spades first; the pile starts on the Ace of Spades and the stock's next
// cards are the Aces of Diamonds and Clubs.
class Played {
  public:
    // random_ replays the ChainDeal draws, so every Played starts from the deal described above.
    // game_ is given services_ and random_, which are declared before it and so are already built.
    // The deal is made here so that each test's presses start from the dealt board.
    Played() : random_(DrawsFor(ChainDeal(nullptr).deck)), game_(services_, random_) {
        game_.mnu_deal_Click();
    }

    // Presses in turn: a slot number, "S" the stock or "U" the undo button.
    void Press(const std::string& presses) {
        // Splits on single spaces: "5 4 U" gives the tokens 5, 4 and U. For the last token find
        // returns npos, which std::min clamps to the string's end. An empty string presses
        // nothing, which the tests use for the dealt board as it stands.
        std::size_t at = 0;
        while (at < presses.size()) {
            const std::size_t end = std::min(presses.find(' ', at), presses.size());
            const std::string press = presses.substr(at, end - at);
            at = end + 1;
            // Any token other than S or U goes through std::stoi, so a token that is not a number
            // throws instead of pressing anything.
            game_.Press(press == "S" ? BoardElement::Stock()
                        : press == "U"
                            ? BoardElement::Undo()
                            : BoardElement::Slot(static_cast<std::int16_t>(std::stoi(press))));
        }
    }

    const Game& game() const { return game_; }

  private:
    // Declaration order matters: game_ is built from the two members above it.
    SilentServices services_;
    ScriptedRandom random_;
    Game game_;
};

// Builds n stock presses for Played::Press: 3 gives "S S S", and 0 gives an empty string that
// presses nothing.
std::string Stocks(int n) {
    std::string presses;
    for (int i = 0; i < n; ++i) {
        presses += i == 0 ? "S" : " S";
    }
    return presses;
}

// ChainDeal's position with columns 1 and 3 as given, the others as dealt, and then the pile
// and the stock.
std::string Chain(const char* column1, const char* column3, const char* pileAndStock) {
    // Columns are joined by " / ", and " | " separates the board from the pile and stock. In these
    // positions a card in parentheses has been played, as twoPlayed's (2S) with the pile on the 2
    // of Spades shows.
    return std::string(column1) + " / JS 10S 9S 8S 7S / " + column3 +
           " / 9D 8D 7D 6D 5D / 2C KD QD JD 10D / 7C 6C 5C 4C 3C / QC JC 10C 9C 8C | " +
           pileAndStock;
}

// Column 1 and column 3 as dealt, followed by the pile and stock right after the deal.
constexpr const char* kFull1 = "6S 5S 4S 3S 2S";
constexpr const char* kFull3 = "4D 3D 2D KS QS";
constexpr const char* kOnAce = "pile AS | turned AS | stock AD AC KC ...";

// ChainDeal's position with every column but the last played.
std::string Column7(const char* column7, const char* pileAndStock) {
    // Every card of the first six columns is in parentheses, so only column 7 and the pile decide
    // each case.
    std::string position =
        "(6S) (5S) (4S) (3S) (2S) / (JS) (10S) (9S) (8S) (7S) / (4D) (3D) (2D) (KS) (QS) / "
        "(9D) (8D) (7D) (6D) (5D) / (2C) (KD) (QD) (JD) (10D) / (7C) (6C) (5C) (4C) (3C) / ";
    position += column7;
    position += " | ";
    position += pileAndStock;
    return position;
}

// Position, press, what the game did, and what the player hears of it.
TEST(BoardSpeech, EachActionSaysWhatItDid) {
    using O = Outcome;
    using R = Reaction;
    // Cards are named by rank and suit. Rank 1 is the Ace and rank 13 the King, so S(13) below is
    // the King of Spades.
    const Card AS = CardOf(1, Suit::Spades), AD = CardOf(1, Suit::Diamonds);
    const auto S = [](int rank) { return CardOf(static_cast<std::int16_t>(rank), Suit::Spades); };
    const Card twoD = CardOf(2, Suit::Diamonds), QH = CardOf(12, Suit::Hearts);
    const Card KH = CardOf(13, Suit::Hearts), QC = CardOf(12, Suit::Clubs);
    struct Row {
        const char* why;
        const char* position;
        const char* press;  // a slot, S the stock, U the undo button, D a deal
        Outcome outcome;
        const char* phrase;
    };
    // The 2 of Spades from slot 5 has gone onto the Ace. The undo entry names the card that an
    // undo puts back on the pile, as the undo row expects.
    const std::string twoPlayed =
        Chain("6S 5S 4S 3S (2S)", kFull3, "pile 2S undo AS | turned AS | stock AD AC KC ...");
    const std::string dealt = Chain(kFull1, kFull3, kOnAce);
    const std::string oneInColumn =
        Chain("6S (5S) (4S) (3S) (2S)", kFull3, "pile 5S | turned AS | stock AD AC KC ...");
    const std::string kingOnTop =
        Chain(kFull1, "4D 3D 2D (KS) (QS)", "pile KS | turned AS | stock ...");
    // The turned list holds the pile's first Ace plus 14 stock cards, so 2 of the 16 stock cards
    // remain. The next two positions have turned 15 and then all 16.
    const std::string twoInStock =
        Chain(kFull1, kFull3,
              "pile JH | turned AS AD AC KC AH 2H 3H 4H 5H 6H 7H 8H 9H 10H JH | stock ...");
    const std::string oneInStock =
        Chain(kFull1, kFull3,
              "pile QH | turned AS AD AC KC AH 2H 3H 4H 5H 6H 7H 8H 9H 10H JH QH | stock ...");
    const std::string stockEmpty =
        Chain(kFull1, kFull3,
              "pile KH | turned AS AD AC KC AH 2H 3H 4H 5H 6H 7H 8H 9H 10H JH QH KH | stock");
    const std::string columnPlayed =
        Chain("(6S) (5S) (4S) (3S) (2S)", kFull3, "pile 6S undo 5S | turned AS | stock ...");
    const std::string lastOnBoard =
        Column7("QC (JC) (10C) (9C) (8C)", "pile JC undo 10C | turned AS | stock ...");
    const std::string allPlayed =
        Column7("(QC) (JC) (10C) (9C) (8C)", "pile QC undo JC | turned AS | stock ...");
    // Each row starts a fresh game from its position. D deals anew from the scripted deck whatever
    // the position, so the deal row expects the Ace of Spades and 16 stock cards. In the misfit
    // row, slot 10 holds the 7 of Spades.
    const std::vector<Row> rows = {
        {"a deal", twoPlayed.c_str(), "D", O::Dealt(AS, 16),
         "Ace of Spades on the pile, 16 cards in the stock."},
        {"a play uncovers the card above", dealt.c_str(), "5", O::Played(S(2), 5, S(3)),
         "2 of Spades onto the pile, 3 of Spades free."},
        {"a play empties its column", oneInColumn.c_str(), "1", O::Played(S(6), 1, 0),
         "6 of Spades onto the pile, column 1 empty."},
        {"a free card that does not fit", dealt.c_str(), "10", O::Misfit(S(7), 10, AS),
         "7 of Spades does not fit on Ace of Spades."},
        {"nothing goes onto a King", kingOnTop.c_str(), "13", O::Misfit(twoD, 13, S(13)),
         "2 of Diamonds does not fit on King of Spades."},
        {"a covered card", dealt.c_str(), "4", O::Nothing(R::Covered), ""},
        {"a place without a card", twoPlayed.c_str(), "5", O::Nothing(R::Empty), ""},
        {"a stock card", dealt.c_str(), "S", O::Turned(AD, 15),
         "Ace of Diamonds on the pile, 15 cards left."},
        {"the last but one stock card", twoInStock.c_str(), "S", O::Turned(QH, 1),
         "Queen of Hearts on the pile, 1 card left."},
        {"the last stock card", oneInStock.c_str(), "S", O::Turned(KH, 0),
         "King of Hearts on the pile, the stock is empty."},
        {"an empty stock", stockEmpty.c_str(), "S", O::Nothing(R::Empty), ""},
        {"an undo", twoPlayed.c_str(), "U", O::Undone(S(2), 5, AS),
         "2 of Spades back on the board, Ace of Spades on the pile."},
        {"an undo that refills an emptied column", columnPlayed.c_str(), "U",
         O::Undone(S(6), 1, S(5)), "6 of Spades back on the board, 5 of Spades on the pile."},
        {"nothing to undo", dealt.c_str(), "U", O::Nothing(R::Empty), ""},
        {"the board's last card", lastOnBoard.c_str(), "31", O::Won(QC, 31),
         "Queen of Clubs onto the pile, column 7 empty."},
        {"the stock after a win", allPlayed.c_str(), "S", O::Nothing(R::NoGame), ""},
        {"the undo button after a win", allPlayed.c_str(), "U", O::Nothing(R::NoGame), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.why) + ": " + row.press + " in " + row.position);
        // A row whose notation does not parse stops the test here, instead of running on a default
        // game.
        const std::optional<GameState> position = ParsePosition(row.position);
        ASSERT_TRUE(position.has_value()) << "not a position";
        RecordingServices services;
        // Only the deal row uses these draws; the other rows play from the parsed position.
        ScriptedRandom random(DrawsFor(ChainDeal(nullptr).deck));
        Game game(services, random, *position);
        const std::string press = row.press;
        // Presses are sent as in Played::Press, with D calling the deal menu handler directly.
        const Outcome outcome =
            press == "D"   ? game.mnu_deal_Click()
            : press == "S" ? game.Press(BoardElement::Stock())
            : press == "U"
                ? game.Press(BoardElement::Undo())
                : game.Press(BoardElement::Slot(static_cast<std::int16_t>(std::stoi(press))));
        EXPECT_EQ(outcome, row.outcome);
        // Every Nothing outcome in the table, whatever its reaction, expects an empty phrase.
        EXPECT_EQ(Phrase(outcome), row.phrase);
        // A win is told to the win window as it is told to its caller.
        const bool won = outcome.kind == Outcome::Kind::Won;
        // A win must be the services' last call, and no other outcome may leave a win call last.
        // The win window must receive the same outcome that the press returned.
        ASSERT_EQ(!services.calls.empty() && services.calls.back().kind == ServiceCall::Kind::kWin,
                  won);
        if (won) {
            EXPECT_EQ(services.calls.back().won, outcome);
        }
    }
}

TEST(BoardSpeech, TheFocusTellsWhatTheEyeSees) {
    struct Row {
        const char* why;
        std::string presses;
        std::int16_t slot;
        const char* description;
    };
    // Each row plays its presses on a fresh Played deal. For the King row: 5 4 3 2 1 plays the 2
    // to 6 of Spades, 10 9 8 7 6 the 7 to Jack, and 15 and 14 the Queen and King. That leaves the
    // King on the pile and the 2 of Diamonds free in slot 13. In the undo row, 5 4 plays the 2 and
    // 3 and U returns the 3 to slot 4.
    const Row rows[] = {
        {"a free card that fits", "", 5, "fits on Ace of Spades"},
        {"a free card that does not", "", 10, "does not fit on Ace of Spades"},
        {"a card taken back fits again", "5 4 U", 4, "fits on 2 of Spades"},
        {"a covered card", "", 4, "covered"},
        {"the top card of a full column", "", 1, "covered"},
        {"a played card's place", "5", 5, ""},
        {"nothing fits on a King", "5 4 3 2 1 10 9 8 7 6 15 14", 13,
         "does not fit on King of Spades"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.why) + ": " + row.presses);
        Played played;
        played.Press(row.presses);
        EXPECT_EQ(SlotDescription(played.game(), row.slot), row.description);
    }
}

// During the deal's pause the pile has no card yet: a free card's description, and the stock's
// and the undo button's, wait for it, so that a deal changes each once, not to "covered" (or
// nothing) and then to what it fits on. A covered card is told as covered from the moment it is
// laid.
TEST(BoardSpeech, ADealDescribesEachElementOnce) {
    // Only Pause does anything here: it runs onPause, so the test can inspect the board in the
    // middle of a deal.
    class Pausing final : public GameServices {
      public:
        void PlaySoundData(std::shared_ptr<const std::string>) override {}
        void Pause(float) override { onPause(); }
        void ShowWinWindow(const Outcome&) override {}
        std::function<void()> onPause;
    };
    Pausing services;
    ScriptedRandom random(DrawsFor(ChainDeal(nullptr).deck));
    Game game(services, random);
    game.StartUp("", "");
    // onPause is set after StartUp, so pauses counts only what the deal does.
    int pauses = 0;
    services.onPause = [&] {
        ++pauses;
        // At the pause, the free card, the stock and the undo button have no description at all,
        // while a covered card already reads "covered".
        EXPECT_EQ(SlotDescription(game, 5), std::nullopt);
        EXPECT_EQ(SlotDescription(game, 4), "covered");
        EXPECT_EQ(Description(game, BoardElement::Stock()), std::nullopt);
        EXPECT_EQ(Description(game, BoardElement::Undo()), std::nullopt);
    };
    game.mnu_deal_Click();
    // Exactly one pause per deal, so the checks above ran once.
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(Description(game, BoardElement::Slot(5)), "fits on Ace of Spades");
    EXPECT_EQ(Description(game, BoardElement::Slot(4)), "covered");
    // Once the deal has finished, the stock's description names the pile's card.
    EXPECT_EQ(Description(game, BoardElement::Stock()), "Ace of Spades on the pile");
}

TEST(BoardSpeech, StockAndPileNamesCountAsTheCounterDoes) {
    struct Row {
        int stockCards;
        const char* stock;
        const char* pile;
    };
    // stockCards is the number of stock presses after the deal. After 14 of the 16, 2 cards remain
    // and the pile shows the 14th turned card, the Jack of Hearts.
    const Row rows[] = {{0, "Stock, 16 cards", "Discard pile: Ace of Spades"},
                        {14, "Stock, 2 cards", "Discard pile: Jack of Hearts"},
                        {15, "Stock, 1 card", "Discard pile: Queen of Hearts"},
                        {16, "Stock, 0 cards", "Discard pile: King of Hearts"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stockCards);
        Played played;
        played.Press(Stocks(row.stockCards));
        EXPECT_EQ(StockName(played.game()), row.stock);
        EXPECT_EQ(PileName(played.game()), row.pile);
        // PileDescription is the pile's card followed by " on the pile", so the prefixed form
        // equals the name plus that suffix.
        EXPECT_EQ("Discard pile: " + PileDescription(played.game()),
                  std::string(row.pile) + " on the pile");
    }

    // A game that is started but never dealt. The whole 52-card deck counts as stock, the pile is
    // empty and has no description. The ScriptedRandom gets no draws, and no deal follows.
    SilentServices services;
    ScriptedRandom random;
    Game fresh(services, random);
    fresh.StartUp("", "");
    EXPECT_EQ(StockName(fresh), "Stock, 52 cards");
    EXPECT_EQ(PileName(fresh), "Discard pile: empty");
    EXPECT_EQ(PileDescription(fresh), "");
}

}  // namespace
}  // namespace tollvane
