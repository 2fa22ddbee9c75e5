#pragma once

#include <QPixmap>
#include <QString>

namespace tollvane {

// A picture from the resources at its logical size; its @2x twin when drawn at a device pixel
// ratio above 1. Null when missing.
QPixmap LoadPicture(const QString& path, qreal devicePixelRatio);

}  // namespace tollvane
