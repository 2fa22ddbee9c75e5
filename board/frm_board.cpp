#include "board/frm_board.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "board/board_geometry.h"
#include "board/focus_mark.h"
#include "board/image_element.h"
#include "support/file_loading.h"
#include "support/window_fitting.h"
#include "widgets/hand_cursor.h"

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
            game_.img_row1_Click(s);
            SyncFromModel();
        };
        img_row1_[s] = slot;
    };
    makeSlot(1);
    img_deck_ = new ImageElement(QStringLiteral("img_deck"), surface_);
    img_deck_->onClick = [this] {
        game_.img_deck_Click();
        SyncFromModel();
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
        game_.img_undo_DragDrop();
        SyncFromModel();
    };
    focusMark_ = new FocusMark(surface_);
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
        connect(action, &QAction::triggered, this, handler);
    };
    const auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnu_file"));
    add(file, "mnu_deal", QStringLiteral("&Deal"), &frm_board::mnu_deal_Click);
    separator(file, "mnu_sep_1");
    add(file, "mnu_exit", QStringLiteral("&Exit"), &frm_board::mnu_exit_Click);
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnu_help"));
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

    setWindowIcon(QIcon());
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
    // The focus moves before anything is hidden or disabled, so that it goes where play leads
    // and not where Qt would send it.
    ImageElement* focused = FocusedElement();
    if (focused != nullptr && !TakesClick(focused, board)) {
        if (ImageElement* next = Replacement(focused, board)) {
            SyncImage(next, *ModelOf(next, board));  // Qt gives no focus to a disabled widget
            next->setFocus(Qt::OtherFocusReason);
        } else {
            surface_->setFocus(Qt::OtherFocusReason);
        }
    }
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        img_row1_[s]->SetReacts(TakesClick(img_row1_[s], board));
    }
    img_deck_->SetReacts(TakesClick(img_deck_, board));
    img_undo_->SetReacts(TakesClick(img_undo_, board));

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
        UpdateAccessibleNames();
    }
    syncing_ = false;
    UpdateFocusMark();
}

void frm_board::UpdateAccessibleNames() {
    // A name is set only when it changes: every setting is announced as a change.
    const auto name = [](QWidget* element, const QString& text) {
        if (element->accessibleName() != text) {
            element->setAccessibleName(text);
        }
    };
    const auto cardText = [](std::int16_t picture) {
        return picture > 0 ? QString::fromStdString(CardName(picture)) : QString();
    };
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        const QString card = cardText(shown_->img_row1[s].picture);
        name(img_row1_[s], card.isEmpty() ? QStringLiteral("Empty place") : card);
    }
    const QString count = QString::fromStdString(shown_->lbl_counter);
    name(img_deck_, count == QStringLiteral("1") ? QStringLiteral("Stock, 1 card")
                                                 : QStringLiteral("Stock, %1 cards").arg(count));
    const QString top = cardText(shown_->img_dealt.picture);
    name(img_dealt_, top.isEmpty() ? QStringLiteral("Discard pile: empty")
                                   : QStringLiteral("Discard pile: ") + top);
}

std::int16_t frm_board::SlotOf(const QWidget* element) const {
    const auto at = std::find(img_row1_.begin() + 1, img_row1_.end(), element);
    return at == img_row1_.end() ? 0 : static_cast<std::int16_t>(at - img_row1_.begin());
}

const ImageModel* frm_board::ModelOf(const ImageElement* element, const BoardModel& board) const {
    if (element == img_deck_) {
        return &board.img_deck;
    }
    if (element == img_undo_) {
        return &board.img_undo;
    }
    const std::int16_t slot = SlotOf(element);
    return slot == 0 ? nullptr : &board.img_row1[slot];
}

bool frm_board::TakesClick(const ImageElement* element, const BoardModel& board) const {
    const ImageModel* model = ModelOf(element, board);
    if (model == nullptr || game_.Vars().GameOver != kFalse || !model->visible || !model->enabled) {
        return false;
    }
    // An empty place takes a click, but nothing can come of it.
    return SlotOf(element) == 0 || model->picture > 0;
}

ImageElement* frm_board::FocusedElement() const {
    QWidget* focus = focusWidget();
    if (focus == img_deck_ || focus == img_undo_) {
        return static_cast<ImageElement*>(focus);
    }
    const std::int16_t slot = SlotOf(focus);
    return slot == 0 ? nullptr : img_row1_[slot];
}

namespace {

// The free card of each column, at most one, by column.
std::array<ImageElement*, kColumnCount + 1> FreeCards(
    const std::array<ImageElement*, kSlotCount + 1>& slots) {
    std::array<ImageElement*, kColumnCount + 1> free{};
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        if (slots[s]->Reacts()) {
            free[ColumnOf(s)] = slots[s];
        }
    }
    return free;
}

int CentreX(const QWidget* element) {
    return element->geometry().center().x();
}

// The candidate whose middle lies nearest `x` across the board; the left one on a tie.
ImageElement* NearestTo(int x, const std::vector<ImageElement*>& candidates) {
    ImageElement* best = nullptr;
    for (ImageElement* candidate : candidates) {
        if (best == nullptr || std::abs(CentreX(candidate) - x) < std::abs(CentreX(best) - x)) {
            best = candidate;
        }
    }
    return best;
}

}  // namespace

std::vector<ImageElement*> frm_board::FocusOrder() const {
    std::vector<ImageElement*> order;
    for (ImageElement* card : FreeCards(img_row1_)) {
        if (card != nullptr) {
            order.push_back(card);
        }
    }
    for (ImageElement* element : {img_deck_, img_undo_}) {
        if (element->Reacts()) {
            order.push_back(element);
        }
    }
    return order;
}

ImageElement* frm_board::Neighbour(ImageElement* from, int key) const {
    std::vector<ImageElement*> cards;
    std::vector<ImageElement*> lower;  // the stock row
    for (ImageElement* element : FocusOrder()) {
        (element == img_deck_ || element == img_undo_ ? lower : cards).push_back(element);
    }
    const bool onCards = std::find(cards.begin(), cards.end(), from) != cards.end();
    std::vector<ImageElement*>& row = onCards ? cards : lower;
    const auto at = std::find(row.begin(), row.end(), from);
    switch (key) {
        case Qt::Key_Left:
            return at != row.begin() && at != row.end() ? *(at - 1) : nullptr;
        case Qt::Key_Right:
            return at != row.end() && at + 1 != row.end() ? *(at + 1) : nullptr;
        case Qt::Key_Up:
            return onCards ? nullptr : NearestTo(CentreX(from), cards);
        case Qt::Key_Down:
            return onCards ? NearestTo(CentreX(from), lower) : nullptr;
        default:
            return nullptr;
    }
}

ImageElement* frm_board::Replacement(ImageElement* lost, const BoardModel& board) const {
    std::array<ImageElement*, kColumnCount + 1> free{};
    std::vector<ImageElement*> cards;
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        if (TakesClick(img_row1_[s], board)) {
            free[ColumnOf(s)] = img_row1_[s];
        }
    }
    for (ImageElement* card : free) {
        if (card != nullptr) {
            cards.push_back(card);
        }
    }
    std::vector<ImageElement*> lower;
    for (ImageElement* element : {img_deck_, img_undo_}) {
        if (TakesClick(element, board)) {
            lower.push_back(element);
        }
    }
    if (const std::int16_t slot = SlotOf(lost); slot != 0) {
        // The card the move uncovered (or put back), else the nearest column's, rightwards first.
        const int column = ColumnOf(slot);
        for (int distance = 0; distance < kColumnCount; ++distance) {
            for (int c : {column + distance, column - distance}) {
                if (c >= 1 && c <= kColumnCount && free[c] != nullptr) {
                    return free[c];
                }
            }
        }
        return lower.empty() ? nullptr : lower.front();
    }
    // From the stock row: a card that has just come back (an undo), else the nearest card.
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        if (shown_ && !shown_->img_row1[s].visible && board.img_row1[s].visible &&
            TakesClick(img_row1_[s], board)) {
            return img_row1_[s];
        }
    }
    if (ImageElement* card = NearestTo(CentreX(lost), cards)) {
        return card;
    }
    lower.erase(std::remove(lower.begin(), lower.end(), lost), lower.end());
    return lower.empty() ? nullptr : lower.front();
}

bool frm_board::focusNextPrevChild(bool next) {
    if (syncing_) {
        return true;
    }
    const std::vector<ImageElement*> order = FocusOrder();
    if (order.empty()) {
        return true;
    }
    const auto at = std::find(order.begin(), order.end(), FocusedElement());
    std::size_t index = 0;
    if (at == order.end()) {
        index = next ? 0 : order.size() - 1;
    } else {
        const auto i = static_cast<std::size_t>(at - order.begin());
        index = next ? (i + 1) % order.size() : (i + order.size() - 1) % order.size();
    }
    FocusByKey(order[index], next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void frm_board::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            ImageElement* from = FocusedElement();
            ImageElement* to = nullptr;
            if (from == nullptr) {
                const std::vector<ImageElement*> order = FocusOrder();
                to = order.empty() ? nullptr : order.front();
            } else {
                to = Neighbour(from, event->key());
            }
            if (to != nullptr) {
                FocusByKey(to, Qt::OtherFocusReason);
            }
            event->accept();
            return;
        }
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Held down, the key would turn the whole stock.
            if (ImageElement* element = FocusedElement(); element && !event->isAutoRepeat()) {
                if (element->onClick) {
                    element->onClick();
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

void frm_board::FocusByKey(ImageElement* element, Qt::FocusReason reason) {
    element->setFocus(reason);
    keyboardFocus_ = true;
    UpdateFocusMark();
}

void frm_board::UpdateFocusMark() {
    ImageElement* focused = FocusedElement();
    focusMark_->Mark(keyboardFocus_ && focused != nullptr && focused->isVisible() ? focused
                                                                                  : nullptr);
}

void frm_board::mnu_deal_Click() {
    game_.mnu_deal_Click();
    SyncFromModel();
}

void frm_board::mnu_exit_Click() {
    close();
}

void frm_board::mnu_rules_Click() {
    game_.SetHelpTopic(0);
    ShowHelpWindow(services_, game_.Vars().HelpTopic);
}

void frm_board::mnu_example_Click() {
    ShowExampleWindow();
}

void frm_board::mnu_about_Click() {
    game_.SetHelpTopic(1);
    ShowHelpWindow(services_, game_.Vars().HelpTopic);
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
    tollvane::ShowWinWindow(services_);
}

}  // namespace tollvane
