#pragma once

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <memory>

class QAbstractButton;
class QApplication;

namespace tollvane {

// The keys that do what a click does on the element that has the focus.
inline bool IsClickKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// No modifier held but the keypad's: with Ctrl, Alt or Shift a key is some other command.
inline bool Unmodified(const QKeyEvent& event) {
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Whether a press is a held key's repeat. The X server repeats a held key as a release and a
// press of the same time; Qt marks the pair only when the press is already queued as it handles
// the release, which it often is not. Where Qt's accessibility bridge has taken the time away, a
// press that comes right after the same key's release (within 150 ms) counts as its repeat.
bool IsRepeat(const QKeyEvent& press);

// A click by key, the one way every control of the game clicks by key: it comes on the key's
// release, as a button's Space does, once its press came to the same control alone and not
// repeated. A key held down from before, or one whose press went elsewhere, clicks nothing, and
// the control's loss of the focus or its hiding forgets a press.
// Where a click closes a window, on the press the window would change under a screen reader
// still handling that press: Orca then takes the newly focused control as already said.
class KeyClick {
  public:
    KeyClick();
    ~KeyClick();
    KeyClick(const KeyClick&) = delete;
    KeyClick& operator=(const KeyClick&) = delete;

    // Every key's press: a click key arms the click on `target`, any other key disarms it. The
    // armed key's own repeats, while it is held, leave it armed.
    void Press(const QKeyEvent& event, QWidget* target);

    // Whether this release completes the click on `target`.
    bool Release(const QKeyEvent& event, const QWidget* target);

    void Disarm();
    bool Armed() const { return key_ != 0; }

  private:
    int key_ = 0;
    QPointer<QWidget> target_;
    std::unique_ptr<QObject> watch_;
};

// Makes `button` click by Space and Enter as KeyClick does, and only so: its own keys would act
// on Enter's press (a dialog's default button) or on a Space whose press went elsewhere.
void ClickByKeys(QAbstractButton* button);

// Keeps a menu open through the Alt of the chord that opened it. Qt's accessibility bridge holds
// each key press until the screen reader has answered for it, then passes on a copy, while it
// acts on a chord's shortcut at once; a menu closes on an Alt press. On a busy machine Alt+F's
// Alt then reached the File menu it had just opened and closed it. A copy of an Alt that went
// down before the menu opened is dropped; an Alt pressed while the menu is open closes it.
void KeepMenusThroughHeldAlt(QApplication& app);

}  // namespace tollvane
