#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace tollvane {
namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Committed(const char* relative) {
    return QStringLiteral(TOLLVANE_ASSETS_DIR "/") + QString::fromLatin1(relative);
}

std::uint16_t U16(const QByteArray& b, qsizetype at) {
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

std::uint32_t U32(const QByteArray& b, qsizetype at) {
    return U16(b, at) | (std::uint32_t(U16(b, at + 2)) << 16);
}

QString Twin(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

struct Picture {
    const char* path;
    int width;
    int height;
    std::optional<bool> cornersClear;  // unset: not a question for this picture
};

std::vector<Picture> AllPictures() {
    std::vector<Picture> all = {
        {":/board/background.jpg", 604, 404, false},  {":/board/blank.gif", 72, 100, false},
        {":/board/undo.gif", 26, 26, true},           {":/board/hand.cur", 32, 32, true},
        {":/windows/splash.png", 410, 310, false},    {":/windows/win.png", 308, 128, false},
        {":/windows/help_title.png", 98, 128, false}, {":/windows/logo.png", 136, 98, false},
        {":/windows/example.png", 327, 729, false},
    };
    static std::vector<std::string> cards;
    if (cards.empty()) {
        for (int i = 0; i <= 52; ++i) {
            cards.push_back(":/cards/" + std::to_string(i) + ".gif");
        }
    }
    for (const auto& c : cards) {
        all.push_back({c.c_str(), 72, 100, true});
    }
    return all;
}

// Every embedded picture decodes at its size, and its @2x twin at twice that; where corners
// should let the board show through they do, and the middle never does.
TEST(EmbeddedPictures, DecodeAtTheirSizesWithTheirTwins) {
    for (const Picture& pic : AllPictures()) {
        for (int scale : {1, 2}) {
            const QString path =
                scale == 1 ? QString::fromLatin1(pic.path) : Twin(QString::fromLatin1(pic.path));
            SCOPED_TRACE(path.toStdString());
            const QImage image(path);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(pic.width * scale, pic.height * scale));
            if (!pic.cornersClear) {
                continue;
            }
            const int r = image.width() - 1, b = image.height() - 1;
            for (QPoint corner : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)}) {
                EXPECT_EQ(qAlpha(image.pixel(corner)) == 0, *pic.cornersClear)
                    << corner.x() << "," << corner.y();
            }
        }
    }
}

TEST(CardPictures, CentresOpaqueBackAndFacesAllDistinct) {
    for (const char* suffix : {".gif", "@2x.gif"}) {
        SCOPED_TRACE(suffix);
        std::vector<QImage> cards;
        for (int i = 0; i <= 52; ++i) {
            cards.emplace_back(QStringLiteral(":/cards/%1%2").arg(i).arg(QLatin1String(suffix)));
            const QImage& card = cards.back();
            ASSERT_FALSE(card.isNull()) << i;
            EXPECT_EQ(qAlpha(card.pixel(card.width() / 2, card.height() / 2)), 255) << i;
            EXPECT_EQ(qAlpha(card.pixel(card.width() / 2, 0)), 255) << i << " top edge";
        }
        for (int i = 0; i <= 52; ++i) {
            for (int j = i + 1; j <= 52; ++j) {
                EXPECT_NE(cards[size_t(i)], cards[size_t(j)]) << i << " and " << j;
            }
        }
    }
}

// How much of a card pixel the index's ink covers: both inks are nearly free of green, the card
// white is full of it, and the grey edge never reaches the index.
bool CoveredByIndexInk(QRgb c) {
    return qAlpha(c) == 255 && qGreen(c) < 135;
}

// The rows of the top-left index that hold ink, split where an empty row parts them: the rank
// above, the suit below. Read from the doubled picture, where the suit is 16 pixels tall.
std::vector<QRect> IndexParts(const QImage& card) {
    const QRect corner(4, 5, 23, 48);
    std::vector<QRect> parts;
    bool inPart = false;
    for (int y = corner.top(); y <= corner.bottom(); ++y) {
        QRect row;
        for (int x = corner.left(); x <= corner.right(); ++x) {
            if (CoveredByIndexInk(card.pixel(x, y))) {
                row |= QRect(x, y, 1, 1);
            }
        }
        if (row.isEmpty()) {
            inPart = false;
        } else if (inPart) {
            parts.back() |= row;
        } else {
            parts.push_back(row);
            inPart = true;
        }
    }
    return parts;
}

// How a reference mark is laid over the card's: stretched to the ink's box (ranks, whose
// letters come in plain and condensed widths), or at the card's width with its top aligned and
// only the upper part compared (suits, where the stems differ more between designs than the
// crowns do).
enum class Fit { Box, Crown };

// `text` drawn over `size` as `fit` says.
QImage Reference(const QString& text, const QFont& font, QSize size, Fit fit) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF ink = path.boundingRect();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double across = size.width() / ink.width();
    painter.scale(across, fit == Fit::Crown ? across : size.height() / ink.height());
    painter.translate(-ink.topLeft());
    painter.fillPath(path, Qt::black);
    return image;
}

// How alike the card's ink in `box` and the reference are: 1 for the same coverage everywhere.
double Likeness(const QImage& card, const QRect& box, const QImage& reference, Fit fit) {
    const int rows = fit == Fit::Crown ? box.height() * 6 / 10 : box.height();
    double difference = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const int green = qGreen(card.pixel(box.left() + x, box.top() + y));
            const double ink = std::clamp((255 - green) / 237.0, 0.0, 1.0);
            difference += std::abs(ink - qAlpha(reference.pixel(x, y)) / 255.0);
        }
    }
    return 1 - difference / (box.width() * rows);
}

// Which of `marks`, drawn in `font`, looks most like the card's ink in `box`.
int Closest(const QImage& card, const QRect& box, const QStringList& marks, const QFont& font,
            Fit fit) {
    std::vector<double> likeness;
    for (const QString& mark : marks) {
        likeness.push_back(Likeness(card, box, Reference(mark, font, box.size(), fit), fit));
    }
    return int(std::max_element(likeness.begin(), likeness.end()) - likeness.begin());
}

// A face's place in the set is read off its own corner: the rank and suit printed there are
// matched against the same marks drawn from a font, so swapping any two faces fails.
TEST(CardPictures, EachFaceShowsTheCardOfItsNumber) {
    QFont sansBold(QStringLiteral("DejaVu Sans"));
    sansBold.setBold(true);
    sansBold.setPixelSize(100);
    ASSERT_EQ(QFontInfo(sansBold).family(), QStringLiteral("DejaVu Sans"));
    QFont sans = sansBold;
    sans.setBold(false);
    const QStringList ranks = {QStringLiteral("A"),  QStringLiteral("2"), QStringLiteral("3"),
                               QStringLiteral("4"),  QStringLiteral("5"), QStringLiteral("6"),
                               QStringLiteral("7"),  QStringLiteral("8"), QStringLiteral("9"),
                               QStringLiteral("10"), QStringLiteral("J"), QStringLiteral("Q"),
                               QStringLiteral("K")};
    // The colour tells the two red suits from the two black ones, and the shape does the rest.
    const QStringList blackSuits = {QString(QChar(0x2660)), QString(QChar(0x2663))};
    const QStringList redSuits = {QString(QChar(0x2666)), QString(QChar(0x2665))};
    const std::string suitNames[] = {"Spades", "Diamonds", "Clubs", "Hearts"};
    for (int n = 1; n <= 52; ++n) {
        SCOPED_TRACE(n);
        const QImage card(QStringLiteral(":/cards/%1@2x.gif").arg(n));
        ASSERT_FALSE(card.isNull());
        const std::vector<QRect> parts = IndexParts(card);
        ASSERT_EQ(parts.size(), 2u) << "rank over suit";
        EXPECT_EQ(ranks.value(Closest(card, parts[0], ranks, sansBold, Fit::Box)).toStdString(),
                  ranks[(n - 1) % 13].toStdString());
        bool red = false;
        for (int y = parts[1].top(); y <= parts[1].bottom(); ++y) {
            for (int x = parts[1].left(); x <= parts[1].right(); ++x) {
                const QRgb c = card.pixel(x, y);
                red = red || (qGreen(c) < 80 && qRed(c) > 150);
            }
        }
        const int shape = Closest(card, parts[1], red ? redSuits : blackSuits, sans, Fit::Crown);
        const std::string suit =
            red ? (shape == 0 ? "Diamonds" : "Hearts") : (shape == 0 ? "Spades" : "Clubs");
        EXPECT_EQ(suit, suitNames[(n - 1) / 13]);
    }
}

// The board shows the single-size pictures; each must be the same card as its sharp twin.
TEST(CardPictures, EachPictureMatchesItsTwinBest) {
    std::vector<QImage> halved;
    for (int i = 0; i <= 52; ++i) {
        halved.push_back(QImage(QStringLiteral(":/cards/%1@2x.gif").arg(i))
                             .convertToFormat(QImage::Format_ARGB32)
                             .scaled(72, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    const auto distance = [](const QImage& a, const QImage& b) {
        long sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                       std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
            }
        }
        return sum;
    };
    for (int i = 0; i <= 52; ++i) {
        const QImage card(QStringLiteral(":/cards/%1.gif").arg(i));
        ASSERT_EQ(card.size(), QSize(72, 100)) << i;
        std::vector<long> distances;
        for (const QImage& twin : halved) {
            distances.push_back(distance(card, twin));
        }
        EXPECT_EQ(std::min_element(distances.begin(), distances.end()) - distances.begin(), i);
    }
}

// The bounding box of the pixels in `region` that `ink` picks out.
QRect InkBox(const QImage& image, const QRect& region, bool (*ink)(QRgb)) {
    QRect box;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            if (ink(image.pixel(x, y))) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// The windows put their button and hot spot over these marks, so they have to sit exactly here.
TEST(WindowPictures, FramesAndMarksWhereTheWindowsExpectThem) {
    const QImage splash(QStringLiteral(":/windows/splash.png"));
    ASSERT_FALSE(splash.isNull());
    for (QPoint at : {QPoint(2, 100), QPoint(200, 2), QPoint(407, 100), QPoint(200, 307)}) {
        EXPECT_EQ(splash.pixel(at), qRgb(255, 255, 255)) << at.x() << "," << at.y();
    }
    for (QPoint at :
         {QPoint(3, 100), QPoint(4, 100), QPoint(200, 3), QPoint(406, 100), QPoint(200, 306)}) {
        EXPECT_EQ(splash.pixel(at), qRgb(0, 0, 0)) << at.x() << "," << at.y();
    }
    // The arrow's disc is the only strongly red thing near the corner.
    const QRect arrow = InkBox(splash, QRect(330, 230, 70, 70), [](QRgb c) {
        return qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60;
    });
    EXPECT_TRUE(QRect(QPoint(372, 263), QPoint(395, 287)).contains(arrow)) << arrow.x();
    EXPECT_GE(arrow.width(), 20);
    EXPECT_GE(arrow.height(), 21);

    const QImage win(QStringLiteral(":/windows/win.png"));
    ASSERT_FALSE(win.isNull());
    for (QPoint at : {QPoint(0, 60), QPoint(1, 60), QPoint(150, 0), QPoint(150, 1), QPoint(306, 60),
                      QPoint(307, 60), QPoint(150, 126), QPoint(150, 127)}) {
        EXPECT_EQ(win.pixel(at), qRgb(0, 0, 0)) << at.x() << "," << at.y();
    }
    const QRect words =
        InkBox(win, QRect(100, 5, 200, 118), [](QRgb c) { return c != qRgb(255, 255, 255); });
    EXPECT_EQ(words, QRect(QPoint(136, 53), QPoint(265, 70)));
    EXPECT_NE(win.pixel(4, 4), qRgb(255, 255, 255)) << "panel";
    EXPECT_NE(win.pixel(93, 123), qRgb(255, 255, 255)) << "panel";
    EXPECT_EQ(win.pixel(94, 60), qRgb(255, 255, 255)) << "ground right of the panel";
}

TEST(HandPointer, HotSpotAtTheFingertip) {
    struct Case {
        const char* path;
        int size, x, y;
    };
    for (const Case& c :
         {Case{":/board/hand.cur", 32, 12, 9}, Case{":/board/hand@2x.cur", 64, 24, 18}}) {
        SCOPED_TRACE(c.path);
        const QByteArray cur = ReadAll(QString::fromLatin1(c.path));
        ASSERT_GE(cur.size(), 22);
        EXPECT_EQ(U16(cur, 2), 2) << "a cursor file";
        EXPECT_EQ(U16(cur, 4), 1);
        EXPECT_EQ(std::uint8_t(cur[6]), c.size);
        EXPECT_EQ(U16(cur, 10), c.x);
        EXPECT_EQ(U16(cur, 12), c.y);
        // Two colours only, and the hot spot is on the hand, not on the ground.
        const QImage image(QString::fromLatin1(c.path));
        ASSERT_FALSE(image.isNull());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                if (qAlpha(px) != 0) {
                    ASSERT_TRUE(px == qRgb(0, 0, 0) || px == qRgb(255, 255, 255)) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(image.pixel(c.x, c.y), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(c.x, c.y - c.size / 32), qRgb(0, 0, 0)) << "outline just above";
    }
}

TEST(Background, IsABaselineJpeg) {
    for (const char* path : {":/board/background.jpg", ":/board/background@2x.jpg"}) {
        SCOPED_TRACE(path);
        const QByteArray jpg = ReadAll(QString::fromLatin1(path));
        EXPECT_TRUE(jpg.contains(QByteArray("\xFF\xC0", 2)));
        EXPECT_FALSE(jpg.contains(QByteArray("\xFF\xC2", 2))) << "progressive";
    }
}

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    double seconds = 0, peakDb = 0, rmsDb = 0;
};

// Parses a PCM WAV strictly: every size field has to agree with the file.
std::optional<Wav> ParseWav(const QByteArray& b, std::string& why) {
    if (b.size() < 12 || b.left(4) != "RIFF" || b.mid(8, 4) != "WAVE") {
        why = "no RIFF/WAVE header";
        return std::nullopt;
    }
    if (U32(b, 4) != std::uint32_t(b.size() - 8)) {
        why = "RIFF size disagrees with the file";
        return std::nullopt;
    }
    Wav w;
    qsizetype dataAt = -1, dataSize = 0;
    int blockAlign = 0, byteRate = 0;
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const qsizetype size = U32(b, at + 4);
        if (at + 8 + size > b.size()) {
            why = "chunk runs past the end";
            return std::nullopt;
        }
        if (id == "fmt ") {
            if (size < 16 || U16(b, at + 8) != 1) {
                why = "not PCM";
                return std::nullopt;
            }
            w.channels = U16(b, at + 10);
            w.rate = int(U32(b, at + 12));
            byteRate = int(U32(b, at + 16));
            blockAlign = U16(b, at + 20);
            w.bits = U16(b, at + 22);
        } else if (id == "data") {
            dataAt = at + 8;
            dataSize = size;
        }
        at += 8 + size + (size & 1);
    }
    if (w.rate <= 0 || dataAt < 0 || blockAlign != w.channels * w.bits / 8 ||
        byteRate != w.rate * blockAlign || dataSize % blockAlign != 0) {
        why = "fmt and data do not agree";
        return std::nullopt;
    }
    w.seconds = double(dataSize) / byteRate;
    double peak = 0, sum = 0;
    const qsizetype n = dataSize / 2;
    for (qsizetype i = 0; i < n; ++i) {
        const double s = std::int16_t(U16(b, dataAt + 2 * i)) / 32768.0;
        peak = std::max(peak, std::abs(s));
        sum += s * s;
    }
    w.peakDb = 20 * std::log10(peak);
    w.rmsDb = 10 * std::log10(sum / double(n));
    return w;
}

TEST(Sounds, PcmWavesOfTheirLengthsPeakingBelowMinus3dB) {
    struct Case {
        const char* file;
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"SOUND/26.WAV", 1.0, 2.0},
        {"SOUND/DEALSOFT.WAV", 0.02, 0.15},
        {"SOUND/APPLAUS.WAV", 2.0, 4.0},
    };
    std::vector<double> loudness;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = ReadAll(Committed(c.file));
        std::string why;
        const auto wav = ParseWav(bytes, why);
        ASSERT_TRUE(wav) << why;
        EXPECT_EQ(wav->bits, 16);
        EXPECT_GE(wav->seconds, c.minSeconds);
        EXPECT_LE(wav->seconds, c.maxSeconds);
        EXPECT_LE(wav->peakDb, -3.0);
        loudness.push_back(wav->rmsDb);
    }
    const auto [quiet, loud] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LE(*loud - *quiet, 6.0) << "the three sounds should be about as loud";
}

TEST(Sounds, WavParserRejectsInconsistentFiles) {
    const QByteArray good = ReadAll(Committed("SOUND/DEALSOFT.WAV"));
    std::string why;
    ASSERT_TRUE(ParseWav(good, why)) << why;
    EXPECT_FALSE(ParseWav(good.left(good.size() - 2), why)) << "truncated";
    QByteArray badRate = good;
    badRate[28] = char(badRate[28] + 1);  // byte rate
    EXPECT_FALSE(ParseWav(badRate, why));
}

TEST(WindowIcon, Holds16And32And48) {
    const QString path = Committed("SOUND/tollvane.ico");
    const QByteArray ico = ReadAll(path);
    ASSERT_GE(ico.size(), 6);
    EXPECT_EQ(U16(ico, 2), 1) << "an icon file";
    std::set<int> sizes;
    for (int i = 0; i < U16(ico, 4); ++i) {
        sizes.insert(std::uint8_t(ico[6 + 16 * i]));
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48}));
    QImageReader reader(path);
    std::set<int> decoded;
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << i;
        decoded.insert(image.width());
    }
    EXPECT_EQ(decoded, sizes);
}

// The help box is narrow and shows the files as they are.
TEST(HelpTexts, PlainAsciiInShortLines) {
    for (const char* file : {"rules.txt", "orvik.txt"}) {
        SCOPED_TRACE(file);
        const QByteArray text = ReadAll(Committed(file));
        ASSERT_FALSE(text.isEmpty());
        int line = 1, column = 0;
        for (char c : text) {
            ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "line " << line;
            column = c == '\n' ? 0 : column + 1;
            line += c == '\n';
            EXPECT_LE(column, 40) << "line " << line;
        }
    }
}

}  // namespace
}  // namespace tollvane
