#include "windows/windows.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>
#include <utility>

#include "support/pictures.h"
#include "support/program_folder.h"
#include "support/sound.h"
#include "windows/window_common.h"

namespace tollvane {

namespace {

UrlOpener& CurrentUrlOpener() {
    static UrlOpener opener;
    return opener;
}

SoundFilePlayer& CurrentSoundPlayer() {
    static SoundFilePlayer player;
    return player;
}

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

void OnFirstActivation(QWidget* window, std::function<void()> step) {
    new FirstActivation(window, std::move(step));
}

void SetUrlOpener(UrlOpener opener) {
    CurrentUrlOpener() = std::move(opener);
}

void SetSoundFilePlayer(SoundFilePlayer player) {
    CurrentSoundPlayer() = std::move(player);
}

bool OpenUrl(const QUrl& url) {
    if (const UrlOpener& opener = CurrentUrlOpener()) {
        return opener(url);
    }
    return QDesktopServices::openUrl(url);
}

void PlayProgramSound(std::string_view relative) {
    const std::string path = ProgramFile(relative);
    if (const SoundFilePlayer& player = CurrentSoundPlayer()) {
        player(path);
    } else {
        PlaySoundFile(path);
    }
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

void ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kProgramTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace tollvane
