/*
 * Writes GIF, cursor, icon and WAV files byte by byte, with every multi-byte field little-endian
 * through PutU16 and PutU32. EncodeGif runs in stages: a histogram of opaque colours blended over
 * the matte, then a palette by weighted median cut and a nearest-entry map. It then builds the
 * index stream and writes the header, colour table and LZW data in sub-blocks. The cursor and icon
 * writers hold uncompressed bitmaps behind a shared bitmap header.
 */
#include "encoders.h"

#include <cmath>

#include <algorithm>
#include <array>
#include <map>

namespace tollvane::assetgen {

namespace {

void PutU16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void PutU32(QByteArray& out, quint32 v) {
    PutU16(out, quint16(v & 0xffff));
    PutU16(out, quint16(v >> 16));
}

// The bitmap header of an icon or cursor image: its height counts the picture and its mask.
void PutIconBitmapHeader(QByteArray& out, int width, int height, quint16 bitsPerPixel,
                         quint32 imageSize, quint32 coloursUsed) {
    PutU32(out, 40);
    PutU32(out, quint32(width));
    PutU32(out, quint32(height * 2));
    PutU16(out, 1);
    PutU16(out, bitsPerPixel);
    PutU32(out, 0);
    PutU32(out, imageSize);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, coloursUsed);
    PutU32(out, 0);
}

// Blends straight alpha over an opaque matte with rounding: alpha 128 of full red over black gives
// (255 * 128 + 127) / 255 = 128.
QRgb OverMatte(QRgb c, QRgb matte) {
    const int a = qAlpha(c);
    auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(c), qRed(matte)), mix(qGreen(c), qGreen(matte)),
                mix(qBlue(c), qBlue(matte)));
}

struct ColourCount {
    QRgb colour;
    quint32 count;
};

int Channel(QRgb c, int axis) {
    return axis == 0 ? qRed(c) : axis == 1 ? qGreen(c) : qBlue(c);
}

// Median cut over the distinct colours, weighted by how often each occurs.
std::vector<QRgb> MedianCut(std::vector<ColourCount> colours, int maxColours) {
    // With no more distinct colours than slots, every colour is kept as it is; this covers an
    // empty list too.
    if (int(colours.size()) <= maxColours) {
        std::vector<QRgb> palette;
        for (const auto& c : colours) {
            palette.push_back(c.colour);
        }
        return palette;
    }
    struct Box {
        size_t begin, end;
    };
    auto range = [&](const Box& b, int axis) {
        int lo = 255, hi = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            lo = std::min(lo, Channel(colours[i].colour, axis));
            hi = std::max(hi, Channel(colours[i].colour, axis));
        }
        return hi - lo;
    };
    auto population = [&](const Box& b) {
        quint64 n = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            n += colours[i].count;
        }
        return n;
    };
    std::vector<Box> boxes{{0, colours.size()}};
    // Each round splits the box that scores highest on channel range times the square root of its
    // pixel count, so spread-out, common boxes go first. One-colour boxes are never picked, and
    // when none can be split the palette ends short.
    while (int(boxes.size()) < maxColours) {
        int best = -1;
        double bestScore = 0;
        int bestAxis = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            if (boxes[i].end - boxes[i].begin < 2) {
                continue;
            }
            for (int axis = 0; axis < 3; ++axis) {
                const double score =
                    double(range(boxes[i], axis)) * std::sqrt(double(population(boxes[i])));
                if (score > bestScore) {
                    best = i;
                    bestScore = score;
                    bestAxis = axis;
                }
            }
        }
        if (best < 0) {
            break;
        }
        Box box = boxes[best];
        // A stable sort over map-ordered input keeps ties in a fixed order, so the palette repeats
        // from run to run.
        std::stable_sort(colours.begin() + long(box.begin), colours.begin() + long(box.end),
                         [bestAxis](const ColourCount& a, const ColourCount& b) {
                             return Channel(a.colour, bestAxis) < Channel(b.colour, bestAxis);
                         });
        // Cuts at the weighted median: counts 5, 1, 1, 5 give a half of 6, reached after the
        // second colour, so the cut falls between the second and third. Stopping before the last
        // colour leaves neither side empty.
        const quint64 half = population(box) / 2;
        quint64 acc = 0;
        size_t cut = box.begin + 1;
        for (size_t i = box.begin; i < box.end - 1; ++i) {
            acc += colours[i].count;
            cut = i + 1;
            if (acc >= half) {
                break;
            }
        }
        boxes[best] = {box.begin, cut};
        boxes.push_back({cut, box.end});
    }
    // Each entry is its box's count-weighted mean, rounded by adding n / 2 before dividing.
    std::vector<QRgb> palette;
    for (const auto& b : boxes) {
        quint64 r = 0, g = 0, bl = 0, n = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            r += quint64(qRed(colours[i].colour)) * colours[i].count;
            g += quint64(qGreen(colours[i].colour)) * colours[i].count;
            bl += quint64(qBlue(colours[i].colour)) * colours[i].count;
            n += colours[i].count;
        }
        palette.push_back(qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((bl + n / 2) / n)));
    }
    return palette;
}

// Packs codes least significant bit first, as GIF LZW expects, and emits whole bytes as they fill;
// Finish zero-pads the last byte. A 12-bit code shifted by under 8 fits in the 32-bit accumulator.
class BitWriter {
  public:
    void Put(quint32 code, int bits) {
        acc_ |= code << count_;
        count_ += bits;
        while (count_ >= 8) {
            bytes_.append(char(acc_ & 0xff));
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    QByteArray Finish() {
        if (count_ > 0) {
            bytes_.append(char(acc_ & 0xff));
        }
        return bytes_;
    }

  private:
    quint32 acc_ = 0;
    int count_ = 0;
    QByteArray bytes_;
};

QByteArray Lzw(const std::vector<quint8>& indices, int minCodeSize) {
    const quint32 clearCode = 1u << minCodeSize;
    // A trie: tree[code][index] is the code of that string plus one index, and 0 marks no entry.
    // Zero is never a real child because new codes start above the clear code. cur is the code of
    // the longest match so far.
    std::vector<std::array<quint16, 256>> tree(4096);
    auto reset = [&] { std::fill(tree.begin(), tree.end(), std::array<quint16, 256>{}); };
    BitWriter out;
    int codeSize = minCodeSize + 1;
    quint32 maxCode = clearCode + 1;
    out.Put(clearCode, codeSize);
    int cur = -1;
    for (quint8 px : indices) {
        if (cur < 0) {
            cur = px;
        } else if (tree[size_t(cur)][px] != 0) {
            cur = tree[size_t(cur)][px];
        } else {
            out.Put(quint32(cur), codeSize);
            tree[size_t(cur)][px] = quint16(++maxCode);
            // The width grows once the newest code no longer fits. At 4095 a clear code goes out
            // at the current width and the dictionary restarts, keeping within GIF's 12-bit codes.
            if (maxCode >= (1u << codeSize)) {
                ++codeSize;
            }
            if (maxCode == 4095) {
                out.Put(clearCode, codeSize);
                reset();
                codeSize = minCodeSize + 1;
                maxCode = clearCode + 1;
            }
            cur = px;
        }
    }
    // After the last match, a clear code drops a decoder back to the minimum width, which is why
    // the end code follows at minCodeSize + 1 bits.
    out.Put(quint32(cur), codeSize);
    out.Put(clearCode, codeSize);
    out.Put(clearCode + 1, minCodeSize + 1);
    return out.Finish();
}

}  // namespace

QByteArray EncodeGif(const QImage& source, int maxColours, bool transparent, QRgb matte,
                     int* coloursUsed) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // Alpha below 128 counts as transparent only when `transparent` is set; every other pixel,
    // half-covered edges included, is blended over `matte` before counting.
    auto isClear = [&](QRgb c) { return transparent && qAlpha(c) < 128; };

    std::map<QRgb, quint32> histogram;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (!isClear(line[x])) {
                ++histogram[OverMatte(line[x], matte)];
            }
        }
    }
    std::vector<ColourCount> colours;
    for (const auto& [c, n] : histogram) {
        colours.push_back({c, n});
    }
    // A transparent image gives index 0 to the transparent slot, leaving at most 255 of GIF's 256
    // entries for colours; the reported count excludes that slot.
    const int opaqueSlots = std::min(maxColours, transparent ? 255 : 256);
    std::vector<QRgb> palette = MedianCut(colours, opaqueSlots);
    if (coloursUsed != nullptr) {
        *coloursUsed = int(palette.size());
    }
    // Index 0 is the transparent one, when there is one.
    const int offset = transparent ? 1 : 0;
    std::map<QRgb, quint8> nearest;
    for (const auto& [c, n] : histogram) {
        int best = 0;
        int bestDist = 1 << 30;
        for (int i = 0; i < int(palette.size()); ++i) {
            const int dr = qRed(c) - qRed(palette[size_t(i)]);
            const int dg = qGreen(c) - qGreen(palette[size_t(i)]);
            const int db = qBlue(c) - qBlue(palette[size_t(i)]);
            // Squared distance that weights green most and blue least; ties keep the lower index.
            // Mapping each distinct colour once here makes the pixel pass a lookup.
            const int dist = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (dist < bestDist) {
                bestDist = dist;
                best = i;
            }
        }
        nearest[c] = quint8(best + offset);
    }
    std::vector<quint8> indices;
    indices.reserve(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            indices.push_back(isClear(line[x]) ? 0 : nearest[OverMatte(line[x], matte)]);
        }
    }

    // The smallest power of two that holds every entry: 200 colours plus the transparent slot make
    // 201, so 8 bits and 256 entries, with the spares written black.
    const int entries = int(palette.size()) + offset;
    int bits = 1;
    while ((1 << bits) < entries) {
        ++bits;
    }
    QByteArray out("GIF89a");
    PutU16(out, quint16(w));
    PutU16(out, quint16(h));
    out.append(char(0xF0 | (bits - 1)));
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < (1 << bits); ++i) {
        QRgb c = qRgb(0, 0, 0);
        if (transparent && i == 0) {
            c = matte;
        } else if (i - offset < int(palette.size())) {
            c = palette[size_t(i - offset)];
        }
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    if (transparent) {
        out.append("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);
    }
    out.append(char(0x2C));
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, quint16(w));
    PutU16(out, quint16(h));
    out.append(char(0));
    // GIF LZW needs a minimum code size of at least 2, even for two-colour tables.
    const int minCodeSize = std::max(2, bits);
    out.append(char(minCodeSize));
    const QByteArray data = Lzw(indices, minCodeSize);
    // Sub-blocks of at most 255 bytes, each led by its length; a zero-length block ends the data
    // and 0x3B ends the file.
    for (qsizetype pos = 0; pos < data.size(); pos += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - pos);
        out.append(char(n));
        out.append(data.mid(pos, n));
    }
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

// Rows of text, all as wide as the first. '#' leaves both mask bits clear, giving black from
// colour 0; '.' sets the XOR bit, giving white from colour 1; any other character sets the AND bit
// so the screen shows through.
QByteArray EncodeCursor(const QList<QByteArray>& rows, QPoint hotSpot) {
    const int h = int(rows.size());
    const int w = int(rows.front().size());
    // Mask rows pad to whole 32-bit words: a width of 32 takes 4 bytes and a width of 33 takes 8.
    const int stride = ((w + 31) / 32) * 4;
    QByteArray xorBits(stride * h, 0);
    QByteArray andBits(stride * h, 0);
    for (int y = 0; y < h; ++y) {
        const int row = h - 1 - y;  // bottom-up
        for (int x = 0; x < w; ++x) {
            const char c = rows[y][x];
            const int byte = row * stride + x / 8;
            const char bit = char(0x80 >> (x % 8));
            if (c == '.') {
                xorBits[byte] = char(xorBits[byte] | bit);
            } else if (c != '#') {
                andBits[byte] = char(andBits[byte] | bit);
            }
        }
    }
    QByteArray image;
    PutIconBitmapHeader(image, w, h, 1, quint32(xorBits.size() + andBits.size()), 2);
    PutU32(image, 0x00000000);  // black
    PutU32(image, 0x00ffffff);  // white
    image += xorBits;
    image += andBits;

    QByteArray out;
    // A directory of type 2, a cursor, with one 16-byte entry whose two 16-bit fields after the
    // colour count hold the hot spot; the image starts at 6 + 16.
    PutU16(out, 0);
    PutU16(out, 2);
    PutU16(out, 1);
    out.append(char(w & 0xff));
    out.append(char(h & 0xff));
    out.append(char(2));
    out.append(char(0));
    PutU16(out, quint16(hotSpot.x()));
    PutU16(out, quint16(hotSpot.y()));
    PutU32(out, quint32(image.size()));
    PutU32(out, 6 + 16);
    return out + image;
}

// Each image becomes a 32-bit blue, green, red, alpha bitmap, bottom row first, followed by a
// 1-bit mask set where alpha is 0. A 256-pixel side wraps to 0 in its one-byte directory field,
// which the format reads as 256.
QByteArray EncodeIcon(const QList<QImage>& images) {
    QList<QByteArray> bodies;
    for (const QImage& source : images) {
        const QImage img = source.convertToFormat(QImage::Format_ARGB32);
        const int w = img.width();
        const int h = img.height();
        const int maskStride = ((w + 31) / 32) * 4;
        QByteArray body;
        PutIconBitmapHeader(body, w, h, 32, quint32(w * h * 4 + maskStride * h), 0);
        for (int y = h - 1; y >= 0; --y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                body.append(char(qBlue(line[x])));
                body.append(char(qGreen(line[x])));
                body.append(char(qRed(line[x])));
                body.append(char(qAlpha(line[x])));
            }
        }
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(maskStride, 0);
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                if (qAlpha(line[x]) == 0) {
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
                }
            }
            body += row;
        }
        bodies.append(body);
    }
    QByteArray out;
    PutU16(out, 0);
    PutU16(out, 1);
    PutU16(out, quint16(images.size()));
    // The bodies follow the 6-byte header and 16 bytes per entry; each offset is the previous one
    // plus its size.
    quint32 offset = quint32(6 + 16 * images.size());
    for (int i = 0; i < images.size(); ++i) {
        out.append(char(images[i].width() & 0xff));
        out.append(char(images[i].height() & 0xff));
        out.append(char(0));
        out.append(char(0));
        PutU16(out, 1);
        PutU16(out, 32);
        PutU32(out, quint32(bodies[i].size()));
        PutU32(out, offset);
        offset += quint32(bodies[i].size());
    }
    for (const auto& b : bodies) {
        out += b;
    }
    return out;
}

// Mono 16-bit PCM. The RIFF size counts the 36 header bytes after its own field plus the data; the
// byte rate is sampleRate * 2 and each frame is 2 bytes. Signed samples go out as two's complement
// through the unsigned cast.
QByteArray EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
    const auto dataBytes = quint32(samples.size() * 2);
    QByteArray out("RIFF");
    PutU32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, 1);
    PutU32(out, quint32(sampleRate));
    PutU32(out, quint32(sampleRate * 2));
    PutU16(out, 2);
    PutU16(out, 16);
    out.append("data");
    PutU32(out, dataBytes);
    for (std::int16_t s : samples) {
        PutU16(out, quint16(s));
    }
    return out;
}

}  // namespace tollvane::assetgen
