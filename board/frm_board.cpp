#include "board/frm_board.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

#include "board/announcer.h"
#include "board/board_focus.h"
#include "board/board_geometry.h"
#include "board/board_speech.h"
#include "board/focus_mark.h"
#include "board/image_element.h"
#include "support/file_loading.h"
#include "support/window_fitting.h"
#include "widgets/hand_cursor.h"
#include "widgets/keys.h"

namespace tollvane {

namespace {

// The client area: white under the background picture.
class BoardSurface final : public QWidget {
  public:
    BoardSurface(PictureSet& pictures, QWidget* parent) : QWidget(parent), pictures_(pictures) {
        setObjectName(QStringLiteral("board_surface"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawPixmap(0, 0, pictures_.Background());
    }

  private:
    PictureSet& pictures_;
};

QString SlotName(std::int16_t slot) {
    return QStringLiteral("img_row1_%1").arg(slot);
}

Arrow ArrowOf(int key) {
    switch (key) {
        case Qt::Key_Left:
            return Arrow::Left;
        case Qt::Key_Right:
            return Arrow::Right;
        case Qt::Key_Up:
            return Arrow::Up;
        default:
            return Arrow::Down;
    }
}

}  // namespace

frm_board::frm_board(const WindowServices& services, RandomSource& random, QWidget* parent)
    : QMainWindow(parent), services_(services), game_(*this, random) {
    setObjectName(QStringLiteral("frm_board"));
    setWindowTitle(QStringLiteral("Tollvane"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    surface_ = new BoardSurface(pictures_, this);
    setCentralWidget(surface_);
    // The board itself holds the focus when no element does, so that keys reach it, also
    // after the menus have had the focus.
    surface_->setAccessibleName(QStringLiteral("Board"));
    surface_->setFocus(Qt::OtherFocusReason);
    BuildElements();
    BuildMenus();
}

frm_board::~frm_board() = default;

void frm_board::BuildElements() {
    // Later children lie over earlier ones, so the elements are made from the back forwards.
    const auto makeSlot = [this](std::int16_t s) {
        auto* slot = new ImageElement(SlotName(s), surface_);
        slot->onClick = [this, s] {
            PressElement(
                BoardElement::Slot(s), [this, s] { game_.img_row1_Click(s); },
                [this, s](const BoardModel& before) { return CardResult(game_, before, s); });
        };
        img_row1_[s] = slot;
    };
    makeSlot(1);
    img_deck_ = new ImageElement(QStringLiteral("img_deck"), surface_);
    img_deck_->onClick = [this] {
        PressElement(
            BoardElement::Stock(), [this] { game_.img_deck_Click(); },
            [this](const BoardModel&) { return StockResult(game_); });
    };
    img_dealt_ = new ImageElement(QStringLiteral("img_dealt"), surface_);
    for (std::int16_t s = 2; s <= kSlotCount; ++s) {
        makeSlot(s);
    }
    lbl_counter_ = new QLabel(surface_);
    lbl_counter_->setObjectName(QStringLiteral("lbl_counter"));
    lbl_counter_->setAlignment(Qt::AlignCenter);
    lbl_counter_->setAutoFillBackground(true);
    // The colours of a window's inside (white in the usual scheme), not of a dialog's face.
    lbl_counter_->setBackgroundRole(QPalette::Base);
    lbl_counter_->setForegroundRole(QPalette::Text);
    lbl_counter_->setAccessibleDescription(QStringLiteral("Cards left in the stock"));
    QFont counterFont(QStringLiteral("Sans Serif"));
    counterFont.setStyleHint(QFont::SansSerif);
    counterFont.setPointSizeF(9.75);
    counterFont.setBold(true);
    lbl_counter_->setFont(counterFont);
    img_undo_ = new ImageElement(QStringLiteral("img_undo"), surface_);
    img_undo_->setToolTip(QStringLiteral("Undo last move"));
    img_undo_->setAccessibleName(QStringLiteral("Undo last move"));
    img_undo_->onClick = [this] {
        PressElement(
            BoardElement::Undo(), [this] { game_.img_undo_DragDrop(); },
            [this](const BoardModel& before) { return UndoResult(game_, before); });
    };
    focusMark_ = new FocusMark(surface_);
    announcer_ = new Announcer(this);
    surface_->installEventFilter(this);
    for (QObject* child : surface_->children()) {
        child->installEventFilter(this);
    }
}

void frm_board::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);
    const auto add = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, handler] { MenuCommand(handler); });
    };
    const auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    // Orca says the first item a menu opens on, never the menu: the menu's name and that item
    // are said once the menu has opened.
    const auto sayWhenOpened = [this](QMenu* menu, const QString& name) {
        menu->setAccessibleName(name);
        connect(menu, &QMenu::aboutToShow, this, [this, menu, name] {
            QTimer::singleShot(0, menu, [this, menu, name] {
                const QAction* item = menu->activeAction();
                QString said = name + QStringLiteral(" menu");
                if (item != nullptr) {
                    said += QStringLiteral(", ") + item->text().remove(QLatin1Char('&'));
                }
                announcer_->Say(said);
            });
        });
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnu_file"));
    sayWhenOpened(file, QStringLiteral("File"));
    add(file, "mnu_deal", QStringLiteral("&Deal"), &frm_board::mnu_deal_Click);
    separator(file, "mnu_sep_1");
    add(file, "mnu_exit", QStringLiteral("&Exit"), &frm_board::mnu_exit_Click);
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnu_help"));
    sayWhenOpened(help, QStringLiteral("Help"));
    add(help, "mnu_rules", QStringLiteral("&Rules"), &frm_board::mnu_rules_Click);
    separator(help, "mnu_sep2");
    add(help, "mnu_example", QStringLiteral("&Example"), &frm_board::mnu_example_Click);
    separator(help, "mnu_sep3");
    add(help, "mnu_about", QStringLiteral("&About..."), &frm_board::mnu_about_Click);
}

void frm_board::Form_Load() {
    FitWindow(this, kBoardClient.width(), kBoardClient.height(), true);
    CentreWindow(this);
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        img_row1_[s]->resize(kUnsetCardSize);
    }
    img_deck_->resize(kUnsetCardSize);
    img_dealt_->resize(kUnsetCardSize);
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        img_row1_[s]->move(SlotPosition(s));
    }
    img_deck_->move(kDeckPosition);
    img_dealt_->move(kDealtPosition);
    lbl_counter_->setGeometry(kCounterRect);
    img_undo_->move(kUndoPosition);
    img_undo_->resize(kUndoSize);
    img_undo_->SetPicture(pictures_.UndoArrow());
    img_undo_->hide();
    img_undo_->setCursor(HandCursor());

    setWindowIcon(NoIcon());
    const QIcon icon(QString::fromStdString(services_.ProgramFile("SOUND/tollvane.ico")));
    if (!icon.availableSizes().isEmpty()) {
        setWindowIcon(icon);
    }

    const std::string soundPath = services_.ProgramFile("SOUND/");
    std::string dealSound;
    LoadFileData(soundPath + "DEALSOFT.WAV", dealSound);
    game_.StartUp(soundPath, std::move(dealSound));
    SyncFromModel();
}

void frm_board::SyncImage(ImageElement* element, const ImageModel& model) {
    if (model.picture == kNoPicture) {
        element->ClearPicture();
    } else {
        element->SetPicture(pictures_.Card(model.picture));
    }
    element->setEnabled(model.enabled);
    element->setVisible(model.visible);
}

void frm_board::SyncFromModel() {
    const BoardModel& board = game_.Board();
    syncing_ = true;
    // Before the focus moves: a screen reader reads the new element's texts as it gets it.
    UpdateAccessibleTexts();
    // During the deal's pause nothing reacts; the focus and the elements' states wait for its
    // end, so that a new deal keeps the focus where the player had it.
    if (!game_.Dealing()) {
        // The focus moves before anything is hidden or disabled, so that it goes where play
        // leads and not where Qt would send it.
        const std::optional<BoardElement> focused = FocusedElement();
        if (focused && !game_.Reacts(*focused)) {
            if (const std::optional<BoardElement> next =
                    Replacement(game_, *focused, shown_ ? *shown_ : board)) {
                ImageElement* widget = WidgetOf(*next);
                SyncImage(widget, ModelOf(*next, board));  // Qt gives no focus to a disabled widget
                widget->setFocus(Qt::OtherFocusReason);
            } else {
                surface_->setFocus(Qt::OtherFocusReason);
            }
        }
        for (std::int16_t s = 1; s <= kSlotCount; ++s) {
            img_row1_[s]->SetReacts(game_.Reacts(BoardElement::Slot(s)));
        }
        img_deck_->SetReacts(game_.Reacts(BoardElement::Stock()));
        img_undo_->SetReacts(game_.Reacts(BoardElement::Undo()));
    }

    if (shown_ != board) {
        // Everything is drawn the first time; after that only what changed.
        const bool first = !shown_.has_value();
        const BoardModel& before = first ? board : *shown_;
        const auto sync = [&](ImageElement* element, const ImageModel& now, const ImageModel& was) {
            if (first || now != was) {
                SyncImage(element, now);
            }
        };
        for (std::int16_t s = 1; s <= kSlotCount; ++s) {
            sync(img_row1_[s], board.img_row1[s], before.img_row1[s]);
        }
        sync(img_deck_, board.img_deck, before.img_deck);
        sync(img_dealt_, board.img_dealt, before.img_dealt);
        img_undo_->setVisible(board.img_undo.visible);
        if (first || board.lbl_counter != before.lbl_counter) {
            lbl_counter_->setText(QString::fromStdString(board.lbl_counter));
        }
        shown_ = board;
    }
    syncing_ = false;
    UpdateFocusMark();
}

void frm_board::UpdateAccessibleTexts() {
    // A text is set only when it changes: every setting is announced as a change.
    const auto set = [](QWidget* element, const std::string& name, const std::string& description) {
        const QString n = QString::fromStdString(name);
        const QString d = QString::fromStdString(description);
        if (element->accessibleName() != n) {
            element->setAccessibleName(n);
        }
        if (element->accessibleDescription() != d) {
            element->setAccessibleDescription(d);
        }
    };
    const BoardModel& board = game_.Board();
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        const std::int16_t picture = board.img_row1[s].picture;
        set(img_row1_[s], picture > 0 ? CardName(picture) : "Empty place",
            SlotDescription(game_, s));
    }
    set(img_deck_, StockName(game_), PileDescription(game_));
    set(img_dealt_, PileName(game_), "");
    set(img_undo_, "Undo last move", PileDescription(game_));
}

void frm_board::Act(const std::function<void()>& action,
                    std::function<std::string(const BoardModel& before)> result) {
    const BoardModel before = game_.Board();
    // A press during the deal's pause must not take the deal's result with it.
    std::function<std::string()> outer = std::exchange(
        pendingResult_, [result = std::move(result), before] { return result(before); });
    action();
    SyncFromModel();
    SayPendingResult();
    pendingResult_ = std::move(outer);
}

void frm_board::PressElement(BoardElement element, const std::function<void()>& action,
                             std::function<std::string(const BoardModel& before)> result) {
    // A press that does nothing says nothing.
    if (!game_.Reacts(element)) {
        result = [](const BoardModel&) { return std::string(); };
    }
    Act(action, std::move(result));
}

void frm_board::SayPendingResult() {
    if (pendingResult_) {
        const std::string phrase = pendingResult_();
        pendingResult_ = nullptr;
        announcer_->Say(QString::fromStdString(phrase));
    }
}

void frm_board::MenuCommand(void (frm_board::*command)()) {
    if (!BlockedByModalWindow(this)) {
        (this->*command)();
    }
}

std::optional<BoardElement> frm_board::ElementOf(const QWidget* widget) const {
    if (widget == img_deck_) {
        return BoardElement::Stock();
    }
    if (widget == img_undo_) {
        return BoardElement::Undo();
    }
    const auto at = std::find(img_row1_.begin() + 1, img_row1_.end(), widget);
    if (at == img_row1_.end()) {
        return std::nullopt;
    }
    return BoardElement::Slot(static_cast<std::int16_t>(at - img_row1_.begin()));
}

ImageElement* frm_board::WidgetOf(BoardElement element) const {
    switch (element.kind) {
        case BoardElement::Kind::Stock:
            return img_deck_;
        case BoardElement::Kind::Undo:
            return img_undo_;
        case BoardElement::Kind::Slot:
            break;
    }
    return img_row1_[element.slot];
}

const ImageModel& frm_board::ModelOf(BoardElement element, const BoardModel& board) {
    switch (element.kind) {
        case BoardElement::Kind::Stock:
            return board.img_deck;
        case BoardElement::Kind::Undo:
            return board.img_undo;
        case BoardElement::Kind::Slot:
            break;
    }
    return board.img_row1[element.slot];
}

std::optional<BoardElement> frm_board::FocusedElement() const {
    return ElementOf(focusWidget());
}

bool frm_board::focusNextPrevChild(bool next) {
    if (!syncing_) {
        if (const std::optional<BoardElement> to = NextInOrder(game_, FocusedElement(), next)) {
            FocusByKey(*to, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
    }
    return true;
}

void frm_board::keyPressEvent(QKeyEvent* event) {
    if (!Unmodified(*event)) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (const std::optional<BoardElement> to =
                    Neighbour(game_, FocusedElement(), ArrowOf(event->key()))) {
                FocusByKey(*to, Qt::OtherFocusReason);
            }
            event->accept();
            return;
        }
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Held down, the key would turn the whole stock.
            if (const std::optional<BoardElement> element = FocusedElement();
                element && !event->isAutoRepeat()) {
                if (ImageElement* widget = WidgetOf(*element); widget->onClick) {
                    widget->onClick();
                }
            }
            event->accept();
            return;
        default:
            QMainWindow::keyPressEvent(event);
    }
}

bool frm_board::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && keyboardFocus_) {
        keyboardFocus_ = false;
        UpdateFocusMark();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frm_board::FocusByKey(BoardElement element, Qt::FocusReason reason) {
    WidgetOf(element)->setFocus(reason);
    keyboardFocus_ = true;
    UpdateFocusMark();
}

void frm_board::UpdateFocusMark() {
    const std::optional<BoardElement> focused = FocusedElement();
    ImageElement* widget = focused ? WidgetOf(*focused) : nullptr;
    focusMark_->Mark(keyboardFocus_ && widget != nullptr && widget->isVisible() ? widget : nullptr);
}

void frm_board::mnu_deal_Click() {
    if (game_.Dealing()) {
        return;  // the deal under way says its own result
    }
    Act([this] { game_.mnu_deal_Click(); },
        [this](const BoardModel&) { return DealResult(game_); });
}

void frm_board::mnu_exit_Click() {
    close();
}

void frm_board::mnu_rules_Click() {
    game_.SetHelpTopic(0);
    ShowHelpWindow(services_, game_.Vars().HelpTopic, this);
}

void frm_board::mnu_example_Click() {
    ShowExampleWindow(this);
}

void frm_board::mnu_about_Click() {
    game_.SetHelpTopic(1);
    ShowHelpWindow(services_, game_.Vars().HelpTopic, this);
}

void frm_board::PlaySoundData(std::shared_ptr<const std::string> sound) {
    services_.sound.PlaySoundData(std::move(sound));
}

void frm_board::Pause(float seconds) {
    SyncFromModel();
    services_.pause(seconds);
}

void frm_board::ShowWinWindow() {
    SyncFromModel();
    SayPendingResult();
    tollvane::ShowWinWindow(services_, this);
}

int PlayFromSplash(const WindowServices& services, RandomSource& random) {
    std::unique_ptr<frm_board> board;
    const bool started = StartWithSplash(services, [&]() -> QWidget* {
        board = std::make_unique<frm_board>(services, random);
        board->Form_Load();
        return board.get();
    });
    return started ? QApplication::exec() : 0;
}

}  // namespace tollvane
