#include "board/board_speech.h"

#include <QMenu>
#include <QTimer>
#include <QWidget>

#include "board/announcer.h"

namespace tollvane {

namespace {

// The count as the counter shows it.
std::string Cards(const std::string& count) {
    return count + (count == "1" ? " card" : " cards");
}

std::string Top(const Game& game) {
    return CardName(game.Board().img_dealt.picture);
}

std::string OnThePile(const Game& game) {
    return Top(game) + " on the pile";
}

const std::string& LeftInStock(const Game& game) {
    return game.Board().lbl_counter;
}

bool Fits(const Game& game, std::int16_t slot) {
    return MoveStep(RankOf(game.Board().img_row1[slot].picture), game.Vars().TopRank) != 0;
}

std::string StockResult(const Game& game) {
    const std::string& left = LeftInStock(game);
    return OnThePile(game) + ", " + (left == "0" ? "the stock is empty." : Cards(left) + " left.");
}

std::string CardResult(const Game& game, const BoardModel& before, std::int16_t slot) {
    const std::string card = CardName(before.img_row1[slot].picture);
    if (game.Board().img_row1[slot].visible) {
        return card + " does not fit on " + Top(game) + ".";
    }
    const std::int16_t column = ColumnOf(slot);
    const std::int16_t free = FreeCards(game)[column];
    return card + " onto the pile, " +
           (free != 0 ? CardName(game.Board().img_row1[free].picture) + " free."
                      : "column " + std::to_string(column) + " empty.");
}

std::string UndoResult(const Game& game, const BoardModel& before) {
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        if (!before.img_row1[s].visible && game.Board().img_row1[s].visible) {
            return CardName(game.Board().img_row1[s].picture) + " back on the board, " +
                   OnThePile(game) + ".";
        }
    }
    return {};
}

// The menu's name and the item it opens on.
QString MenuPhrase(const QMenu& menu) {
    QString said = menu.accessibleName() + QStringLiteral(" menu");
    if (const QAction* item = menu.activeAction()) {
        said += QStringLiteral(", ") + item->text().remove(QLatin1Char('&'));
    }
    return said;
}

}  // namespace

Narrator::Narrator(const Game& game, QWidget* window)
    : game_(game), announcer_(new Announcer(window)) {}

void Narrator::Begin(std::optional<BoardElement> element) {
    const bool acts = element ? game_.Reacts(*element) : game_.CanDeal();
    underway_.push_back({element, acts, game_.Board()});
}

void Narrator::End() {
    Say(underway_.back());
    underway_.pop_back();
}

void Narrator::SayBeforeWinWindow() {
    if (!underway_.empty()) {
        Say(underway_.back());
    }
}

void Narrator::Say(Action& action) {
    if (action.said || !action.acts) {
        return;
    }
    action.said = true;
    const std::string phrase =
        action.element ? PressResult(game_, *action.element, Reaction::Acts, action.before)
                       : DealResult(game_);
    announcer_->Say(QString::fromStdString(phrase));
}

void Narrator::Describe(const ElementTable& elements, QWidget* pile) const {
    const auto set = [](QWidget* widget, const std::string& name,
                        const std::optional<std::string>& description) {
        const QString n = QString::fromStdString(name);
        if (widget->accessibleName() != n) {
            widget->setAccessibleName(n);
        }
        if (!description) {
            return;
        }
        const QString d = QString::fromStdString(*description);
        if (widget->accessibleDescription() != d) {
            widget->setAccessibleDescription(d);
        }
    };
    for (const ElementTable::Row& row : elements.Rows()) {
        set(row.widget, Name(game_, row.element), Description(game_, row.element));
    }
    set(pile, PileName(game_), "");
}

void Narrator::NameMenu(QMenu* menu, const QString& name) const {
    menu->setAccessibleName(name);
    Announcer* announcer = announcer_;
    QObject::connect(menu, &QMenu::aboutToShow, announcer, [announcer, menu] {
        QTimer::singleShot(0, menu, [announcer, menu] { announcer->Say(MenuPhrase(*menu)); });
    });
}

std::string DealResult(const Game& game) {
    return OnThePile(game) + ", " + Cards(LeftInStock(game)) + " in the stock.";
}

std::string PressResult(const Game& game, BoardElement element, Reaction was,
                        const BoardModel& before) {
    if (was != Reaction::Acts) {
        return {};
    }
    switch (element.kind) {
        case BoardElement::Kind::Stock:
            return StockResult(game);
        case BoardElement::Kind::Undo:
            return UndoResult(game, before);
        case BoardElement::Kind::Slot:
            break;
    }
    return CardResult(game, before, element.slot);
}

std::string StockName(const Game& game) {
    return "Stock, " + Cards(LeftInStock(game));
}

std::string PileName(const Game& game) {
    const std::string top = Top(game);
    return "Discard pile: " + (top.empty() ? std::string("empty") : top);
}

std::optional<std::string> SlotDescription(const Game& game, std::int16_t slot) {
    switch (game.ReactionTo(BoardElement::Slot(slot))) {
        case Reaction::Acts:
            return (Fits(game, slot) ? "fits on " : "does not fit on ") + Top(game);
        case Reaction::Covered:
            return "covered";
        case Reaction::Dealing:
            return std::nullopt;
        case Reaction::NoGame:
        case Reaction::Empty:
            break;
    }
    return "";
}

std::string Name(const Game& game, BoardElement element) {
    switch (element.kind) {
        case BoardElement::Kind::Stock:
            return StockName(game);
        case BoardElement::Kind::Undo:
            return "Undo last move";
        case BoardElement::Kind::Slot:
            break;
    }
    const std::int16_t picture = game.Board().img_row1[element.slot].picture;
    return picture > 0 ? CardName(picture) : "Empty place";
}

std::optional<std::string> Description(const Game& game, BoardElement element) {
    if (element.IsSlot()) {
        return SlotDescription(game, element.slot);
    }
    if (game.ReactionTo(element) == Reaction::Dealing) {
        return std::nullopt;
    }
    return PileDescription(game);
}

std::string PileDescription(const Game& game) {
    const std::string top = Top(game);
    return top.empty() ? std::string() : OnThePile(game);
}

}  // namespace tollvane
