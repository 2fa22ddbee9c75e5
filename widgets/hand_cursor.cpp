/*
 * Builds the game's pointer cursor from Qt resources. On a primary screen scaled above 1 it tries
 * the double-size file first, then the normal one, and finally Qt's pointing hand. LoadCursor
 * decodes the picture with QPixmap and reads the hot spot from the raw bytes.
 */
#include "widgets/hand_cursor.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <optional>

namespace tollvane {

namespace {

// Qt decodes .cur pictures but drops the hot spot, which the first directory entry holds.
int ReadUint16(const QByteArray& bytes, int offset) {
    // Little-endian 16-bit value; the caller ensures offset + 1 is in range.
    return static_cast<unsigned char>(bytes[offset]) |
           (static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

std::optional<QCursor> LoadCursor(const QString& path, int scale) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    QPixmap picture;
    // 14 bytes cover the hot spot fields at offsets 10 to 13.
    if (bytes.size() < 14 || !picture.loadFromData(bytes)) {
        return std::nullopt;
    }
    picture.setDevicePixelRatio(scale);
    // The hot spot is stored in image pixels and divided by scale to give logical pixels: (10, 4)
    // in the 2x file becomes (5, 2).
    return QCursor(picture, ReadUint16(bytes, 10) / scale, ReadUint16(bytes, 12) / scale);
}

}  // namespace

QCursor HandCursor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr && screen->devicePixelRatio() > 1.0) {
        if (auto sharp = LoadCursor(QStringLiteral(":/board/hand@2x.cur"), 2)) {
            return *sharp;
        }
    }
    if (auto hand = LoadCursor(QStringLiteral(":/board/hand.cur"), 1)) {
        return *hand;
    }
    return QCursor(Qt::PointingHandCursor);
}

}  // namespace tollvane
