#pragma once

#include <QPixmap>

#include "widgets/click_label.h"

namespace tollvane {

// A board image: draws its picture unscaled at its top-left, takes the picture's size, shows
// nothing without one, and reports every click (press and release over it): the game decides
// whether the press acts. To assistive technology an element with a click handler is a button
// with a press action; one without is static text.
class ImageElement final : public ClickLabel {
    Q_OBJECT
  public:
    explicit ImageElement(const QString& name, QWidget* parent);

    void SetPicture(const QPixmap& picture);
    void ClearPicture();
    const QPixmap& Picture() const { return picture_; }

    // Whether a click can change the game now: only then can the keyboard focus it, and only
    // then is it enabled to assistive technology. The widget itself stays enabled, so that it
    // looks the same and keeps its pointer (Qt takes a disabled widget's pointer away).
    void SetReacts(bool reacts);
    bool Reacts() const { return reacts_; }
    bool Pressable() const { return static_cast<bool>(onClick); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap picture_;
    bool reacts_ = false;
};

}  // namespace tollvane
