#pragma once

#include <QPixmap>

#include "widgets/click_label.h"

namespace tollvane {

// A board image: draws its picture unscaled at its top-left, takes the picture's size, shows
// nothing without one, and reports a click (press and release over it) while enabled.
class ImageElement final : public ClickLabel {
    Q_OBJECT
  public:
    explicit ImageElement(const QString& name, QWidget* parent);

    void SetPicture(const QPixmap& picture);
    void ClearPicture();
    const QPixmap& Picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap picture_;
};

}  // namespace tollvane
