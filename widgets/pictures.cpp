/*
 * Loads a resource picture, using its @2x twin above ratio 1 and marking that twin as drawn at
 * ratio 2.
 */
#include "widgets/pictures.h"

namespace tollvane {

QPixmap LoadPicture(const QString& path, qreal devicePixelRatio) {
    if (devicePixelRatio > 1.0) {
        QString twin = path;
        twin.insert(twin.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        QPixmap sharp(twin);
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return QPixmap(path);
}

}  // namespace tollvane
