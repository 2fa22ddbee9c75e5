#include "fixtures.h"

#include <array>
#include <sstream>

namespace tollvane {

namespace {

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

std::string StateText(const Module1& vars, const BoardModel& board) {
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
        for (std::int16_t slot = 5 * column - 4; slot <= 5 * column; ++slot) {
            const ImageModel& image = board.img_row1[slot];
            const std::string text = PictureText(image.picture) + (image.enabled ? "*" : "");
            out << ' ' << (image.visible ? text : "(" + text + ")");
        }
    }
    out << "\nstock " << (board.img_deck.visible ? "shown " : "hidden ")
        << PictureText(board.img_deck.picture) << ", pile " << PictureText(board.img_dealt.picture)
        << ", undo store " << PictureText(board.img_undobuffer.picture) << ", undo button "
        << (board.img_undo.visible ? "shown" : "hidden") << ", counter \"" << board.lbl_counter
        << "\"";
    return out.str();
}

void PrintTo(const State& state, std::ostream* os) {
    *os << "\n" << StateText(state.vars, state.board) << "\n";
}

void PrintTo(const BoardModel& board, std::ostream* os) {
    *os << "\n" << StateText(Module1{}, board) << "\n";
}

void PrintTo(const Module1& vars, std::ostream* os) {
    *os << "\n" << StateText(vars, BoardModel{}) << "\n";
}

void RecordingServices::PlaySoundData(const std::string& data) {
    Record(ServiceCall::Kind::kSound, data, 0);
}

void RecordingServices::Pause(float seconds) {
    Record(ServiceCall::Kind::kPause, {}, seconds);
    if (on_pause) {
        on_pause();
    }
}

void RecordingServices::ShowWinWindow() {
    Record(ServiceCall::Kind::kWin, {}, 0);
}

std::vector<ServiceCall::Kind> RecordingServices::Kinds() const {
    std::vector<ServiceCall::Kind> kinds;
    for (const ServiceCall& call : calls) {
        kinds.push_back(call.kind);
    }
    return kinds;
}

void RecordingServices::Record(ServiceCall::Kind kind, std::string sound, float seconds) {
    ServiceCall call{kind, std::move(sound), seconds, {}, false};
    if (game != nullptr) {
        call.dealing = game->Dealing();
        if (record_state) {
            call.state = Snapshot(*game);
        }
    }
    calls.push_back(std::move(call));
}

Table::Table(const std::vector<Card>& deck) : random(DrawsFor(deck)) {
    services.game = &game;
    vars.DealSound = "deal";
    game.InitNewGame();
    vars.GameOver = kTrue;
}

std::vector<Card> MixedDeck() {
    return ParseDeck(
        "19 46 45 1 15 49 17 2 38 43 22 21 25 7 13 42 10 51 14 35 41 26 44 28 6 33 31 40 30 34 "
        "5 3 48 11 4 52 39 16 37 47 18 27 29 24 36 12 20 32 8 50 23 9");
}

std::vector<Card> DeckWith(std::initializer_list<std::pair<int, Card>> placed) {
    std::vector<Card> deck(kCardCount + 1, 0);
    std::array<bool, kCardCount + 1> used{};
    for (const auto& [position, card] : placed) {
        deck.at(position) = card;
        used.at(card) = true;
    }
    Card next = 1;
    for (std::size_t position = 1; position < deck.size(); ++position) {
        if (deck[position] != 0) {
            continue;
        }
        while (used[next]) {
            ++next;
        }
        deck[position] = next;
        used[next] = true;
    }
    return deck;
}

WinnableDeal MakeWinningDeal() {
    // Ranks up to the Queen, down to the Ace, up again and two steps down: 36 cards, no rank
    // more than four times, each one off its neighbour.
    std::vector<int> walk;
    for (int rank = 1; rank <= 12; ++rank) {
        walk.push_back(rank);
    }
    for (int rank = 11; rank >= 1; --rank) {
        walk.push_back(rank);
    }
    for (int rank = 2; rank <= 12; ++rank) {
        walk.push_back(rank);
    }
    walk.push_back(11);
    walk.push_back(10);

    std::vector<std::int16_t> plan;
    for (std::int16_t column = 1; column <= kColumnCount; ++column) {
        for (std::int16_t slot = 5 * column; slot > 5 * column - 5; --slot) {
            plan.push_back(slot);
        }
    }
    return LayOut(std::move(plan), walk, nullptr);
}

}  // namespace tollvane
