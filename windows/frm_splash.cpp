#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <memory>
#include <utility>

#include "support/window_fitting.h"
#include "widgets/click_label.h"
#include "widgets/hand_cursor.h"
#include "widgets/message_box.h"
#include "windows/window_common.h"
#include "windows/windows.h"

namespace tollvane {

namespace {

const QString kLargeFontsMessage = QStringLiteral(
    "Your video display is set to LARGE FONTS. This application requires a setting of Small "
    "Fonts. Right click on your desktop, select PROPERTIES,then SETTINGS. Change Fonts from Large "
    "to Small, then click on the APPLY button.");

// The DPI the user configured: Qt's high-DPI scaling reports 96 and moves the rest into the
// device pixel ratio.
int ConfiguredDpiX(const QWidget* window) {
    const QScreen* screen = window->screen();
    return qRound(screen->logicalDotsPerInchX() * screen->devicePixelRatio());
}

class FrmSplash final : public QWidget {
  public:
    explicit FrmSplash(WindowServices services) : services_(std::move(services)) {
        setObjectName(QStringLiteral("frm_splash"));
        setAttribute(Qt::WA_DeleteOnClose);
        MakeToolWindow(this);
        setWindowTitle(QStringLiteral("Welcome"));
        Image1_ = new ClickLabel(this);
        Image1_->setObjectName(QStringLiteral("Image1"));
        Image1_->setAccessibleName(QStringLiteral("Start"));
        Image1_->onClick = [this] { Image1_DragDrop(); };
        // The arrow holds the focus, so that a screen reader says what Enter does; it draws no
        // focus frame. Without a mouse it cannot be clicked: Enter or Space does what the click
        // does.
        Image1_->setFocusPolicy(Qt::StrongFocus);
        Image1_->clickByKeys = true;
        Image1_->setFocus();
        picture_ = WindowPicture(QStringLiteral(":/windows/splash.png"), this);
        OnFirstActivation(
            this, [this] { services_.sound.PlaySoundFile(services_.ProgramFile("SOUND/26.WAV")); });
    }

    // False when the display has large fonts and the program must end.
    bool Form_Load(const BoardLoader& loadBoard) {
        FitWindow(this, 409, 306, false);
        Image1_->setGeometry(344, 247, 59, 51);
        CentreWindow(this);
        const auto largeFontFigure =
            static_cast<int>(std::nearbyint(1440.0 / ConfiguredDpiX(this)));
        Image1_->setCursor(HandCursor());
        setWindowIcon(NoIcon());
        if (largeFontFigure == 12) {
            ShowMessage(nullptr, kLargeFontsMessage);
            return false;
        }
        board_ = loadBoard();
        return true;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture_);
    }

    void closeEvent(QCloseEvent* event) override {
        // Any way out but the arrow would leave the hidden board running with nothing on screen.
        if (!enteringGame_) {
            QCoreApplication::quit();
        }
        event->accept();
    }

  private:
    // The click; named after the drop onto itself that once made the click.
    void Image1_DragDrop() {
        enteringGame_ = true;
        close();
        if (board_) {
            board_->show();
        }
    }

    const WindowServices services_;
    ClickLabel* Image1_ = nullptr;
    QPixmap picture_;
    QPointer<QWidget> board_;
    bool enteringGame_ = false;
};

}  // namespace

bool StartWithSplash(const WindowServices& services, const BoardLoader& loadBoard) {
    auto splash = std::make_unique<FrmSplash>(services);
    if (!splash->Form_Load(loadBoard)) {
        return false;
    }
    // Asks to become the active window, so that its sound plays as it appears also where no
    // window manager activates new windows (the sound waits for the activation).
    QWidget* shown = splash.release();
    shown->show();
    shown->raise();
    shown->activateWindow();
    return true;
}

}  // namespace tollvane
