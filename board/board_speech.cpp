/*
 * Turns the game's state and each action's outcome into the words a screen reader speaks and the
 * texts the board's widgets carry. Narrator keeps the game by reference and an Announcer it
 * creates as a child of the window. Say passes Phrase's text to the announcer, Describe pushes
 * Name and Description onto each widget of an ElementTable and onto the pile, and NameMenu ties a
 * menu's opening to an announcement. The free functions read the game afresh on each call and keep
 * no state.
 */
#include "board/board_speech.h"

#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "board/announcer.h"

namespace tollvane {

namespace {

// Shared by Name and ToolTip, so the button's name and tooltip match.
constexpr const char* kUndoName = "Undo last move";

// Cards(1) gives "1 card"; Cards(0) and Cards(16) take "cards".
std::string Cards(int count) {
    return std::to_string(count) + (count == 1 ? " card" : " cards");
}

std::string Top(const Game& game) {
    // PileName and PileDescription read an empty result as a pile without a card.
    return CardName(game.Board().img_dealt.picture);
}

std::string OnThePile(const std::string& card) {
    return card + " on the pile";
}

// The menu's name and the item it opens on.
QString MenuPhrase(const QMenu& menu) {
    // Ampersands are dropped so access-key marks are not spoken: "&Deal" becomes "Deal".
    QString said = menu.accessibleName() + QStringLiteral(" menu");
    // With no item active the phrase stays just "File menu".
    if (const QAction* item = menu.activeAction()) {
        said += QStringLiteral(", ") + item->text().remove(QLatin1Char('&'));
    }
    return said;
}

}  // namespace

// The window, as Qt parent, deletes the announcer; Narrator never does.
Narrator::Narrator(const Game& game, QWidget* window)
    : game_(game), announcer_(new Announcer(window)) {}

void Narrator::Say(const Outcome& outcome) {
    // An empty phrase, as for Nothing, is dropped by Announcer::Say.
    announcer_->Say(QString::fromStdString(Phrase(outcome)));
}

void Narrator::Describe(const ElementTable& elements, QWidget* pile) const {
    // Comparing first keeps an unchanged text from being set again. A nullopt description leaves
    // the old one in place, whereas an empty string clears it.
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
    // After the elements, the pile gets its name and an empty description, which clears any
    // earlier one.
    for (const ElementTable::Row& row : elements.Rows()) {
        set(row.widget, Name(game_, row.element), Description(game_, row.element));
    }
    set(pile, PileName(game_), "");
}

void Narrator::NameMenu(QMenu* menu) const {
    menu->setAccessibleName(menu->title().remove(QLatin1Char('&')));
    // The lambdas capture plain pointers, not this. The connection is tied to the announcer and
    // the timer to the menu, so neither runs once its object is gone.
    Announcer* announcer = announcer_;
    QObject::connect(menu, &QMenu::aboutToShow, announcer, [announcer, menu] {
        // A zero timeout defers the phrase until the menu has shown and picked its active item.
        QTimer::singleShot(0, menu, [announcer, menu] { announcer->Say(MenuPhrase(*menu)); });
    });
}

std::string Phrase(const Outcome& outcome) {
    const std::string card = CardName(outcome.card);
    switch (outcome.kind) {
        case Outcome::Kind::Nothing:
            break;
        case Outcome::Kind::Dealt:
            // With 16 left: "..., 16 cards in the stock."
            return OnThePile(card) + ", " + Cards(outcome.stockLeft) + " in the stock.";
        case Outcome::Kind::Turned:
            return OnThePile(card) + ", " +
                   (outcome.stockLeft == 0 ? "the stock is empty."
                                           : Cards(outcome.stockLeft) + " left.");
        case Outcome::Kind::Played:
        case Outcome::Kind::Won:
            return card + " onto the pile, " +
                   (outcome.freed != 0
                        ? CardName(outcome.freed) + " free."
                        : "column " + std::to_string(ColumnOf(outcome.slot)) + " empty.");
        case Outcome::Kind::Misfit:
            return card + " does not fit on " + CardName(outcome.top) + ".";
        case Outcome::Kind::Undone:
            return card + " back on the board, " + OnThePile(CardName(outcome.top)) + ".";
    }
    // Nothing yields an empty phrase, which Say drops.
    return {};
}

std::string StockName(const Game& game) {
    return "Stock, " + Cards(game.Board().lbl_counter);
}

std::string PileName(const Game& game) {
    const std::string top = Top(game);
    return "Discard pile: " + (top.empty() ? std::string("empty") : top);
}

std::optional<std::string> SlotDescription(const Game& game, std::int16_t slot) {
    // Dealing yields nullopt so Describe keeps the old text; NoGame and Empty fall through to an
    // empty description.
    switch (game.ReactionTo(BoardElement::Slot(slot))) {
        case Reaction::Acts:
            return (game.Fits(slot) ? "fits on " : "does not fit on ") + Top(game);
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
            return kUndoName;
        case BoardElement::Kind::Slot:
            break;
    }
    const std::int16_t picture = game.Board().img_row1[element.slot].picture;
    // A picture of 0 or below counts as no card.
    return picture > 0 ? CardName(picture) : "Empty place";
}

std::optional<std::string> Description(const Game& game, BoardElement element) {
    if (element.IsSlot()) {
        return SlotDescription(game, element.slot);
    }
    // The stock and the undo button keep their old description during the deal; otherwise they get
    // the pile's.
    if (game.ReactionTo(element) == Reaction::Dealing) {
        return std::nullopt;
    }
    return PileDescription(game);
}

std::string PileDescription(const Game& game) {
    const std::string top = Top(game);
    return top.empty() ? std::string() : OnThePile(top);
}

QString BoardName() {
    return QStringLiteral("Board");
}

QString CounterDescription() {
    return QStringLiteral("Cards left in the stock");
}

QString ToolTip(BoardElement element) {
    // Only the undo button has a tooltip.
    return element == BoardElement::Undo() ? QString::fromLatin1(kUndoName) : QString();
}

QString MenuCaption(std::string_view name) {
    static constexpr std::pair<std::string_view, const char*> kCaptions[] = {
        {"mnu_file", "&File"},      {"mnu_deal", "&Deal"},   {"mnu_exit", "&Exit"},
        {"mnu_help", "&Help"},      {"mnu_rules", "&Rules"}, {"mnu_example", "&Example"},
        {"mnu_about", "&About..."},
    };
    // Linear lookup; an unknown object name yields an empty QString.
    for (const auto& [object, caption] : kCaptions) {
        if (object == name) {
            return QString::fromLatin1(caption);
        }
    }
    return {};
}

}  // namespace tollvane
