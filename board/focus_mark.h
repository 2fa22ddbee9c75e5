#pragma once

#include <QFocusFrame>

namespace tollvane {

// The ring around the board element that holds the keyboard focus: a dark band between two
// light ones, so it reads on white cards, dark card edges and the board's background alike.
// A QFocusFrame, so that assistive technology does not list it among the board's elements.
class FocusMark final : public QFocusFrame {
    Q_OBJECT

  public:
    static constexpr int kWidth = 4;  // logical pixels outside the element: light, dark 2, light

    explicit FocusMark(QWidget* parent);

    // Draws the ring around `element` (a sibling), or nothing for nullptr.
    void Mark(const QWidget* element);
    bool Marking() const { return !geometry().isEmpty(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tollvane
