/*
 * Paints the splash, win, help title, logo and icon pictures, the board background, and the pixel
 * rows of the hand cursor. Each picture is laid out in fixed units on an image sized units times
 * scale with the painter scaled to match, so 1x and 2x come from one geometry. Paper textures are
 * computed per pixel from ValueNoise layers straight into scanlines; where a frame is painted
 * first, its painter is closed in its own block before PaintParchment runs, and a second painter
 * then draws rules, ornaments, suits and text on top. Small helpers share the title, suit row and
 * ornament styling across pictures.
 */
#include <QPainter>

#include <cmath>

#include "art.h"

namespace tollvane::assetgen {

namespace {

const QColor kInk{0x2e, 0x1f, 0x10};
const QColor kBrown{0x7a, 0x55, 0x2a};

// The game's name, with a faint light edge below it as if pressed into the paper.
void PaintTitle(QPainter& p, const QRectF& box) {
    // The title is scaled into the box; a translucent pale copy shifted 0.6 and 0.7 units goes
    // down first, so the ink covers all but a thin lower-right edge.
    const QPainterPath title = FitPath(TextPath("Tollvane", LoadFonts().title, 100), box);
    p.fillPath(title.translated(0.6, 0.7), QColor(255, 250, 230, 170));
    p.fillPath(title, kInk);
}

void PaintSuitRow(QPainter& p, QPointF centre, qreal size, qreal gap) {
    const Suit order[] = {Suit::Spades, Suit::Hearts, Suit::Clubs, Suit::Diamonds};
    for (int i = 0; i < 4; ++i) {
        QTransform t;
        // Suits sit at offsets of −1.5 to 1.5 gaps from the centre; a gap of 26 places them at
        // −39, −13, 13 and 39.
        t.translate(centre.x() + (i - 1.5) * gap, centre.y());
        t.scale(size, size);
        p.fillPath(t.map(SuitPath(order[i])), IsRed(order[i]) ? kCardRed : kCardBlack);
    }
}

QImage NewImage(int w, int h, int scale, QColor fill) {
    // Sizes are given in units and multiplied by the scale.
    QImage image(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

}  // namespace

void PaintParchment(QImage& image, const QRectF& area, int scale, std::uint64_t seed) {
    const ValueNoise coarse(seed, 20, 20), mid(seed + 1, 60, 60), fine(seed + 2, 220, 220);
    const QColor base(0xf2, 0xe3, 0xbd);
    const int x0 = int(area.left() * scale), y0 = int(area.top() * scale);
    const int x1 = int(area.right() * scale), y1 = int(area.bottom() * scale);
    for (int y = y0; y < y1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            const double lx = (x + 0.5) / scale, ly = (y + 0.5) / scale;
            const double n = 0.55 * coarse.At(lx / 40, ly / 40) + 0.3 * mid.At(lx / 11, ly / 11) +
                             0.15 * fine.At(lx / 2.5, ly / 2.5);
            // u and v run from −1 to 1 across the area; their larger magnitude raised to the sixth
            // power stays near zero inside and darkens only near the border, e.g. 0.5 gives 0.016
            // and 1 gives 1.
            const double u = (lx - area.center().x()) / (area.width() / 2);
            const double v = (ly - area.center().y()) / (area.height() / 2);
            const double edge = std::pow(std::max(std::abs(u), std::abs(v)), 6);
            // Green and blue lose a little more at the edges than red, so the border turns browner
            // as well as darker; the clamp keeps each channel within 0 to 255 when f goes above 1.
            const double f = 0.93 + 0.12 * n - 0.16 * edge;
            line[x] = qRgb(std::clamp(int(base.red() * f), 0, 255),
                           std::clamp(int(base.green() * (f - 0.015 * edge)), 0, 255),
                           std::clamp(int(base.blue() * (f - 0.05 * edge)), 0, 255));
        }
    }
}

void PaintOrnamentRule(QPainter& p, QPointF c, qreal half, const QColor& colour) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (int side = -1; side <= 1; side += 2) {
        QPainterPath swell;
        swell.moveTo(c.x() + side * 6, c.y());
        swell.quadTo(c.x() + side * (half * 0.45), c.y() - 1.4, c.x() + side * half, c.y());
        swell.quadTo(c.x() + side * (half * 0.45), c.y() + 1.4, c.x() + side * 6, c.y());
        p.drawPath(swell);
        p.drawEllipse(QPointF(c.x() + side * (half + 3), c.y()), 1.3, 1.3);
    }
    p.drawPolygon(QPolygonF(
        {{c.x() - 4, c.y()}, {c.x(), c.y() - 3.2}, {c.x() + 4, c.y()}, {c.x(), c.y() + 3.2}}));
    p.restore();
}

QImage DrawBackground(int scale) {
    // 604 by 404 units without alpha; fixed seeds make the texture identical on every run.
    const int w = 604 * scale, h = 404 * scale;
    QImage image(w, h, QImage::Format_RGB32);
    const ValueNoise mottle(4101, 16, 12), grain(4102, 310, 210), fibre(4103, 160, 900);
    const QColor base(0xf0, 0xe6, 0xb6);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double lx = (x + 0.5) / scale, ly = (y + 0.5) / scale;
            const double n = 0.45 * mottle.At(lx / 40, ly / 40) + 0.35 * grain.At(lx / 2, ly / 2) +
                             0.2 * fibre.At(lx / 4, ly / 0.5);
            const double f = 0.93 + 0.12 * n;
            // min caps channels at 255, since f can exceed 1.
            line[x] = qRgb(std::min(255, int(base.red() * f)), std::min(255, int(base.green() * f)),
                           std::min(255, int(base.blue() * (f - 0.02))));
        }
    }
    QPainter p(&image);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    const QColor outer(0x3a, 0x33, 0x1c), inner(0x8c, 0x7c, 0x48);
    p.setBrush(Qt::NoBrush);
    // A one-unit dark frame at the very edge, then a lighter one-unit frame just inside it.
    p.fillRect(QRectF(0, 0, 604, 1), outer);
    p.fillRect(QRectF(0, 403, 604, 1), outer);
    p.fillRect(QRectF(0, 0, 1, 404), outer);
    p.fillRect(QRectF(603, 0, 1, 404), outer);
    p.fillRect(QRectF(1, 1, 602, 1), inner);
    p.fillRect(QRectF(1, 402, 602, 1), inner);
    p.fillRect(QRectF(1, 1, 1, 402), inner);
    p.fillRect(QRectF(602, 1, 1, 402), inner);
    return image;
}

// 32 rows of 32 characters: '#' black, '.' white, space transparent, the convention EncodeCursor
// and HandImage read. Any scale other than 1 returns the 64-row doubled version.
QList<QByteArray> HandRows(int scale) {
    static const char* const kHand[32] = {
        "                                ", "                                ",
        "                                ", "                                ",
        "                                ", "                                ",
        "                                ", "                                ",
        "           ###                  ", "          #...#                 ",
        "          #...#                 ", "          #...#                 ",
        "          #...#                 ", "          #...#                 ",
        "          #...####              ", "          #...#...####          ",
        "          #...#...#...#         ", "          #...#...#...###       ",
        "       ####...#...#...#..#      ", "      #...#...#...#...#..#      ",
        "     #....#...#...#...#..#      ", "     #....#...#...#...#..#      ",
        "     #...................#      ", "     #...................#      ",
        "      #..................#      ", "       #.................#      ",
        "        #................#      ", "         #...............#      ",
        "          #.............#       ", "          #.............#       ",
        "          #.............#       ", "          ###############       ",
    };
    QList<QByteArray> rows;
    for (const char* r : kHand) {
        rows.append(QByteArray(r));
    }
    if (scale == 1) {
        return rows;
    }
    // Scale2x keeps the outline one pixel-pair thick while rounding its steps.
    const int n = 32;
    // Coordinates are clamped so pixels past the edge repeat the border pixel.
    auto at = [&](int x, int y) { return rows[std::clamp(y, 0, n - 1)][std::clamp(x, 0, n - 1)]; };
    QList<QByteArray> big(2 * n, QByteArray(2 * n, ' '));
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const char e = at(x, y), a = at(x, y - 1), b = at(x + 1, y), c = at(x - 1, y),
                       d = at(x, y + 1);
            char e0 = e, e1 = e, e2 = e, e3 = e;
            // Each pixel becomes a 2×2 block. A corner takes a neighbour's colour only when the
            // two neighbours on that side agree and the pixel is not on a straight run (left
            // differs from right and above from below); for example, the top-left quarter takes
            // the left colour when left and above match.
            if (b != c && a != d) {
                e0 = c == a ? c : e;
                e1 = a == b ? b : e;
                e2 = d == c ? c : e;
                e3 = b == d ? d : e;
            }
            big[2 * y][2 * x] = e0;
            big[2 * y][2 * x + 1] = e1;
            big[2 * y + 1][2 * x] = e2;
            big[2 * y + 1][2 * x + 1] = e3;
        }
    }
    return big;
}

QImage DrawSplash(int scale) {
    // White ground, then a black frame from 3 to 407 units; the parchment inset by 2 more units
    // leaves a 2-unit black border with a white margin outside it.
    QImage image = NewImage(410, 310, scale, QColor(0xff, 0xff, 0xff));
    {
        QPainter p(&image);
        p.scale(scale, scale);
        p.fillRect(QRectF(3, 3, 404, 304), QColor(0, 0, 0));
    }
    PaintParchment(image, QRectF(5, 5, 400, 300), scale, 310);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);

    // An inner rule with a suit in each corner.
    p.setPen(QPen(kBrown, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(12.5, 12.5, 385, 285));
    p.drawRect(QRectF(15, 15, 380, 280));
    const Suit corners[] = {Suit::Spades, Suit::Hearts, Suit::Diamonds, Suit::Clubs};
    // Corner medallions sit over the corners of the double rule, covering where its lines meet.
    const QPointF cornerAt[] = {{14, 14}, {396, 14}, {14, 296}, {396, 296}};
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(kBrown, 0.8));
        p.setBrush(QColor(0xf6, 0xea, 0xc8));
        p.drawEllipse(cornerAt[i], 7.5, 7.5);
        QTransform t;
        t.translate(cornerAt[i].x(), cornerAt[i].y());
        t.scale(8, 8);
        p.fillPath(t.map(SuitPath(corners[i])), IsRed(corners[i]) ? kCardRed : kCardBlack);
    }

    PaintOrnamentRule(p, QPointF(205, 72), 70, kBrown);
    PaintTitle(p, QRectF(55, 88, 300, 70));
    PaintOrnamentRule(p, QPointF(205, 178), 70, kBrown);
    PaintSuitRow(p, QPointF(205, 200), 13, 26);
    const QPainterPath subtitle =
        CentrePath(TextPath("a game of patience", LoadFonts().italic, 17), QPointF(205, 232));
    p.fillPath(subtitle, kInk);
    const QPainterPath maker = TextPath("Quillmark", LoadFonts().italic, 12).translated(26, 284);
    p.fillPath(maker, kBrown);

    // The way in: a circled arrow filling (372, 263)-(395, 287).
    const QPainterPath play = TextPath("Play", LoadFonts().italic, 13);
    // "Play" is right-aligned so its bounding box ends at (366, 280), just left of the circle.
    p.fillPath(play.translated(QPointF(366, 280) - play.boundingRect().bottomRight()), kInk);
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(0x8a, 0x1e, 0x1e));
    p.drawEllipse(QRectF(372.6, 263.6, 22.8, 23.8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfb, 0xf1, 0xd6));
    p.drawPolygon(QPolygonF({{380.2, 268.6}, {390.6, 275.5}, {380.2, 282.4}}));
    return image;
}

QImage DrawWin(int scale) {
    // Black ground, white inside a 2-unit edge; parchment covers only the left 90 by 120 unit
    // panel, and the rest stays white for the grey greeting.
    QImage image = NewImage(308, 128, scale, QColor(0, 0, 0));
    {
        QPainter p(&image);
        p.scale(scale, scale);
        p.fillRect(QRectF(2, 2, 304, 124), QColor(0xff, 0xff, 0xff));
    }
    PaintParchment(image, QRectF(4, 4, 90, 120), scale, 128);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.setPen(QPen(kBrown, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(7.5, 7.5, 84, 114));
    PaintSuitRow(p, QPointF(49, 30), 9, 15);
    PaintOrnamentRule(p, QPointF(49, 47), 24, kBrown);
    PaintTitle(p, QRectF(12, 55, 74, 22));
    PaintOrnamentRule(p, QPointF(49, 86), 24, kBrown);
    PaintSuitRow(p, QPointF(49, 102), 9, 15);

    const QPainterPath words = TextPath("Well Done!", LoadFonts().sansBold, 20);
    p.fillPath(FitPath(words, QRectF(136, 53, 130, 18), false), QColor(0x80, 0x80, 0x80));
    return image;
}

QImage DrawHelpTitle(int scale) {
    QImage image = NewImage(98, 128, scale, QColor(0, 0, 0));
    PaintParchment(image, QRectF(1, 1, 96, 126), scale, 98);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);
    // A small fan of cards from the deck itself.
    const int cards[] = {24, 13, 51};
    const qreal angles[] = {-20, 0, 20};
    for (int i = 0; i < 3; ++i) {
        // Cards are drawn at scale 4 and shrunk into 34.56 by 48 units, which keeps the 0.72
        // aspect and leaves detail to spare for 2x.
        const QImage card = DrawCard(cards[i], 4);
        p.save();
        // Each card turns about (49, 98) and spans from 88 to 40 units above that pivot, fanning
        // the three around one point.
        p.translate(49, 98);
        p.rotate(angles[i]);
        p.drawImage(QRectF(-17.28, -88, 34.56, 48), card);
        p.restore();
    }
    PaintOrnamentRule(p, QPointF(49, 74), 26, kBrown);
    PaintTitle(p, QRectF(8, 82, 82, 22));
    PaintOrnamentRule(p, QPointF(49, 113), 26, kBrown);
    return image;
}

QImage DrawLogo(int scale) {
    QImage image = NewImage(136, 98, scale, QColor(0xff, 0xfc, 0xf4));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const QColor navy(0x1d, 0x2c, 0x4f);
    // The quill: a feather laid diagonally, its nib touching a drop of ink.
    QPainterPath vane;
    // A closed feather outline from the nib at (58, 62) to the tip at (96, 8); the gradient runs
    // along the same line, dark at the nib and lighter at the tip.
    vane.moveTo(58, 62);
    vane.cubicTo(62, 44, 74, 22, 96, 8);
    vane.cubicTo(92, 22, 86, 34, 79, 42);
    vane.cubicTo(84, 42, 86, 41, 88, 40);
    vane.cubicTo(80, 52, 70, 58, 60, 61);
    vane.closeSubpath();
    p.setPen(Qt::NoPen);
    QLinearGradient g(QPointF(58, 62), QPointF(96, 8));
    g.setColorAt(0, navy);
    g.setColorAt(1, QColor(0x4c, 0x6e, 0xb0));
    p.setBrush(g);
    p.drawPath(vane);
    p.setPen(QPen(QColor(0xf0, 0xe8, 0xd0), 0.8));
    p.drawLine(QPointF(60, 60), QPointF(92, 12));
    p.setPen(QPen(navy, 1.4));
    // The nib stroke ends at (54, 68), just short of the ink drop centred at (52.5, 70.5), where
    // the swash also ends.
    p.drawLine(QPointF(58, 62), QPointF(54, 68));
    p.setPen(Qt::NoPen);
    p.setBrush(kCardRed);
    p.drawEllipse(QPointF(52.5, 70.5), 2.4, 2.4);
    // A flourish underlining the mark.
    p.setPen(QPen(navy, 1.1));
    p.setBrush(Qt::NoBrush);
    QPainterPath swash;
    swash.moveTo(30, 70);
    swash.cubicTo(40, 66, 46, 72, 52, 70.5);
    p.drawPath(swash);
    const QPainterPath word =
        FitPath(TextPath("Quillmark", LoadFonts().title, 100), QRectF(10, 74, 116, 17));
    p.fillPath(word, navy);
    return image;
}

QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything is laid out in a 48-unit square and scaled to `size`, so every icon size shares
    // one geometry on a transparent ground.
    p.scale(size / 48.0, size / 48.0);
    // The back of one card behind the face of another, a black spade on it.
    p.save();
    p.translate(24, 24);
    // The back is turned −14° and the face 9° about the centre (24, 24); the spade is placed in
    // the face's rotated frame, so it turns with it.
    p.rotate(-14);
    QPainterPath back;
    back.addRoundedRect(QRectF(-19, -21, 26, 38), 3, 3);
    p.setPen(QPen(QColor(0x40, 0x10, 0x14), 1.5));
    p.setBrush(QColor(0xb5, 0x15, 0x22));
    p.drawPath(back);
    p.restore();
    p.save();
    p.translate(24, 24);
    p.rotate(9);
    QPainterPath face;
    face.addRoundedRect(QRectF(-11, -21, 28, 41), 3.5, 3.5);
    p.setPen(QPen(QColor(0x30, 0x30, 0x34), 1.5));
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawPath(face);
    QTransform t;
    t.translate(3, -0.5);
    t.scale(21, 21);
    p.fillPath(t.map(SuitPath(Suit::Spades)), kCardBlack);
    p.restore();
    return image;
}

}  // namespace tollvane::assetgen
