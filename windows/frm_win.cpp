#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <map>
#include <utility>

#include "support/window_fitting.h"
#include "widgets/keys.h"
#include "widgets/message_box.h"
#include "windows/window_common.h"
#include "windows/windows.h"

namespace tollvane {

namespace {

class FrmWin final : public ToolDialog {
  public:
    FrmWin(WindowServices services, QWidget* board)
        : ToolDialog(board), services_(std::move(services)) {
        setObjectName(QStringLiteral("frm_win"));
        setWindowTitle(kProgramTitle);
        // The words are part of the picture; screen readers read this instead.
        setAccessibleDescription(QStringLiteral("Well Done! You have won the game."));
        btn_OK_ = new QPushButton(QStringLiteral("OK"), this);
        btn_OK_->setObjectName(QStringLiteral("btn_OK"));
        // Enter presses the button because it holds the focus, not because it is the default.
        btn_OK_->setAutoDefault(true);
        btn_OK_->setDefault(false);
        connect(btn_OK_, &QPushButton::clicked, this, [this] { btn_OK_Click(); });
        // The Enter that played the winning card, held down, repeats into this window.
        btn_OK_->installEventFilter(this);
        picture_ = WindowPicture(QStringLiteral(":/windows/win.png"), this);
        OnFirstShow(this, [this] {
            services_.sound.PlaySoundFile(services_.ProgramFile("SOUND/APPLAUS.WAV"));
        });
        Form_Load();
    }

  protected:
    // A key held down since before the window opened acts only once it has been up for a moment.
    // Its repeats are not always marked as such: the window sees a release before any press of
    // it, and every release is followed at once by the next repeat.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* keyEvent = static_cast<QKeyEvent*>(event);
            HeldKey& key = keys_[keyEvent->key()];
            if (event->type() == QEvent::KeyRelease) {
                key.held = key.held || !key.pressedHere;
                key.upSince.start();
                if (IsEnter(*keyEvent)) {
                    if (keyClick_.Release(*keyEvent, btn_OK_)) {
                        btn_OK_->click();
                    }
                    return true;
                }
                return false;
            }
            if (key.held && key.upSince.isValid() && key.upSince.elapsed() >= kUpLongEnough) {
                key.held = false;
            }
            if (keyEvent->isAutoRepeat() || key.held) {
                key.upSince.invalidate();
                return true;
            }
            key.pressedHere = true;
            keyClick_.Press(*keyEvent, btn_OK_);
            // Enter clicks on its release, as Space does on the button itself.
            if (IsEnter(*keyEvent)) {
                return true;
            }
        }
        return ToolDialog::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture_);
    }

  private:
    void Form_Load() {
        FitWindow(this, 308, 126, false);
        btn_OK_->setGeometry(152, 87, 102, 22);
        CentreWindow(this);
        btn_OK_->setFocus();
    }

    void btn_OK_Click() { accept(); }

    static bool IsEnter(const QKeyEvent& event) {
        return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    }

    struct HeldKey {
        bool pressedHere = false;
        bool held = false;
        QElapsedTimer upSince;
    };
    // Repeats come every 40 ms or so; a player's own release and press take longer.
    static constexpr qint64 kUpLongEnough = 150;

    const WindowServices services_;
    std::map<int, HeldKey> keys_;
    KeyClick keyClick_;
    QPushButton* btn_OK_ = nullptr;
    QPixmap picture_;
};

}  // namespace

void ShowWinWindow(const WindowServices& services, QWidget* board) {
    FrmWin window(services, board);
    window.exec();
}

}  // namespace tollvane
