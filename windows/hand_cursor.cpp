#include "windows/hand_cursor.h"

#include <QByteArray>
#include <QFile>
#include <QPixmap>

namespace tollvane {

namespace {

// Qt decodes .cur pictures but drops the hot spot, which the first directory entry holds.
int ReadUint16(const QByteArray& bytes, int offset) {
    return static_cast<unsigned char>(bytes[offset]) |
           (static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

}  // namespace

QCursor HandCursor() {
    QFile file(QStringLiteral(":/board/hand.cur"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QCursor(Qt::PointingHandCursor);
    }
    const QByteArray bytes = file.readAll();
    QPixmap picture;
    if (bytes.size() < 14 || !picture.loadFromData(bytes)) {
        return QCursor(Qt::PointingHandCursor);
    }
    return QCursor(picture, ReadUint16(bytes, 10), ReadUint16(bytes, 12));
}

}  // namespace tollvane
