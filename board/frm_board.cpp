/*
 * Builds the board window's surface, image elements, stock counter, focus ring and narrator, then
 * keeps them in step with the game's board model through SyncFromModel. Every press, menu deal,
 * deal pause and win calls SyncFromModel after the game changes. Input takes one path: clicks, the
 * elements' click keys and assistive-technology presses all go through Press to the game, the
 * window redraws from the model, and the narrator speaks the outcome. Keyboard focus is the
 * board's own: Tab and the arrows pick elements through the board-focus helpers, a mouse press
 * ends keyboard mode through the event filter, and the focus ring follows only keyboard moves.
 * PlayFromSplash builds the window inside the splash's callback and runs Form_Load before handing
 * it back.
 */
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

#include "board/board_focus.h"
#include "board/board_geometry.h"
#include "board/board_speech.h"
#include "board/focus_mark.h"
#include "board/image_element.h"
#include "support/file_loading.h"
#include "support/window_fitting.h"
#include "widgets/hand_cursor.h"
#include "widgets/keys.h"
#include "widgets/message_box.h"

namespace tollvane {

namespace {

// The client area: white under the background picture.
class BoardSurface final : public QWidget {
  public:
    // WA_OpaquePaintEvent lets Qt skip erasing the background, which holds because paintEvent
    // fills every pixel before drawing the picture.
    BoardSurface(PictureSet& pictures, QWidget* parent) : QWidget(parent), pictures_(pictures) {
        setObjectName(QStringLiteral("board_surface"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    // The background is drawn unscaled at the top-left, so white shows wherever the picture is
    // smaller than the surface or is null.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawPixmap(0, 0, pictures_.Background());
    }

  private:
    // The window's own picture set; the surface only reads the background from it.
    PictureSet& pictures_;
};

// Every slot shares one prefix with its number appended, so slot 12 is named img_row1_12.
QString SlotName(std::int16_t slot) {
    return QStringLiteral("img_row1_%1").arg(slot);
}

// Any key other than the four arrows gives nullopt, and keyPressEvent then hands it to the base
// class.
std::optional<Arrow> ArrowOf(int key) {
    switch (key) {
        case Qt::Key_Left:
            return Arrow::Left;
        case Qt::Key_Right:
            return Arrow::Right;
        case Qt::Key_Up:
            return Arrow::Up;
        case Qt::Key_Down:
            return Arrow::Down;
        default:
            return std::nullopt;
    }
}

}  // namespace

// game_ is given this window as its GameServices, so the game's sound, pause and win calls land in
// the private overrides further down.
frm_board::frm_board(const WindowServices& services, RandomSource& random, QWidget* parent)
    : QMainWindow(parent), services_(services), game_(*this, random) {
    setObjectName(QStringLiteral("frm_board"));
    setWindowTitle(kProgramTitle);
    // No maximize hint is listed, so the title bar offers only minimize and close; the board keeps
    // its fitted size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The surface must exist before BuildElements, because every element, the label and the focus
    // ring are its children.
    surface_ = new BoardSurface(pictures_, this);
    setCentralWidget(surface_);
    // The board itself holds the focus when no element does, so that keys reach it, also
    // after the menus have had the focus.
    surface_->setAccessibleName(BoardName());
    surface_->setFocus(Qt::OtherFocusReason);
    // BuildElements must run first: it creates narrator_, and BuildMenus dereferences narrator_ to
    // name each menu.
    BuildElements();
    BuildMenus();
}

frm_board::~frm_board() = default;

void frm_board::BuildElements() {
    // Each element sends its click to Press with its own BoardElement, takes the click keys, and
    // is registered in elements_ so focus and sync can map between widget and element.
    const auto make = [this](BoardElement element, const QString& name) {
        auto* widget = new ImageElement(name, surface_);
        widget->onClick = [this, element] { Press(element); };
        widget->clickByKeys = true;
        widget->setToolTip(ToolTip(element));
        elements_.Add(element, widget);
        return widget;
    };
    // Later children lie over earlier ones, so the elements are made from the back forwards.
    make(BoardElement::Slot(1), SlotName(1));
    // The dealt image is made between the stock and slot 2, so slots 2 to 35 lie over it and the
    // undo button, made last among the elements, lies over everything.
    make(BoardElement::Stock(), QStringLiteral("img_deck"));
    img_dealt_ = new ImageElement(QStringLiteral("img_dealt"), surface_);
    for (std::int16_t s = 2; s <= kSlotCount; ++s) {
        make(BoardElement::Slot(s), SlotName(s));
    }
    lbl_counter_ = new QLabel(surface_);
    lbl_counter_->setObjectName(QStringLiteral("lbl_counter"));
    lbl_counter_->setAlignment(Qt::AlignCenter);
    lbl_counter_->setAutoFillBackground(true);
    // The colours of a window's inside (white in the usual scheme), not of a dialog's face.
    lbl_counter_->setBackgroundRole(QPalette::Base);
    lbl_counter_->setForegroundRole(QPalette::Text);
    lbl_counter_->setAccessibleDescription(CounterDescription());
    QFont counterFont(QStringLiteral("Sans Serif"));
    counterFont.setStyleHint(QFont::SansSerif);
    counterFont.setPointSizeF(9.75);
    counterFont.setBold(true);
    lbl_counter_->setFont(counterFont);
    make(BoardElement::Undo(), QStringLiteral("img_undo"));
    // Created after all elements, the ring is the topmost child and draws over whichever element
    // it marks.
    focusMark_ = new FocusMark(surface_);
    narrator_ = std::make_unique<Narrator>(game_, this);
    // The filter is installed on the surface and on every child made so far, so a mouse press
    // anywhere on the board ends keyboard mode.
    surface_->installEventFilter(this);
    for (QObject* child : surface_->children()) {
        child->installEventFilter(this);
    }
}

void frm_board::BuildMenus() {
    QMenuBar* bar = menuBar();
    // A non-native bar keeps the menus inside the window on every platform.
    bar->setNativeMenuBar(false);
    const auto add = [this](QMenu* menu, const char* name, auto handler) {
        QAction* action = menu->addAction(MenuCaption(name));
        action->setObjectName(QString::fromLatin1(name));
        // Each item runs through MenuCommand with its member pointer, so it is ignored while a
        // modal window holds the program.
        connect(action, &QAction::triggered, this, [this, handler] { MenuCommand(handler); });
    };
    const auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    // Each menu is passed to the narrator as soon as it exists.
    const auto menu = [this, bar](const char* name) {
        QMenu* added = bar->addMenu(MenuCaption(name));
        added->setObjectName(QString::fromLatin1(name));
        narrator_->NameMenu(added);
        return added;
    };
    QMenu* file = menu("mnu_file");
    add(file, "mnu_deal", &frm_board::mnu_deal_Click);
    separator(file, "mnu_sep_1");
    add(file, "mnu_exit", &frm_board::mnu_exit_Click);
    QMenu* help = menu("mnu_help");
    add(help, "mnu_rules", &frm_board::mnu_rules_Click);
    separator(help, "mnu_sep2");
    add(help, "mnu_example", &frm_board::mnu_example_Click);
    separator(help, "mnu_sep3");
    add(help, "mnu_about", &frm_board::mnu_about_Click);
}

void frm_board::Form_Load() {
    // The client area is fitted to kBoardClient before anything is placed, so the element places
    // are in client coordinates.
    FitWindow(this, kBoardClient.width(), kBoardClient.height(), true);
    CentreWindow(this);
    for (const ElementTable::Row& row : elements_.Rows()) {
        row.widget->setGeometry(PlaceOf(row.element));
        if (row.element != BoardElement::Undo()) {
            // All but undo start at kUnsetCardSize; SetPicture later resizes each element to its
            // card picture.
            row.widget->resize(kUnsetCardSize);
        }
    }
    img_dealt_->resize(kUnsetCardSize);
    img_dealt_->move(kDealtPosition);
    lbl_counter_->setGeometry(kCounterRect);
    ImageElement* undo = elements_.WidgetOf(BoardElement::Undo());
    // The undo button's arrow is set once here; later syncs only change its visibility.
    undo->SetPicture(pictures_.UndoArrow());
    undo->hide();
    undo->setCursor(HandCursor());

    // The window is cleared to no icon first; only an icon file that yields at least one size
    // replaces it.
    setWindowIcon(NoIcon());
    const QIcon icon(QString::fromStdString(services_.ProgramFile("SOUND/tollvane.ico")));
    if (!icon.availableSizes().isEmpty()) {
        setWindowIcon(icon);
    }

    // An empty sound string makes the game skip every deal sound, as Game::PlayDealSound checks
    // for it.
    const std::string soundPath = services_.ProgramFile("SOUND/");
    std::string dealSound;
    LoadFileData(soundPath + "DEALSOFT.WAV", dealSound);
    // StartUp leaves every slot without a picture and GameOver set, so nothing reacts until the
    // Deal menu.
    game_.StartUp(soundPath, std::move(dealSound));
    // shown_ is still empty here, so this first sync draws every element.
    SyncFromModel();
}

void frm_board::SyncImage(ImageElement* element, const ImageModel& model) {
    // kNoPicture clears the element; any other index goes through PictureSet::Card, which gives a
    // null pixmap for an index outside 0..52.
    if (model.picture == kNoPicture) {
        element->ClearPicture();
    } else {
        element->SetPicture(pictures_.Card(model.picture));
    }
    element->setVisible(model.visible);
}

void frm_board::SyncFromModel() {
    const BoardModel& board = game_.Board();
    // While syncing_ is set, focusNextPrevChild ignores every request, so a focus move Qt makes
    // while elements are hidden or shown here cannot run along the Tab order.
    syncing_ = true;
    // Before the focus moves: a screen reader reads the new element's texts as it gets it.
    narrator_->Describe(elements_, img_dealt_);
    // This runs before SetReacts drops focus policies and before any element is hidden, so the
    // focus goes where play leads.
    MoveFocusOffLostElement();
    for (const ElementTable::Row& row : elements_.Rows()) {
        // What the deal's pause holds (the free cards, the stock row) waits for its end, as its
        // description does: each state changes once a deal, and a screen reader is not flooded
        // with the board's changes twice.
        const Reaction reaction = game_.ReactionTo(row.element);
        if (reaction != Reaction::Dealing) {
            // Acts gives Tab focus and an enabled accessible button; Covered, Empty and NoGame all
            // take both away.
            row.widget->SetReacts(reaction == Reaction::Acts);
        }
    }
    // An empty shown_ never equals the board, so the first call always draws.
    if (shown_ != board) {
        // Everything is drawn the first time; after that only what changed.
        const bool first = !shown_.has_value();
        // On the first pass `before` is the board itself, and only the `first` flag makes sync
        // draw each element.
        const BoardModel& before = first ? board : *shown_;
        const auto sync = [&](ImageElement* element, const ImageModel& now, const ImageModel& was) {
            if (first || now != was) {
                SyncImage(element, now);
            }
        };
        for (const ElementTable::Row& row : elements_.Rows()) {
            if (row.element == BoardElement::Undo()) {
                row.widget->setVisible(board.img_undo.visible);  // its picture is its own
            } else {
                sync(row.widget, board.Of(row.element), before.Of(row.element));
            }
        }
        sync(img_dealt_, board.img_dealt, before.img_dealt);
        if (first || board.lbl_counter != before.lbl_counter) {
            lbl_counter_->setText(QString::number(board.lbl_counter));
        }
        // A full copy, compared on the next sync to find what changed.
        shown_ = board;
    }
    syncing_ = false;
    // After the elements' visibility is final, because the ring is cleared when the focused
    // element is hidden.
    UpdateFocusMark();
}

void frm_board::MoveFocusOffLostElement() {
    // During the deal's pause nothing reacts and the focus waits for its end, so that a new deal
    // keeps it where the player had it, or moves it to the nearest card the deal leaves free.
    const std::optional<BoardElement> focused = FocusedElement();
    // The focus stays when nothing is focused, when a deal is under way, or when the focused
    // element still reacts.
    if (game_.Dealing() || !focused || game_.Reacts(*focused)) {
        return;
    }
    const BoardModel& board = game_.Board();
    if (const std::optional<BoardElement> next =
            Replacement(game_, *focused, shown_ ? *shown_ : board)) {
        ImageElement* widget = elements_.WidgetOf(*next);
        // Qt gives no focus to a hidden widget, nor to one that takes no focus.
        SyncImage(widget, board.Of(*next));
        // SetReacts(true) gives the widget Tab focus, without which setFocus would be refused.
        widget->SetReacts(true);
        widget->setFocus(Qt::OtherFocusReason);
    } else {
        // With no element to take it, the surface holds the focus so the board's keys still
        // arrive.
        surface_->setFocus(Qt::OtherFocusReason);
    }
}

void frm_board::Press(BoardElement element) {
    // The game changes first, the elements are redrawn, and only then does the narrator speak, so
    // what it says matches the board.
    const Outcome outcome = game_.Press(element);
    SyncFromModel();
    if (outcome.kind != Outcome::Kind::Won) {  // a win was said before its window opened
        narrator_->Say(outcome);
    }
}

void frm_board::MenuCommand(void (frm_board::*command)()) {
    // The member pointer is called only when no modal window blocks this one.
    if (!BlockedByModalWindow(this)) {
        (this->*command)();
    }
}

std::optional<BoardElement> frm_board::FocusedElement() const {
    return elements_.ElementOf(focusWidget());
}

// Always returning true keeps Qt's own focus chain out; when NextInOrder finds nothing, the focus
// stays where it is.
bool frm_board::focusNextPrevChild(bool next) {
    if (!syncing_) {
        if (const std::optional<BoardElement> to = NextInOrder(game_, FocusedElement(), next)) {
            FocusByKey(*to, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
    }
    return true;
}

void frm_board::keyPressEvent(QKeyEvent* event) {
    // Keys with modifiers go to the base class untouched, so menu shortcuts and Alt still work.
    if (!Unmodified(*event)) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    if (const std::optional<Arrow> arrow = ArrowOf(event->key())) {
        if (const std::optional<BoardElement> to = Neighbour(game_, FocusedElement(), *arrow)) {
            FocusByKey(*to, Qt::OtherFocusReason);
        }
        // An arrow is consumed even when there is no neighbour in that direction, so it never
        // reaches the base class.
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool frm_board::eventFilter(QObject* watched, QEvent* event) {
    // The press is only observed: the event is never consumed, and the ring disappears until a key
    // moves the focus again.
    if (event->type() == QEvent::MouseButtonPress && keyboardFocus_) {
        keyboardFocus_ = false;
        UpdateFocusMark();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frm_board::FocusByKey(BoardElement element, Qt::FocusReason reason) {
    elements_.WidgetOf(element)->setFocus(reason);
    // Set after setFocus, so the ring appears only for moves made by keys.
    keyboardFocus_ = true;
    UpdateFocusMark();
}

void frm_board::UpdateFocusMark() {
    const std::optional<BoardElement> focused = FocusedElement();
    ImageElement* widget = focused ? elements_.WidgetOf(*focused) : nullptr;
    // Mark(nullptr) clears the ring, for example after a mouse press or when the focused element
    // has just been hidden.
    focusMark_->Mark(keyboardFocus_ && widget != nullptr && widget->isVisible() ? widget : nullptr);
}

void frm_board::mnu_deal_Click() {
    // If the game cannot deal, the outcome carries Reaction::Dealing and the board stays as it is;
    // either way the narrator speaks the outcome.
    const Outcome outcome = game_.mnu_deal_Click();
    SyncFromModel();
    narrator_->Say(outcome);
}

void frm_board::mnu_exit_Click() {
    close();
}

void frm_board::mnu_rules_Click() {
    // Topic 0 is the rules and topic 1 the about text; the window reads the topic back from the
    // game's vars.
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
    // The shared buffer is handed on, so the game's one copy of the sound serves every play.
    services_.sound.PlaySoundData(std::move(sound));
}

void frm_board::Pause(float seconds) {
    // The deal's cards are drawn before the wait, so the player sees them laid during the pause.
    SyncFromModel();
    services_.pause(seconds);
}

void frm_board::ShowWinWindow(const Outcome& won) {
    // The win is drawn and spoken before the win window opens, which is why Press does not speak a
    // Won outcome.
    SyncFromModel();
    narrator_->Say(won);
    tollvane::ShowWinWindow(services_, this);
}

int PlayFromSplash(const WindowServices& services, RandomSource& random) {
    KeepMenusThroughHeldAlt(*qApp);
    // The window lives in this scope, so it outlives QApplication::exec.
    std::unique_ptr<frm_board> board;
    const bool started = StartWithSplash(services, [&]() -> QWidget* {
        board = std::make_unique<frm_board>(services, random);
        board->Form_Load();
        return board.get();
    });
    // If the splash does not start, the event loop never runs and the status is 0.
    return started ? QApplication::exec() : 0;
}

}  // namespace tollvane
