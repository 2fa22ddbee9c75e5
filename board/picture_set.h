#pragma once

#include <QPixmap>
#include <array>
#include <cstdint>

namespace tollvane {

// The board's read-only picture library: the card back and faces by card number, and the
// board's own pictures. Each is decoded on first use and kept for the run.
class PictureSet {
  public:
    const QPixmap& Card(std::int16_t index);  // 0 back, 1..52 faces; others give a null pixmap
    const QPixmap& Background();
    const QPixmap& UndoArrow();

  private:
    std::array<QPixmap, 53> cards_;
    QPixmap background_, undoArrow_, none_;
};

}  // namespace tollvane
