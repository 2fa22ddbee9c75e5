/*
 * Loads each board picture from Qt resources at the application's device pixel ratio on first
 * request and keeps it in the set's own slot. A load that yields a null pixmap leaves the slot
 * null, so the next request tries again.
 */
#include "board/picture_set.h"

#include <QGuiApplication>
#include <QString>

#include "widgets/pictures.h"

namespace tollvane {

namespace {
const QPixmap& LoadOnce(QPixmap& slot, const QString& path) {
    if (slot.isNull()) {
        slot = LoadPicture(path, qApp->devicePixelRatio());
    }
    return slot;
}
}  // namespace

const QPixmap& PictureSet::Card(std::int16_t index) {
    // An index outside the array, such as kNoPicture (-1) or 53, gets the null none_.
    if (index < 0 || index >= static_cast<std::int16_t>(cards_.size())) {
        return none_;
    }
    return LoadOnce(cards_[index], QStringLiteral(":/cards/%1.gif").arg(index));
}

const QPixmap& PictureSet::Background() {
    return LoadOnce(background_, QStringLiteral(":/board/background.jpg"));
}

const QPixmap& PictureSet::UndoArrow() {
    return LoadOnce(undoArrow_, QStringLiteral(":/board/undo.gif"));
}

}  // namespace tollvane
