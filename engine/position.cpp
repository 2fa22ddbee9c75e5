/*
 * Converts between a dealt game's state and its one-line text form, card by card through CardCode
 * and ParseCardCode. PositionText reads the board images, the pile, the undo card and the deck.
 * ParsePosition splits the line into four " | " fields and rebuilds the deck and board images from
 * them. It rejects text that names a card twice, leaves one out, or shows a pile or undo that play
 * cannot produce. Both use the deck layout where positions 1..kSlotCount hold the board slots and
 * the positions after them hold the stock in dealing order.
 */
#include "engine/position.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace tollvane {

namespace {

// Indexed by rank with [0] empty, so a rank is its own index; kSuits gives each suit's letter at
// its enum value.
constexpr std::string_view kRanks[] = {"",  "A", "2", "3",  "4", "5", "6",
                                       "7", "8", "9", "10", "J", "Q", "K"};
constexpr std::string_view kSuits = "SDCH";

// `text` split at each `separator`, empty pieces dropped.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        const std::size_t at = text.find(separator);
        const std::string_view piece = text.substr(0, at);
        // Leading, trailing or doubled separators give empty pieces that are dropped, so "a  b"
        // split at " " gives {"a", "b"} and empty text gives no pieces.
        if (!piece.empty()) {
            pieces.push_back(piece);
        }
        if (at == std::string_view::npos) {
            break;
        }
        text.remove_prefix(at + separator.size());
    }
    return pieces;
}

std::vector<std::string_view> Words(std::string_view text) {
    return Split(text, " ");
}

// The words of the field that begins with `name`, or nothing when it does not.
std::optional<std::vector<std::string_view>> Field(std::string_view field, std::string_view name) {
    std::vector<std::string_view> words = Words(field);
    // front() is read only after the emptiness check; a field that is just its name gives an empty
    // word list, which is how an empty stock reads.
    if (words.empty() || words.front() != name) {
        return std::nullopt;
    }
    words.erase(words.begin());
    return words;
}

std::optional<std::vector<Card>> Cards(const std::vector<std::string_view>& codes) {
    std::vector<Card> cards;
    for (std::string_view code : codes) {
        const Card card = ParseCardCode(code);
        if (card == 0) {
            return std::nullopt;
        }
        cards.push_back(card);
    }
    return cards;
}

void AppendCards(std::string& text, const std::vector<Card>& deck, std::size_t from,
                 std::size_t to) {
    // Both ends are inclusive; when from is past to, as for the stock once the position reaches
    // 52, nothing is appended.
    for (std::size_t p = from; p <= to; ++p) {
        text += ' ' + CardCode(deck[p]);
    }
}

}  // namespace

std::string CardCode(Card card) {
    if (card < 1 || card > kCardCount) {
        return {};
    }
    return std::string(kRanks[RankOf(card)]) + kSuits[static_cast<std::size_t>(SuitOf(card))];
}

Card ParseCardCode(std::string_view code) {
    if (code.size() < 2) {
        return 0;
    }
    // The suit is the last character and the rank is everything before it, so "10D" splits into
    // "10" and 'D'; an unknown suit letter falls through to 0 like an unknown rank.
    const std::size_t suit = kSuits.find(code.back());
    code.remove_suffix(1);
    for (std::int16_t rank = 1; rank <= kRanksPerSuit; ++rank) {
        if (suit != std::string_view::npos && kRanks[rank] == code) {
            return CardOf(rank, static_cast<Suit>(suit));
        }
    }
    return 0;
}

std::string PositionText(const GameState& state) {
    const Module1& vars = state.vars;
    const BoardModel& board = state.board;
    std::string text;
    for (std::int16_t column = 1; column <= kColumnCount; ++column) {
        if (column > 1) {
            text += " / ";
        }
        for (std::int16_t slot = TopSlot(column); slot <= BottomSlot(column); ++slot) {
            const ImageModel& image = board.img_row1[slot];
            const std::string code = CardCode(image.picture);
            text +=
                (slot == TopSlot(column) ? "" : " ") + (image.visible ? code : "(" + code + ")");
        }
    }
    text += " | pile " + CardCode(board.img_dealt.picture);
    // The undo card is written only while the undo button is shown, which gives ParsePosition its
    // three-word pile field.
    if (board.img_undo.visible) {
        text += " undo " + CardCode(board.img_undobuffer.picture);
    }
    const auto position = static_cast<std::size_t>(vars.DeckPosition);
    // Turned and stock are written only once the deck is full and at least one stock card has been
    // turned; otherwise the line ends after the pile.
    if (vars.Deck.size() == kCardCount + 1 && position > kSlotCount && position <= kCardCount) {
        text += " | turned";
        AppendCards(text, vars.Deck, kSlotCount + 1, position);
        text += " | stock";
        AppendCards(text, vars.Deck, position + 1, kCardCount);
    }
    return text;
}

std::optional<GameState> ParsePosition(std::string_view text) {
    // The fields must come in the order board, pile, turned, stock; one more or one fewer rejects
    // the text.
    const std::vector<std::string_view> fields = Split(text, " | ");
    if (fields.size() != 4) {
        return std::nullopt;
    }
    const std::vector<std::string_view> columns = Split(fields[0], " / ");
    if (columns.size() != kColumnCount) {
        return std::nullopt;
    }
    GameState state;
    Module1& vars = state.vars;
    BoardModel& board = state.board;
    vars.Deck.assign(kCardCount + 1, 0);
    std::array<bool, kCardCount + 1> named{};
    std::array<bool, kCardCount + 1> played{};
    // Succeeds only the first time a readable card appears: exchange sets the flag and returns its
    // old value, so a repeated or unparsable code fails.
    const auto name = [&named](Card card) {
        return card != 0 && !std::exchange(named[card], true);
    };

    int onBoard = 0;
    for (std::int16_t column = 1; column <= kColumnCount; ++column) {
        const std::vector<std::string_view> codes = Words(columns[column - 1]);
        if (codes.size() != kRowCount) {
            return std::nullopt;
        }
        bool below = false;  // a card above has been played: every card below it has too
        for (std::int16_t row = 1; row <= kRowCount; ++row) {
            std::string_view code = codes[row - 1];
            // Only a parenthesised code with something inside counts as played; "()" stays as it
            // is and then fails to parse.
            const bool gone = code.size() > 2 && code.front() == '(' && code.back() == ')';
            if (gone) {
                code = code.substr(1, code.size() - 2);
            } else if (below) {
                return std::nullopt;
            }
            // Carries the previous row's state, so "6S (5S) 4S ..." is rejected at 4S.
            below = gone;
            const Card card = ParseCardCode(code);
            if (!name(card)) {
                return std::nullopt;
            }
            const auto slot = static_cast<std::int16_t>(TopSlot(column) + row - 1);
            vars.Deck[slot] = card;
            played[card] = gone;
            // Counts the cards still on the board; zero later marks the game over.
            onBoard += gone ? 0 : 1;
            // A played card keeps the enabled flag its play left: set, unless it was its column's
            // last.
            const bool lowest = row == kRowCount || codes[row].front() == '(';
            // The fields are picture, visible and enabled; an unplayed card is enabled only as the
            // lowest one left, and codes[row] is the next row's code, read only above the last
            // row.
            board.img_row1[slot] = {card, !gone, gone ? !IsTopSlot(slot) : lowest};
        }
    }

    const std::optional<std::vector<std::string_view>> pile = Field(fields[1], "pile");
    const std::optional<std::vector<std::string_view>> turnedCodes = Field(fields[2], "turned");
    std::optional<std::vector<std::string_view>> stockCodes = Field(fields[3], "stock");
    if (!pile || !turnedCodes || !stockCodes || (pile->size() != 1 && pile->size() != 3) ||
        (pile->size() == 3 && (*pile)[1] != "undo")) {
        return std::nullopt;
    }
    // A final "..." adds every card not yet named, in ascending order, after the listed stock.
    const bool rest = !stockCodes->empty() && stockCodes->back() == "...";
    if (rest) {
        stockCodes->pop_back();
    }
    const std::optional<std::vector<Card>> turned = Cards(*turnedCodes);
    const std::optional<std::vector<Card>> stock = Cards(*stockCodes);
    if (!turned || !stock || turned->empty()) {
        return std::nullopt;
    }
    std::size_t position = kSlotCount;
    for (const std::vector<Card>* run : {&*turned, &*stock}) {
        for (Card card : *run) {
            // Turned cards and then stock cards fill the positions after the board slots; reaching
            // kCardCount before the increment means more than 52 cards were named.
            if (!name(card) || position == kCardCount) {
                return std::nullopt;
            }
            vars.Deck[++position] = card;
        }
    }
    for (Card card = 1; rest && card <= kCardCount; ++card) {
        if (!named[card]) {
            vars.Deck[++position] = card;
        }
    }
    // Falling short means a card was left out with no "..." to supply it.
    if (position != kCardCount) {
        return std::nullopt;
    }

    const Card top = ParseCardCode((*pile)[0]);
    // The top card must have been played from the board or be the last turned card, the only ways
    // a card reaches the pile.
    if (top == 0 || (!played[top] && top != turned->back())) {
        return std::nullopt;
    }
    const bool undo = pile->size() == 3;
    const Card under = undo ? ParseCardCode((*pile)[2]) : 0;
    if (undo) {
        const bool turnedCard = std::find(turned->begin(), turned->end(), under) != turned->end();
        // An undo needs a board play on top, over a different card that was on the pile earlier:
        // one played or one turned.
        if (!played[top] || under == 0 || under == top || (!played[under] && !turnedCard)) {
            return std::nullopt;
        }
    }

    vars.DeckSize = kCardCount;
    // For example, three turned cards give 35 + 3 = 38, and lbl_counter below becomes 52 - 38 = 14
    // cards left in the stock.
    vars.DeckPosition = static_cast<std::int16_t>(kSlotCount + turned->size());
    for (std::int16_t p = 1; p <= vars.DeckPosition; ++p) {
        vars.CardRank[p] = RankOf(vars.Deck[p]);
    }
    vars.DealtRank = RankOf(turned->back());
    vars.TopRank = RankOf(top);
    vars.GameOver = onBoard == 0 ? kTrue : kFalse;
    if (undo) {
        // Finds the board slot the top card was played from by matching it against the slot
        // positions.
        for (std::int16_t s = 1; s <= kSlotCount; ++s) {
            if (vars.Deck[s] == top) {
                vars.UndoSlot = s;
            }
        }
        vars.UndoTopRank = RankOf(under);
        board.img_undobuffer.picture = under;
    }
    board.img_undo.visible = undo;
    board.img_deck = {kCardBack, vars.DeckPosition < kCardCount, true};
    board.img_dealt.picture = top;
    board.lbl_counter = static_cast<std::int16_t>(kCardCount - vars.DeckPosition);
    return state;
}

}  // namespace tollvane
