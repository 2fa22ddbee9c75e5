#include "board/image_element.h"

#include <QPainter>

namespace tollvane {

ImageElement::ImageElement(const QString& name, QWidget* parent) : ClickLabel(parent) {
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

}  // namespace tollvane
