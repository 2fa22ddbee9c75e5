#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace tollvane::assetgen {

// Opaque colours for a GIF: at most `maxColours` chosen by median cut over the image's opaque
// pixels. Pixels with alpha below half become the transparent index when `transparent` is set;
// the others are first laid over `matte`, the colour they will mostly be seen against.
// `coloursUsed`, when given, receives the number of opaque palette entries.
QByteArray EncodeGif(const QImage& image, int maxColours, bool transparent, QRgb matte,
                     int* coloursUsed = nullptr);

// A two-colour cursor: `rows` holds one string per row, '#' black, '.' white, anything else
// transparent.
QByteArray EncodeCursor(const QList<QByteArray>& rows, QPoint hotSpot);

// An icon file with one 32-bit image per entry.
QByteArray EncodeIcon(const QList<QImage>& images);

// 16-bit mono PCM.
QByteArray EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate);

}  // namespace tollvane::assetgen
