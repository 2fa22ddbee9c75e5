#include "windows/windows.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

#include "support/program_folder.h"
#include "widgets/pictures.h"
#include "windows/window_common.h"

namespace tollvane {

namespace {

class FirstActivation final : public QObject {
  public:
    FirstActivation(QWidget* window, std::function<void()> step)
        : QObject(window), step_(std::move(step)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            watched->removeEventFilter(this);
            step_();
        }
        return false;
    }

  private:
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
    new FirstActivation(window, std::move(step));
}

void MakeToolWindow(QWidget* window) {
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setWindowIcon(QIcon());
}

void ToolDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

QPixmap WindowPicture(const QString& path, const QWidget* window) {
    return LoadPicture(path, window->devicePixelRatioF());
}

}  // namespace tollvane
