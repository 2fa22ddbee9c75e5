#include "board/image_element.h"

#include <QMouseEvent>
#include <QPainter>

namespace tollvane {

ImageElement::ImageElement(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ImageElement::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    if (!picture_.isNull()) {
        resize(picture_.deviceIndependentSize().toSize());
    }
    update();
}

void ImageElement::ClearPicture() {
    picture_ = QPixmap();
    update();
}

void ImageElement::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) {
        return;
    }
    // Drawn the same whether enabled or not: a covered card looks like any other.
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void ImageElement::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void ImageElement::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && onClick) {
        onClick();
    }
}

}  // namespace tollvane
