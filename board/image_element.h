#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace tollvane {

// A board image: draws its picture unscaled at its top-left, takes the picture's size, shows
// nothing without one, and reports a click (press and release over it) while enabled.
class ImageElement final : public QWidget {
    Q_OBJECT
  public:
    explicit ImageElement(const QString& name, QWidget* parent);

    void SetPicture(const QPixmap& picture);
    void ClearPicture();
    const QPixmap& Picture() const { return picture_; }

    std::function<void()> onClick;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPixmap picture_;
    bool pressed_ = false;
};

}  // namespace tollvane
