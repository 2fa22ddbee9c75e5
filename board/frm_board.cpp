#include "board/frm_board.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <utility>

#include "board/board_geometry.h"
#include "board/image_element.h"
#include "support/file_loading.h"
#include "support/program_folder.h"
#include "support/sound.h"
#include "support/window_fitting.h"
#include "windows/hand_cursor.h"
#include "windows/windows.h"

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

frm_board::frm_board(Module1& vars, RandomSource& random, QWidget* parent,
                     std::function<void(float seconds)> pause)
    : QMainWindow(parent), vars_(vars), game_(vars, *this, random), pause_(std::move(pause)) {
    setObjectName(QStringLiteral("frm_board"));
    setWindowTitle(QStringLiteral("Tollvane"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    surface_ = new BoardSurface(pictures_, this);
    setCentralWidget(surface_);
    BuildElements();
    BuildMenus();
}

frm_board::~frm_board() = default;

void frm_board::BuildElements() {
    // Later children lie over earlier ones, so the elements are made from the back forwards.
    for (std::int16_t i = 0; i <= 52; ++i) {
        img_Card_[i] = new ImageElement(QStringLiteral("img_Card_%1").arg(i), surface_);
        img_Card_[i]->hide();
    }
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
    img_blank_ = new ImageElement(QStringLiteral("img_blank"), surface_);
    img_blank_->hide();
    for (std::int16_t s = 2; s <= kSlotCount; ++s) {
        makeSlot(s);
    }
    lbl_counter_ = new QLabel(surface_);
    lbl_counter_->setObjectName(QStringLiteral("lbl_counter"));
    lbl_counter_->setAlignment(Qt::AlignCenter);
    lbl_counter_->setAutoFillBackground(true);
    lbl_counter_->setBackgroundRole(QPalette::Window);
    lbl_counter_->setForegroundRole(QPalette::WindowText);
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
    lbl_splash_ = new QLabel(surface_);
    lbl_splash_->setObjectName(QStringLiteral("lbl_splash"));
    lbl_splash_->hide();
    img_undobuffer_ = new ImageElement(QStringLiteral("img_undobuffer"), surface_);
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
    img_undobuffer_->resize(kUndoBufferRect.size());
    img_undobuffer_->hide();
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        img_row1_[s]->move(SlotPosition(s));
    }
    img_deck_->move(kDeckPosition);
    img_dealt_->move(kDealtPosition);
    lbl_counter_->setGeometry(kCounterRect);
    game_.Board().lbl_counter = std::to_string(52);
    img_undo_->move(kUndoPosition);
    img_undo_->resize(kUndoSize);
    img_undo_->SetPicture(pictures_.UndoArrow());
    img_undo_->hide();
    lbl_splash_->setGeometry(1, 1, 0, 0);
    img_blank_->move(kBlankPosition);
    img_blank_->SetPicture(pictures_.Blank());
    img_undo_->setCursor(HandCursor());

    setWindowIcon(QIcon());
    const QIcon icon(QString::fromStdString(ProgramFile("SOUND/tollvane.ico")));
    if (!icon.availableSizes().isEmpty()) {
        setWindowIcon(icon);
    }

    vars_.SoundPath = ProgramFile("SOUND/");
    LoadFileData(vars_.SoundPath + "DEALSOFT.WAV", vars_.DealSound);

    game_.InitNewGame();
    vars_.GameOver = kTrue;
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
    if (shown_ == board) {
        return;
    }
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
    sync(img_undobuffer_, board.img_undobuffer, before.img_undobuffer);
    img_undo_->setVisible(board.img_undo.visible);
    if (first || board.lbl_counter != before.lbl_counter) {
        lbl_counter_->setText(QString::fromStdString(board.lbl_counter));
    }
    shown_ = board;
    UpdateAccessibleNames();
}

void frm_board::UpdateAccessibleNames() {
    const auto cardText = [](std::int16_t picture) {
        return picture > 0 ? QString::fromStdString(CardName(picture)) : QString();
    };
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        const QString name = cardText(shown_->img_row1[s].picture);
        img_row1_[s]->setAccessibleName(name.isEmpty() ? QStringLiteral("Empty place") : name);
    }
    const QString count = QString::fromStdString(shown_->lbl_counter);
    img_deck_->setAccessibleName(count == QStringLiteral("1")
                                     ? QStringLiteral("Stock, 1 card")
                                     : QStringLiteral("Stock, %1 cards").arg(count));
    const QString top = cardText(shown_->img_dealt.picture);
    img_dealt_->setAccessibleName(top.isEmpty() ? QStringLiteral("Discard pile: empty")
                                                : QStringLiteral("Discard pile: ") + top);
}

void frm_board::mnu_deal_Click() {
    game_.mnu_deal_Click();
    SyncFromModel();
}

void frm_board::mnu_exit_Click() {
    close();
}

void frm_board::mnu_rules_Click() {
    vars_.HelpTopic = 0;
    ShowHelpWindow(vars_);
}

void frm_board::mnu_example_Click() {
    ShowExampleWindow();
}

void frm_board::mnu_about_Click() {
    vars_.HelpTopic = 1;
    ShowHelpWindow(vars_);
}

void frm_board::PlaySoundData(const std::string& sound) {
    tollvane::PlaySoundData(sound);
}

void frm_board::Pause(float seconds) {
    SyncFromModel();
    if (pause_) {
        pause_(seconds);
    } else {
        tollvane::Pause(seconds);
    }
}

void frm_board::ShowWinWindow() {
    SyncFromModel();
    tollvane::ShowWinWindow();
}

}  // namespace tollvane
