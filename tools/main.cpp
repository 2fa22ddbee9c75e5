// Makes every picture, sound and text the game carries, into the assets folder given.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

#include "art.h"
#include "encoders.h"
#include "sounds.h"
#include "texts.h"

using namespace tollvane::assetgen;

namespace {

// Palette caps passed to EncodeGif: card faces get 64 colours, the back up to 256.
constexpr int kFaceColours = 64;
constexpr int kBackColours = 256;

// The output folder, set once from the command line; every path given to Write is relative to it.
QDir g_out;
// Relative paths successfully written, counted in the final summary.
QStringList g_written;

// Creates any missing parent folders, then truncates and writes; a failed open or a short write
// ends the program with status 1, so only complete files are recorded.
void Write(const QString& relative, const QByteArray& bytes) {
    const QString path = g_out.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    g_written << relative;
}

// Encodes into an in-memory buffer so the same bytes can be written and decoded again; quality -1
// leaves the format's default, and any failure ends the program.
QByteArray Encode(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot encode %s: %s\n", format, qPrintable(writer.errorString()));
        std::exit(1);
    }
    return bytes;
}

QString Twin(const QString& name, int scale) {
    if (scale == 1) {
        return name;
    }
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

// One resource file per folder, listing what the generator wrote there.
void WriteQrc(const QString& folder, const QStringList& files) {
    // The prefix is the folder name and files are listed relative to the folder, since the file
    // goes inside it, e.g. cards/cards.qrc.
    QByteArray qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/" +
                     folder.toLatin1() + "\">\n";
    for (const QString& f : files) {
        qrc += "  <file>" + f.toLatin1() + "</file>\n";
    }
    qrc += "</qresource>\n</RCC>\n";
    Write(folder + QLatin1Char('/') + folder + QStringLiteral(".qrc"), qrc);
}

// Width comes from the first row, so every row must be at least that long; the colours follow
// EncodeCursor's convention, with any other character fully transparent.
QImage HandImage(const QList<QByteArray>& rows) {
    QImage image(int(rows.front().size()), int(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const char c = rows[y][x];
            image.setPixel(x, y, c == '#' ? 0xff000000 : c == '.' ? 0xffffffff : 0);
        }
    }
    return image;
}

// Every picture at 1x and 2x on one sheet, for looking at.
void WriteContactSheet(const QString& path, const QList<QList<QImage>>& groups) {
    // A first pass sizes the sheet: width is the widest row with gaps, height the sum of the
    // tallest image in each row plus gaps. The second pass draws each row top-aligned.
    constexpr int kGap = 8;
    int width = 0, height = kGap;
    for (const auto& row : groups) {
        int w = kGap, h = 0;
        for (const QImage& img : row) {
            w += img.width() + kGap;
            h = std::max(h, img.height());
        }
        width = std::max(width, w);
        height += h + kGap;
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(0x4a, 0x6a, 0x4e));
    QPainter p(&sheet);
    int y = kGap;
    for (const auto& row : groups) {
        int x = kGap, h = 0;
        for (const QImage& img : row) {
            p.drawImage(x, y, img);
            x += img.width() + kGap;
            h = std::max(h, img.height());
        }
        y += h + kGap;
    }
    p.end();
    sheet.save(path);
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen: no display is needed, and nothing of the desktop's font setup leaks in.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Drops the program name, leaving options and the folder.
    QStringList args = app.arguments().mid(1);
    QString contact;
    // The option and its value are removed together; a trailing option with no value stays in the
    // list and fails the usage check.
    if (const int i = int(args.indexOf(QStringLiteral("--contact")));
        i >= 0 && i + 1 < args.size()) {
        contact = args[i + 1];
        args.remove(i, 2);
    }
    // An unknown option is a mistake, not a folder to fill with 138 files.
    if (args.size() != 1 || args[0].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: tollvane_assetgen [--contact SHEET.png] ASSETS_DIR\n");
        return 2;
    }
    g_out = QDir(args[0]);
    LoadFonts();

    QList<QList<QImage>> sheet;
    const QRgb matte = kBoardMatte;

    // Cards.
    QStringList cardFiles;
    QList<QImage> cards2x;
    int maxFace = 0, backColours = 0;
    for (int scale : {1, 2}) {
        QList<QImage> row;
        // Index 0 is the back and 1 to 52 the faces, 53 images per scale; the back is allowed more
        // colours than a face.
        for (int i = 0; i <= 52; ++i) {
            const QString name = Twin(QString::number(i) + QStringLiteral(".gif"), scale);
            int used = 0;
            const QByteArray gif = EncodeGif(
                DrawCard(i, scale), i == 0 ? kBackColours : kFaceColours, true, matte, &used);
            Write(QStringLiteral("cards/") + name, gif);
            cardFiles << name;
            (i == 0 ? backColours : maxFace) = std::max(i == 0 ? backColours : maxFace, used);
            // The written GIF is decoded again, so the contact sheet and the example picture show
            // the palette-reduced cards as stored.
            const QImage decoded = QImage::fromData(gif, "GIF");
            if (scale == 2) {
                cards2x << decoded;
            }
            row << decoded;
            // Rows of 14, giving 14, 14, 14 and 11 cards per scale.
            if (row.size() == 14 || i == 52) {
                sheet << row;
                row.clear();
            }
        }
    }
    WriteQrc(QStringLiteral("cards"), cardFiles);

    // Board.
    QStringList boardFiles;
    QImage background2x, undo2x;
    for (int scale : {1, 2}) {
        QList<QImage> row;
        const QImage background = DrawBackground(scale);
        // JPEG holds no alpha, so the image is flattened to RGB32 first.
        const QByteArray jpg = Encode(background.convertToFormat(QImage::Format_RGB32), "jpg", 90);
        Write(QStringLiteral("board/") + Twin(QStringLiteral("background.jpg"), scale), jpg);
        // The blank card is encoded without a transparent index, the undo button with one.
        const QByteArray blank = EncodeGif(DrawBlank(scale), 16, false, matte);
        Write(QStringLiteral("board/") + Twin(QStringLiteral("blank.gif"), scale), blank);
        const QByteArray undo = EncodeGif(DrawUndo(scale), 16, true, matte);
        Write(QStringLiteral("board/") + Twin(QStringLiteral("undo.gif"), scale), undo);
        const QList<QByteArray> hand = HandRows(scale);
        Write(QStringLiteral("board/") + Twin(QStringLiteral("hand.cur"), scale),
              EncodeCursor(hand, kHandHotSpot * scale));
        for (const char* f : {"background.jpg", "blank.gif", "undo.gif", "hand.cur"}) {
            boardFiles << Twin(QString::fromLatin1(f), scale);
        }
        // The 2x board pictures are kept as decoded for the example picture.
        if (scale == 2) {
            background2x = QImage::fromData(jpg);
            undo2x = QImage::fromData(undo);
        }
        row << QImage::fromData(jpg) << QImage::fromData(blank) << QImage::fromData(undo)
            << HandImage(hand);
        sheet << row;
    }
    WriteQrc(QStringLiteral("board"), boardFiles);

    // Windows.
    QStringList windowFiles;
    for (int scale : {1, 2}) {
        // The example needs cards2x, background2x and undo2x, so this must run after the card and
        // board sections have filled them.
        const std::pair<const char*, QImage> pictures[] = {
            {"splash.png", DrawSplash(scale)},
            {"win.png", DrawWin(scale)},
            {"help_title.png", DrawHelpTitle(scale)},
            {"logo.png", DrawLogo(scale)},
            {"example.png", DrawExample(scale, cards2x, background2x, undo2x)},
        };
        QList<QImage> row;
        for (const auto& [name, image] : pictures) {
            const QString file = Twin(QString::fromLatin1(name), scale);
            // Window pictures are written without alpha.
            const QByteArray png = Encode(image.convertToFormat(QImage::Format_RGB32), "png");
            Write(QStringLiteral("windows/") + file, png);
            windowFiles << file;
            row << QImage::fromData(png);
        }
        sheet << row;
    }
    WriteQrc(QStringLiteral("windows"), windowFiles);

    // Beside the program.
    const QList<QImage> icons = {DrawIcon(16), DrawIcon(32), DrawIcon(48)};
    // One icon file holds the 16, 32 and 48 pixel images.
    Write(QStringLiteral("SOUND/tollvane.ico"), EncodeIcon(icons));
    sheet << icons;
    // The desktop's icon theme takes PNGs; the large one keeps the launcher sharp.
    for (int size : {16, 32, 48, 256}) {
        Write(QStringLiteral("icons/tollvane-%1.png").arg(size), Encode(DrawIcon(size), "png"));
    }
    Write(QStringLiteral("SOUND/26.WAV"), EncodeWav(SynthChime(), kSampleRate));
    Write(QStringLiteral("SOUND/DEALSOFT.WAV"), EncodeWav(SynthDeal(), kSampleRate));
    Write(QStringLiteral("SOUND/APPLAUS.WAV"), EncodeWav(SynthApplause(), kSampleRate));
    Write(QStringLiteral("rules.txt"), RulesText());
    Write(QStringLiteral("orvik.txt"), AboutText());
    Write(QStringLiteral("CREDITS"), CreditsText());

    if (!contact.isEmpty()) {
        WriteContactSheet(contact, sheet);
    }
    // Reports the count of files written and the largest palettes used, from the values tracked
    // above.
    std::printf("wrote %lld files to %s (card faces: up to %d colours, back: %d colours)\n",
                static_cast<long long>(g_written.size()), qPrintable(g_out.path()), maxFace,
                backColours);
    return 0;
}
