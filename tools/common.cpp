/*
 * Shared drawing helpers: fonts read from fixed font files, text turned into glyph outlines, paths
 * fitted or centred by their ink, the four suit shapes, and a seeded random source with smooth
 * value noise built on it. Text usually goes through TextPath and then FitPath, so its size comes
 * from the ink box and not from font metrics.
 */
#include <QFont>
#include <QFontDatabase>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "art.h"
#include "engine/shuffle.h"

namespace tollvane::assetgen {

namespace {

// A file that will not load ends the process with status 1 instead of returning a font.
QFont Register(const QByteArray& file, QFont::Weight weight, bool italic) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
        std::fprintf(stderr, "cannot load font %s (install the package named in CREDITS)\n",
                     file.constData());
        std::exit(1);
    }
    QFont font(families.front());
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

}  // namespace

const Fonts& LoadFonts() {
    // A static local initialised once, so the files are registered on the first call only.
    static const Fonts fonts = [] {
        Fonts f;
        const char* dejavu = "/usr/share/fonts/truetype/dejavu/";
        const char* urw = "/usr/share/fonts/opentype/urw-base35/";
        auto at = [](const char* dir, const char* file) {
            return QByteArray(dir) + QByteArray(file);
        };
        f.sans = Register(at(dejavu, "DejaVuSans.ttf"), QFont::Normal, false);
        f.sansBold = Register(at(dejavu, "DejaVuSans-Bold.ttf"), QFont::Bold, false);
        f.sansCondensedBold =
            Register(at(dejavu, "DejaVuSansCondensed-Bold.ttf"), QFont::Bold, false);
        f.title = Register(at(urw, "C059-Bold.otf"), QFont::Bold, false);
        f.italic = Register(at(urw, "C059-Italic.otf"), QFont::Normal, true);
        return f;
    }();
    return fonts;
}

QPainterPath TextPath(const QString& text, const QFont& face, qreal pixelSize) {
    // Outlines taken at a large size and scaled, so no size-specific hinting creeps in.
    constexpr int kMaster = 200;
    QFont font(face);
    font.setPixelSize(kMaster);
    font.setHintingPreference(QFont::PreferNoHinting);
    // NoFontMerging stops missing glyphs from being taken from other fonts. addText puts the
    // baseline at y 0, so text lies mostly at negative y.
    font.setStyleStrategy(QFont::NoFontMerging);
    QPainterPath path;
    path.addText(0, 0, font, text);
    // A pixelSize of 20 scales the 200-pixel outlines by 0.1.
    return QTransform::fromScale(pixelSize / kMaster, pixelSize / kMaster).map(path);
}

// The steps apply in reverse order: ink centre to the origin, then the scale, then out to the box
// centre. With keepAspect, ink 20 by 40 in a 10 by 10 box gives ratios 0.5 and 0.25; both axes use
// 0.25, making it 5 by 10.
QPainterPath FitPath(const QPainterPath& path, const QRectF& box, bool keepAspect) {
    const QRectF ink = path.boundingRect();
    qreal sx = box.width() / ink.width();
    qreal sy = box.height() / ink.height();
    if (keepAspect) {
        sx = sy = std::min(sx, sy);
    }
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(sx, sy);
    t.translate(-ink.center().x(), -ink.center().y());
    return t.map(path);
}

QPainterPath CentrePath(const QPainterPath& path, QPointF centre) {
    return path.translated(centre - path.boundingRect().center());
}

bool IsRed(Suit suit) {
    return suit == Suit::Diamonds || suit == Suit::Hearts;
}

// One unit tall, with y growing downward: the heart's point and the spade and club feet are at y
// 0.5.
QPainterPath SuitPath(Suit suit) {
    QPainterPath p;
    switch (suit) {
        case Suit::Hearts:
            p.moveTo(0, 0.5);
            p.cubicTo(-0.13, 0.33, -0.5, 0.12, -0.5, -0.16);
            p.cubicTo(-0.5, -0.37, -0.36, -0.48, -0.24, -0.48);
            p.cubicTo(-0.11, -0.48, -0.03, -0.40, 0, -0.29);
            p.cubicTo(0.03, -0.40, 0.11, -0.48, 0.24, -0.48);
            p.cubicTo(0.36, -0.48, 0.5, -0.37, 0.5, -0.16);
            p.cubicTo(0.5, 0.12, 0.13, 0.33, 0, 0.5);
            break;
        case Suit::Diamonds:
            p.moveTo(0, -0.5);
            p.cubicTo(0.1, -0.33, 0.24, -0.15, 0.38, 0);
            p.cubicTo(0.24, 0.15, 0.1, 0.33, 0, 0.5);
            p.cubicTo(-0.1, 0.33, -0.24, 0.15, -0.38, 0);
            p.cubicTo(-0.24, -0.15, -0.1, -0.33, 0, -0.5);
            break;
        case Suit::Spades: {
            p.moveTo(0, -0.5);
            p.cubicTo(-0.12, -0.32, -0.5, -0.13, -0.5, 0.12);
            p.cubicTo(-0.5, 0.30, -0.37, 0.39, -0.25, 0.39);
            p.cubicTo(-0.14, 0.39, -0.06, 0.33, -0.03, 0.26);
            p.cubicTo(-0.05, 0.38, -0.12, 0.46, -0.21, 0.5);
            p.lineTo(0.21, 0.5);
            p.cubicTo(0.12, 0.46, 0.05, 0.38, 0.03, 0.26);
            p.cubicTo(0.06, 0.33, 0.14, 0.39, 0.25, 0.39);
            p.cubicTo(0.37, 0.39, 0.5, 0.30, 0.5, 0.12);
            p.cubicTo(0.5, -0.13, 0.12, -0.32, 0, -0.5);
            break;
        }
        case Suit::Clubs: {
            constexpr qreal r = 0.225;
            QPainterPath leaves;
            leaves.addEllipse(QPointF(0, -0.27), r, r);
            leaves.addEllipse(QPointF(-0.265, 0.08), r, r);
            leaves.addEllipse(QPointF(0.265, 0.08), r, r);
            QPainterPath core;
            core.addPolygon(QPolygonF({{0, -0.2}, {-0.22, 0.12}, {0.22, 0.12}}));
            core.closeSubpath();
            QPainterPath stem;
            stem.moveTo(-0.045, 0.0);
            stem.cubicTo(-0.05, 0.30, -0.12, 0.44, -0.21, 0.5);
            stem.lineTo(0.21, 0.5);
            stem.cubicTo(0.12, 0.44, 0.05, 0.30, 0.045, 0.0);
            stem.closeSubpath();
            // Uniting the circles, triangle and stem gives one outline; left as overlapping
            // subpaths, the default odd-even fill would leave the overlaps empty.
            p = leaves.united(core).united(stem);
            break;
        }
    }
    return p;
}

std::uint64_t Rng::Next() {
    return SplitMix64(state_);
}

double Rng::Uniform() {
    // The top 53 bits divided by 2 to the 53rd: a value in [0, 1) that a double holds exactly.
    return double(Next() >> 11) * (1.0 / 9007199254740992.0);
}

// Two extra lattice points per axis give every cell up to the grid size a right and a lower
// neighbour; values fill row by row from the seed.
ValueNoise::ValueNoise(std::uint64_t seed, int gridW, int gridH) : w_(gridW + 2), h_(gridH + 2) {
    Rng rng(seed);
    values_.resize(qsizetype(w_) * h_);
    for (double& v : values_) {
        v = rng.Uniform();
    }
}

// A bilinear blend of the four surrounding values, eased by smoothstep so the slope is flat at
// lattice points. For example, x 1.5 gives x0 1 and weight 0.5, the midpoint of columns 1 and 2;
// past the grid, coordinates clamp to the edge value.
double ValueNoise::At(double x, double y) const {
    const int x0 = std::clamp(int(std::floor(x)), 0, w_ - 2);
    const int y0 = std::clamp(int(std::floor(y)), 0, h_ - 2);
    const double fx = std::clamp(x - x0, 0.0, 1.0);
    const double fy = std::clamp(y - y0, 0.0, 1.0);
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double sx = smooth(fx);
    const double sy = smooth(fy);
    auto v = [&](int xi, int yi) { return values_[qsizetype(yi) * w_ + xi]; };
    const double top = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * sx;
    const double bottom = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

}  // namespace tollvane::assetgen
