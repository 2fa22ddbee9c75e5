/*
 * Shared helpers for the program's windows. A small one-shot event filter backs OnFirstActivation
 * and OnFirstShow. MakeToolWindow and NoIcon give every window the same frame and a transparent
 * icon. ToolDialog builds on them: it ignores Escape and watches its board so that it can bring
 * itself forward. The file also resolves paths beside the program and loads pictures at the
 * window's pixel ratio.
 */
#include "windows/windows.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "support/program_folder.h"
#include "widgets/pictures.h"
#include "windows/window_common.h"

namespace tollvane {

namespace {

// Runs a step once, at the first event of one type that its window receives.
class FirstEvent final : public QObject {
  public:
    // Parented to the window, so it is deleted along with the window; it stays alive after firing.
    FirstEvent(QWidget* window, QEvent::Type type, std::function<void()> step)
        : QObject(window), type_(type), step_(std::move(step)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_) {
            // Removed before the step runs, so a step that causes the same event again does not
            // run twice.
            watched->removeEventFilter(this);
            step_();
        }
        // Never consumes the event; the window still receives it as usual.
        return false;
    }

  private:
    QEvent::Type type_;
    std::function<void()> step_;
};

}  // namespace

bool OpenInBrowser(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

std::string WindowServices::ProgramFile(std::string_view relative) const {
    return FileInFolder(programFolder, relative);
}

void OnFirstActivation(QWidget* window, std::function<void()> step) {
    new FirstEvent(window, QEvent::WindowActivate, std::move(step));
}

void OnFirstShow(QWidget* window, std::function<void()> step) {
    new FirstEvent(window, QEvent::Show, std::move(step));
}

void MakeToolWindow(QWidget* window) {
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setWindowIcon(NoIcon());
}

QIcon NoIcon() {
    QIcon icon;
    // Two sizes, 16 and 32 pixels, both fully transparent.
    for (const int size : {16, 32}) {
        QPixmap clear(size, size);
        clear.fill(Qt::transparent);
        icon.addPixmap(clear);
    }
    return icon;
}

ToolDialog::ToolDialog(QWidget* board) : QDialog(board) {
    MakeToolWindow(this);
    if (board != nullptr) {
        board->installEventFilter(this);
    }
}

bool ToolDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && watched == parent() && isVisible()) {
        // The zero-delay timer lets the board's activation finish first; the visibility check
        // repeats because the dialog may have closed in the meantime.
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) {
                // Some desktops let a tool window be minimised all the same; the board would
                // then stay blocked with nothing in front of it.
                if (isMinimized()) {
                    setWindowState(windowState() & ~Qt::WindowMinimized);
                }
                raise();
                activateWindow();
            }
        });
    }
    return QDialog::eventFilter(watched, event);
}

void ToolDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Returns before QDialog::keyPressEvent, where Escape would reject the dialog.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

QPixmap WindowPicture(const QString& path, const QWidget* window) {
    return LoadPicture(path, window->devicePixelRatioF());
}

}  // namespace tollvane
