#include <QPainter>
#include <QPushButton>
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
        // The Enter that played the winning card may still be down: its repeats and release
        // come here, but its press did not.
        ClickByKeys(btn_OK_);
        picture_ = WindowPicture(QStringLiteral(":/windows/win.png"), this);
        OnFirstShow(this, [this] {
            services_.sound.PlaySoundFile(services_.ProgramFile("SOUND/APPLAUS.WAV"));
        });
        Form_Load();
    }

  protected:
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

    const WindowServices services_;
    QPushButton* btn_OK_ = nullptr;
    QPixmap picture_;
};

}  // namespace

void ShowWinWindow(const WindowServices& services, QWidget* board) {
    FrmWin window(services, board);
    window.exec();
}

}  // namespace tollvane
