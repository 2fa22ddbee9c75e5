#include "widgets/keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <map>

namespace tollvane {

namespace {

// Qt's accessibility bridge passes each key on, once the screen reader has had it, as a copy
// without its time. For those the program's own clock stands in: a press this soon after the
// same key's release is that release's repeat. A repeat's release and press come as a pair, one
// right after the other; a player's next press of the key comes later. At 150 ms the next Space
// of a player who pressed on as soon as the result was said was taken for a repeat (Orca 43 and
// 48, beside a load).
constexpr qint64 kRepeatWithin = 60;

bool WithoutTime(const QKeyEvent& event) {
    return event.timestamp() == 0 && !event.spontaneous();
}

// The time of each key's last release, whichever window it went to: the press that follows a
// release at the same time is the same held key, even when the release made a window open.
class ReleaseTimes final : public QObject {
  public:
    ReleaseTimes() { clock_.start(); }

    bool Repeats(const QKeyEvent& press) const {
        if (press.timestamp() != 0) {
            const auto found = times_.find(press.key());
            return found != times_.end() && found->second == press.timestamp();
        }
        if (!WithoutTime(press)) {
            return false;
        }
        const auto found = timeless_.find(press.key());
        return found != timeless_.end() && clock_.elapsed() - found->second < kRepeatWithin;
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->timestamp() != 0) {
                times_[key->key()] = key->timestamp();
            } else if (WithoutTime(*key)) {
                timeless_[key->key()] = clock_.elapsed();
            }
        }
        return false;
    }

  private:
    std::map<int, quint64> times_;
    std::map<int, qint64> timeless_;
    QElapsedTimer clock_;
};

ReleaseTimes* Releases() {
    static QPointer<ReleaseTimes> releases;
    if (releases.isNull() && QCoreApplication::instance() != nullptr) {
        releases = new ReleaseTimes;
        releases->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(releases);
    }
    return releases;
}

// Disarms its click when the armed control loses the focus or is hidden: the key's release may
// then go elsewhere, and a later release here would not be the release of that press.
class ArmWatch final : public QObject {
  public:
    explicit ArmWatch(KeyClick& click) : click_(click) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
            click_.Disarm();
        }
        return false;
    }

  private:
    KeyClick& click_;
};

class ButtonKeys final : public QObject {
  public:
    explicit ButtonKeys(QAbstractButton* button) : QObject(button), button_(button) {
        button->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress) {
            click_.Press(*key, button_);
        } else if (click_.Release(*key, button_)) {
            button_->click();
        }
        if (!IsClickKey(key->key())) {
            return false;
        }
        key->accept();
        return true;
    }

  private:
    QAbstractButton* button_;
    KeyClick click_;
};

// Each menu's showing starts a new generation; an Alt belongs to the generation it went down in,
// which its shortcut override tells at once: the bridge holds only presses and releases.
class HeldAltFilter final : public QObject {
  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                if (qobject_cast<QMenu*>(object) != nullptr) {
                    ++menus_;
                }
                return false;
            case QEvent::ShortcutOverride:
                if (event->spontaneous() && IsAlt(*event)) {
                    altDownIn_ = menus_;
                }
                return false;
            case QEvent::KeyPress:
                return !event->spontaneous() && IsAlt(*event) &&
                       QApplication::activePopupWidget() != nullptr && altDownIn_ != menus_;
            default:
                return false;
        }
    }

  private:
    static bool IsAlt(const QEvent& event) {
        return static_cast<const QKeyEvent&>(event).key() == Qt::Key_Alt;
    }

    unsigned menus_ = 0;
    unsigned altDownIn_ = 0;
};

}  // namespace

bool IsRepeat(const QKeyEvent& press) {
    if (press.isAutoRepeat()) {
        return true;
    }
    const ReleaseTimes* releases = Releases();
    return releases != nullptr && releases->Repeats(press);
}

KeyClick::KeyClick() : watch_(std::make_unique<ArmWatch>(*this)) {
    Releases();
}

KeyClick::~KeyClick() {
    Disarm();
}

void KeyClick::Press(const QKeyEvent& event, QWidget* target) {
    const bool repeat = IsRepeat(event);
    if (repeat && key_ != 0 && event.key() == key_) {
        return;
    }
    Disarm();
    if (IsClickKey(event.key()) && Unmodified(event) && !repeat && target != nullptr) {
        key_ = event.key();
        target_ = target;
        target->installEventFilter(watch_.get());
    }
}

bool KeyClick::Release(const QKeyEvent& event, const QWidget* target) {
    if (event.isAutoRepeat() || key_ == 0 || event.key() != key_) {
        return false;
    }
    const bool clicks = target_ != nullptr && target_ == target;
    Disarm();
    return clicks;
}

void KeyClick::Disarm() {
    if (target_ != nullptr) {
        target_->removeEventFilter(watch_.get());
    }
    key_ = 0;
    target_ = nullptr;
}

void ClickByKeys(QAbstractButton* button) {
    new ButtonKeys(button);
}

void KeepMenusThroughHeldAlt(QApplication& app) {
    auto* filter = new HeldAltFilter;
    filter->setParent(&app);
    app.installEventFilter(filter);
}

}  // namespace tollvane
