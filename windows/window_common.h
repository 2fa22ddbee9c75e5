#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <functional>

class QWidget;

namespace tollvane {

// Small caption with a close button only, no minimise or maximise, no taskbar button; no icon.
void MakeToolWindow(QWidget* window);

// A modal tool window without a cancel button: Escape does nothing. With a board it is
// transient for the board (kept above it; Wayland is told through the parent).
class ToolDialog : public QDialog {
  public:
    explicit ToolDialog(QWidget* board);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A click on the blocked board makes it the active window on some desktops (GNOME): the
    // activation goes on to this window, where the keys work; minimised, it comes back.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs `step` when `window` first becomes the active window; later activations, such as a
// return from a message box or another application, do not count.
void OnFirstActivation(QWidget* window, std::function<void()> step);

// Runs `step` when `window` is first shown. For a modal window whose showing must do its work
// whether or not the window manager hands it the focus: some never do (no seat, focus-stealing
// prevention), and a window waiting to be activated would stay empty or silent.
void OnFirstShow(QWidget* window, std::function<void()> step);

// A picture from the resources at its logical size, its @2x twin on high-DPI screens; null
// when missing.
QPixmap WindowPicture(const QString& path, const QWidget* window);

}  // namespace tollvane
