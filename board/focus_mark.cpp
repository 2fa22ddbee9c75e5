#include "board/focus_mark.h"

#include <QPainter>
#include <cmath>

namespace tollvane {

// The mark is never hidden, only shrunk to nothing: showing and hiding a widget is announced
// to assistive technology, and the mark is no element of the board.
FocusMark::FocusMark(QWidget* parent) : QFocusFrame(parent) {
    setObjectName(QStringLiteral("focus_mark"));
    setGeometry(QRect());
}

void FocusMark::Mark(const QWidget* element) {
    if (element == nullptr) {
        setGeometry(QRect());
        return;
    }
    setGeometry(element->geometry().adjusted(-kWidth, -kWidth, kWidth, kWidth));
    raise();
}

void FocusMark::paintEvent(QPaintEvent*) {
    // Whole device pixels, so that the bands stay sharp at any scale.
    const qreal ratio = devicePixelRatioF();
    const auto device = [ratio](qreal logical) {
        return static_cast<int>(std::lround(logical * ratio));
    };
    const int light = std::max(1, device(1));
    const int dark = std::max(1, device(kWidth) - 2 * light);
    QPainter painter(this);
    painter.scale(1 / ratio, 1 / ratio);
    QRect band(0, 0, device(width()), device(height()));
    const QColor colours[] = {Qt::white, Qt::black, Qt::white};
    const int widths[] = {light, dark, light};
    for (int i = 0; i < 3; ++i) {
        const QRect inner = band.adjusted(widths[i], widths[i], -widths[i], -widths[i]);
        painter.fillRect(QRect(band.left(), band.top(), band.width(), widths[i]), colours[i]);
        painter.fillRect(QRect(band.left(), inner.bottom() + 1, band.width(), widths[i]),
                         colours[i]);
        painter.fillRect(QRect(band.left(), inner.top(), widths[i], inner.height()), colours[i]);
        painter.fillRect(QRect(inner.right() + 1, inner.top(), widths[i], inner.height()),
                         colours[i]);
        band = inner;
    }
}

}  // namespace tollvane
