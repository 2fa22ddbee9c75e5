#pragma once

#include <QLabel>
#include <functional>

namespace tollvane {

// A label that acts as a button: a left press and release both over it is a click; a press
// that is released elsewhere is not.
class ClickLabel : public QLabel {
  public:
    using QLabel::QLabel;

    std::function<void()> onClick;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};

}  // namespace tollvane
