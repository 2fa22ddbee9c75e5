#pragma once

#include <QCursor>

namespace tollvane {

// The game's hand pointer (fingertip hot spot) from :/board/hand.cur; Qt's pointing hand
// when that resource is missing or unreadable.
QCursor HandCursor();

}  // namespace tollvane
