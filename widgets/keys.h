#pragma once

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace tollvane {

// The keys that do what a click does on the element that has the focus.
inline bool IsClickKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// No modifier held but the keypad's: with Ctrl, Alt or Shift a key is some other command.
inline bool Unmodified(const QKeyEvent& event) {
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A click by key: it comes on the key's release, as a button's Space does, once its press came
// to the same widget alone and not repeated. A key held down from before, or one whose press
// went elsewhere, clicks nothing.
// Where a click closes a window, on the press the window would change under a screen reader
// still handling that press: Orca then takes the newly focused control as already said.
class KeyClick {
  public:
    // Every key's press: a click key arms the click on `target`, any other key disarms it. The
    // armed key's own repeats, while it is held, leave it armed.
    void Press(const QKeyEvent& event, QWidget* target) {
        if (event.isAutoRepeat() && key_ != 0 && event.key() == key_) {
            return;
        }
        const bool arms = IsClickKey(event.key()) && Unmodified(event) && !event.isAutoRepeat();
        key_ = arms ? event.key() : 0;
        target_ = arms ? target : nullptr;
    }

    // Whether this release completes the click on `target`.
    bool Release(const QKeyEvent& event, const QWidget* target) {
        if (event.isAutoRepeat() || key_ == 0 || event.key() != key_) {
            return false;
        }
        const bool clicks = target_ != nullptr && target_ == target;
        key_ = 0;
        target_ = nullptr;
        return clicks;
    }

  private:
    int key_ = 0;
    QPointer<QWidget> target_;
};

}  // namespace tollvane
