#pragma once

#include <QKeyEvent>

namespace tollvane {

// The keys that do what a click does on the element that has the focus.
inline bool IsClickKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// No modifier held but the keypad's: with Ctrl, Alt or Shift a key is some other command.
inline bool Unmodified(const QKeyEvent& event) {
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace tollvane
