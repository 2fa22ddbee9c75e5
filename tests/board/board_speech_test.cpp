#include "board/board_speech.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/deals.h"

namespace tollvane {
namespace {

// The deal of ChainDeal without shuffling: columns bottom to top 1: 2 3 4 5 6, 2: 7 8 9 10 J,
// 3: Q K 2 3 4, ..., all Spades first; the pile starts on the Ace of Spades and the stock's next
// cards are the Aces of Diamonds and Clubs.
class Played {
  public:
    Played() : random_(DrawsFor(ChainDeal(nullptr).deck)), game_(services_, random_) {
        game_.mnu_deal_Click();
    }

    // Presses in turn: a slot number, "S" the stock or "U" the undo button. Returns the board
    // as it was before the last press; `last` is that press, `was` how its element reacted then.
    BoardModel Press(const std::string& presses) {
        BoardModel before = game_.Board();
        std::size_t at = 0;
        while (at < presses.size()) {
            const std::size_t end = std::min(presses.find(' ', at), presses.size());
            const std::string press = presses.substr(at, end - at);
            at = end + 1;
            before = game_.Board();
            last = press == "S"   ? BoardElement::Stock()
                   : press == "U" ? BoardElement::Undo()
                                  : BoardElement::Slot(static_cast<std::int16_t>(std::stoi(press)));
            was = game_.ReactionTo(last);
            game_.Press(last);
        }
        return before;
    }

    BoardElement last;
    Reaction was = Reaction::Acts;

    const Game& game() const { return game_; }

  private:
    SilentServices services_;
    ScriptedRandom random_;
    Game game_;
};

std::string Stocks(int n) {
    std::string presses;
    for (int i = 0; i < n; ++i) {
        presses += i == 0 ? "S" : " S";
    }
    return presses;
}

TEST(BoardSpeech, EachActionSaysItsResult) {
    struct Row {
        const char* why;
        std::string presses;  // after the deal; none for the deal's own result
        const char* phrase;
    };
    const Row rows[] = {
        {"the deal", "", "Ace of Spades on the pile, 16 cards in the stock."},
        {"a play uncovers the card above", "5", "2 of Spades onto the pile, 3 of Spades free."},
        {"a play empties its column", "5 4 3 2 1", "6 of Spades onto the pile, column 1 empty."},
        {"a free card that does not fit", "10", "7 of Spades does not fit on Ace of Spades."},
        {"nothing goes onto a King", "5 4 3 2 1 10 9 8 7 6 15 14 13",
         "2 of Diamonds does not fit on King of Spades."},
        {"a covered card took no press", "4", ""},
        {"a place without a card", "5 5", ""},
        {"a stock card", "S", "Ace of Diamonds on the pile, 15 cards left."},
        {"the last but one stock card", Stocks(15), "Queen of Hearts on the pile, 1 card left."},
        {"the last stock card", Stocks(16), "King of Hearts on the pile, the stock is empty."},
        {"an empty stock took no press", Stocks(17), ""},
        {"an undo", "5 U", "2 of Spades back on the board, Ace of Spades on the pile."},
        {"an undo that refills an emptied column", "5 4 3 2 1 U",
         "6 of Spades back on the board, 5 of Spades on the pile."},
        {"nothing to undo", "5 U U", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.why) + ": " + row.presses);
        Played played;
        const BoardModel before = played.Press(row.presses);
        const Game& game = played.game();
        if (row.presses.empty()) {
            EXPECT_EQ(DealResult(game), row.phrase);
        } else {
            EXPECT_EQ(PressResult(game, played.last, played.was, before), row.phrase);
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
    class Pausing final : public GameServices {
      public:
        void PlaySoundData(std::shared_ptr<const std::string>) override {}
        void Pause(float) override { onPause(); }
        void ShowWinWindow() override {}
        std::function<void()> onPause;
    };
    Pausing services;
    ScriptedRandom random(DrawsFor(ChainDeal(nullptr).deck));
    Game game(services, random);
    game.StartUp("", "");
    int pauses = 0;
    services.onPause = [&] {
        ++pauses;
        EXPECT_EQ(SlotDescription(game, 5), std::nullopt);
        EXPECT_EQ(SlotDescription(game, 4), "covered");
        EXPECT_EQ(Description(game, BoardElement::Stock()), std::nullopt);
        EXPECT_EQ(Description(game, BoardElement::Undo()), std::nullopt);
    };
    game.mnu_deal_Click();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(Description(game, BoardElement::Slot(5)), "fits on Ace of Spades");
    EXPECT_EQ(Description(game, BoardElement::Slot(4)), "covered");
    EXPECT_EQ(Description(game, BoardElement::Stock()), "Ace of Spades on the pile");
}

TEST(BoardSpeech, StockAndPileNamesCountAsTheCounterDoes) {
    struct Row {
        int stockCards;
        const char* stock;
        const char* pile;
    };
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
        EXPECT_EQ("Discard pile: " + PileDescription(played.game()),
                  std::string(row.pile) + " on the pile");
    }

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
