#pragma once

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "support/program_folder.h"
#include "tests/common/recording_sound_player.h"
#include "windows/windows.h"

namespace tollvane {

// Calls `show`, which returns once its modal window has closed, and runs `act` on that window
// inside its loop once it is active. A window that `act` leaves open is closed a few seconds
// after `act` returns and the test fails; however long `act` itself takes does not count.
inline void WithModal(const std::function<void()>& show, const std::function<void(QWidget*)>& act) {
    bool acted = false;
    QTimer watchdog;
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr) {
            ADD_FAILURE() << "no modal window";
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        acted = true;
        act(window);
        watchdog.start(5000);
    });
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* open = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "modal window left open: " << open->objectName().toStdString();
            open->close();
        }
    });
    show();
    EXPECT_TRUE(acted);
}

// Watches for a message box while it lives: records the first one that comes up and presses
// its OK button.
class MessageAnswerer {
  public:
    MessageAnswerer() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || shown) {
                return;
            }
            shown = true;
            title = box->windowTitle();
            text = box->text();
            buttons = box->standardButtons();
            icon = box->icon();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else {
                box->close();
            }
        });
        poll_.start(10);
    }

    bool shown = false;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

  private:
    QTimer poll_;
};

// Services whose player records the sound files the windows play (full paths) instead of
// playing them; the program folder is the test's own.
class WindowFixture : public ::testing::Test {
  protected:
    RecordingSoundPlayer player;
    std::vector<std::string>& sounds = player.files;
    WindowServices services{player, ProgramFolder()};
};

// While it lives, no window learns that it became active, as under a window manager that
// never hands a new window the focus.
class NoWindowActivation : public QObject {
  public:
    NoWindowActivation() { qApp->installEventFilter(this); }
    ~NoWindowActivation() override { qApp->removeEventFilter(this); }
    NoWindowActivation(const NoWindowActivation&) = delete;
    NoWindowActivation& operator=(const NoWindowActivation&) = delete;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::WindowActivate;
    }
};

// One key event as the display server sends it, at `time` from the start of its sequence; 0 is
// some time after the key before.
struct KeyStroke {
    QEvent::Type type;
    Qt::Key key;
    quint64 time = 0;
    bool repeat = false;  // marked as a repeat
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool elsewhere = false;  // to another window's control, as the board's
};

// Sends keys with times of their own, later than any earlier sequence's; or without times, as
// Qt's accessibility bridge passes them on.
class KeySequence {
  public:
    enum Times { WithTimes, WithoutTimes };

    explicit KeySequence(Times times = WithTimes) : times_(times) {
        static quint64 next = 1'000'000;
        next += 100'000;
        base_ = next;
    }

    // To `to`, or to `elsewhere` where the key says so.
    void Send(QWidget* to, const KeyStroke& k, QWidget* elsewhere = nullptr) {
        QKeyEvent event(k.type, k.key, k.modifiers, QString(), k.repeat);
        last_ = k.time != 0 ? k.time : last_ + 50;
        event.setTimestamp(times_ == WithTimes ? base_ + last_ : 0);
        QApplication::sendEvent(k.elsewhere ? elsewhere : to, &event);
    }

    void Send(QWidget* to, const std::vector<KeyStroke>& keys, QWidget* elsewhere = nullptr) {
        for (const KeyStroke& k : keys) {
            Send(to, k, elsewhere);
        }
    }

  private:
    Times times_;
    quint64 base_ = 0;
    quint64 last_ = 0;
};

inline QPoint CentreOf(const QWidget* widget) {
    return widget->rect().center();
}

}  // namespace tollvane
