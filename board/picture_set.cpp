#include "board/picture_set.h"

#include <QGuiApplication>
#include <QString>

namespace tollvane {

QPixmap LoadPicture(const QString& path) {
    if (qApp != nullptr && qApp->devicePixelRatio() > 1.0) {
        const auto dot = path.lastIndexOf(QLatin1Char('.'));
        QPixmap twin(path.left(dot) + QStringLiteral("@2x") + path.mid(dot));
        if (!twin.isNull()) {
            twin.setDevicePixelRatio(2.0);
            return twin;
        }
    }
    return QPixmap(path);
}

namespace {
const QPixmap& LoadOnce(QPixmap& slot, const QString& path) {
    if (slot.isNull()) {
        slot = LoadPicture(path);
    }
    return slot;
}
}  // namespace

const QPixmap& PictureSet::Card(std::int16_t index) {
    if (index < 0 || index >= static_cast<std::int16_t>(cards_.size())) {
        return none_;
    }
    return LoadOnce(cards_[index], QStringLiteral(":/cards/%1.gif").arg(index));
}

const QPixmap& PictureSet::Background() {
    return LoadOnce(background_, QStringLiteral(":/board/background.jpg"));
}

const QPixmap& PictureSet::Blank() {
    return LoadOnce(blank_, QStringLiteral(":/board/blank.gif"));
}

const QPixmap& PictureSet::UndoArrow() {
    return LoadOnce(undoArrow_, QStringLiteral(":/board/undo.gif"));
}

}  // namespace tollvane
