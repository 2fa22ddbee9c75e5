/*
 * Paints the card pictures in a 72 by 100 unit frame that each entry point scales by `scale`
 * first, so one set of coordinates yields both 1x and 2x images. DrawCard fills the white rounded
 * card and hands the painter, clipped to the card shape, to the back, ace, pip or court painter.
 * It then adds both corner indices and the grey edge. The helpers share only the colour constants
 * and the painter; each sets the pen and brush it needs, and may leave them changed.
 */
#include <QPainter>

#include <array>
#include <cmath>

#include "art.h"

namespace tollvane::assetgen {

namespace {

const QColor kEdge{0x55, 0x55, 0x5a};
const QColor kGold{0xe2, 0xb3, 0x3c};
const QColor kGoldDark{0x9c, 0x6e, 0x12};
const QColor kBlue{0x24, 0x4a, 0x9a};
const QColor kFlesh{0xf7, 0xd6, 0xae};
const QColor kHair{0x7a, 0x45, 0x1c};
const QColor kPanel{0xfd, 0xf5, 0xdc};

// Inset half a unit so the 1-unit edge stroke drawn on it stays inside the image.
QPainterPath CardOutline() {
    QPainterPath p;
    p.addRoundedRect(QRectF(0.5, 0.5, 71, 99), 4.5, 4.5);
    return p;
}

QColor InkOf(Suit suit) {
    return IsRed(suit) ? kCardRed : kCardBlack;
}

// QTransform applies the last-added step first: the suit is scaled to `height`, turned half a turn
// if asked, then moved to `centre`.
QPainterPath Pip(Suit suit, QPointF centre, qreal height, bool upsideDown) {
    QTransform t;
    t.translate(centre.x(), centre.y());
    if (upsideDown) {
        t.rotate(180);
    }
    t.scale(height, height);
    return t.map(SuitPath(suit));
}

QString RankLabel(int rank) {
    static const std::array<const char*, 13> kLabels = {"A", "2", "3",  "4", "5", "6", "7",
                                                        "8", "9", "10", "J", "Q", "K"};
    return QString::fromLatin1(kLabels[size_t(rank - 1)]);
}

// Rank over suit, in the top-left corner; the caller turns the painter for the other corner.
void DrawIndex(QPainter& p, int rank, Suit suit) {
    const Fonts& fonts = LoadFonts();
    const QString label = RankLabel(rank);
    QPainterPath text;
    // A 10 is two glyphs wide, so it uses the condensed face and is stretched to fill an 11.6 by
    // 10 box; single glyphs keep their proportions in a 10 by 10 box.
    if (rank == 10) {
        text =
            FitPath(TextPath(label, fonts.sansCondensedBold, 20), QRectF(1.4, 3, 11.6, 10), false);
    } else {
        text = FitPath(TextPath(label, fonts.sansBold, 20), QRectF(2, 3, 10, 10));
    }
    p.fillPath(text, InkOf(suit));
    p.fillPath(Pip(suit, QPointF(7.2, 19.5), 8, false), InkOf(suit));
}

// Places ranks 2 to 10 on columns x 24, 36 and 48, between rows y 18 and 82; any other rank draws
// nothing.
void DrawPips(QPainter& p, int rank, Suit suit) {
    constexpr qreal L = 24, C = 36, R = 48;
    constexpr qreal top = 18, bottom = 82, mid = 50;
    // Thirds of the 64-unit span for the four-row 9 and 10: about 39.3 and 60.7.
    const qreal q1 = top + (bottom - top) / 3, q2 = top + 2 * (bottom - top) / 3;
    std::vector<QPointF> at;
    auto pair = [&](qreal y) {
        at.push_back({L, y});
        at.push_back({R, y});
    };
    switch (rank) {
        case 2:
            at = {{C, top}, {C, bottom}};
            break;
        case 3:
            at = {{C, top}, {C, mid}, {C, bottom}};
            break;
        case 4:
            pair(top), pair(bottom);
            break;
        case 5:
            pair(top), pair(bottom), at.push_back({C, mid});
            break;
        case 6:
            pair(top), pair(mid), pair(bottom);
            break;
        case 7:
            pair(top), pair(mid), pair(bottom), at.push_back({C, (top + mid) / 2});
            break;
        case 8:
            pair(top), pair(mid), pair(bottom);
            at.push_back({C, (top + mid) / 2});
            at.push_back({C, (mid + bottom) / 2});
            break;
        case 9:
            pair(top), pair(q1), pair(q2), pair(bottom), at.push_back({C, mid});
            break;
        case 10:
            pair(top), pair(q1), pair(q2), pair(bottom);
            // The centre pips of a 10 sit midway in the outer gaps, near y 28.7 and 71.3.
            at.push_back({C, (top + q1) / 2});
            at.push_back({C, (q2 + bottom) / 2});
            break;
        default:
            break;
    }
    // Pips below the middle are turned head down; the 0.5 margin keeps the y 50 row upright.
    for (QPointF c : at) {
        p.fillPath(Pip(suit, c, 12.5, c.y() > mid + 0.5), InkOf(suit));
    }
}

void DrawAce(QPainter& p, Suit suit) {
    if (suit == Suit::Spades) {
        // The ace of spades carries the deck's flourish.
        const QPainterPath big = Pip(suit, QPointF(36, 49), 44, false);
        p.fillPath(big, kCardBlack);
        p.setPen(QPen(QColor(0xff, 0xff, 0xff), 0.9));
        p.setBrush(Qt::NoBrush);
        p.drawPath(Pip(suit, QPointF(36, 48.2), 34, false));
        p.fillPath(Pip(Suit::Spades, QPointF(36, 45), 9, false), kCardRed);
        return;
    }
    p.fillPath(Pip(suit, QPointF(36, 50), 30, false), InkOf(suit));
}

// One half of a court figure, head up, drawn over the top half of the panel.
void DrawCourtHalf(QPainter& p, int rank, Suit suit) {
    // Red suits get a red robe with blue trim; black suits get a near-black robe with red trim.
    const QColor robe = IsRed(suit) ? kCardRed : QColor(0x2a, 0x2a, 0x32);
    const QColor trim = IsRed(suit) ? kBlue : kCardRed;
    // Parts go back to front, so later shapes cover earlier ones: hair, robe, sleeves, band,
    // collar, face, headwear, held object, then the hand over it. Ranks 12 and 13 pick the queen's
    // and king's details; any other rank gets the cap, feather and blade.
    p.setPen(QPen(kCardBlack, 0.55));

    // Hair behind the head: long for the queen.
    p.setBrush(rank == 12 ? kGold : kHair);
    if (rank == 12) {
        QPainterPath hair;
        hair.addRoundedRect(QRectF(28.5, 18, 15, 17), 6, 6);
        p.drawPath(hair);
    } else {
        p.drawEllipse(QPointF(36, 24.5), 6.4, 7);
    }

    // Robe and shoulders.
    QPainterPath body;
    body.moveTo(20.5, 51);
    body.cubicTo(20.5, 41, 25, 34.5, 31, 33.5);
    body.lineTo(41, 33.5);
    body.cubicTo(47, 34.5, 51.5, 41, 51.5, 51);
    body.closeSubpath();
    p.setBrush(robe);
    p.drawPath(body);
    // Sleeves.
    p.setBrush(trim);
    QPainterPath sleeve;
    sleeve.moveTo(21, 51);
    sleeve.cubicTo(21, 43, 24, 37.5, 27.5, 36);
    sleeve.lineTo(29.5, 47);
    sleeve.lineTo(27, 51);
    sleeve.closeSubpath();
    p.drawPath(sleeve);
    // The matrix maps x to 72 - x, mirroring the sleeve about the centre line x 36.
    p.drawPath(QTransform(-1, 0, 0, 1, 72, 0).map(sleeve));
    // Gold band down the front, with the suit on it.
    p.setBrush(kGold);
    p.drawRect(QRectF(33.5, 34, 5, 17));
    p.setPen(Qt::NoPen);
    p.fillPath(Pip(suit, QPointF(36, 42.5), 4.2, false), InkOf(suit));
    p.setPen(QPen(kCardBlack, 0.55));
    // Collar.
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawEllipse(QPointF(36, 33.4), 6.2, 1.9);

    // Face.
    p.setBrush(kFlesh);
    p.drawEllipse(QPointF(36, 25.5), 4.9, 5.8);
    if (rank == 13) {
        p.setBrush(kHair);
        QPainterPath beard;
        beard.moveTo(31.2, 26.5);
        beard.cubicTo(31.5, 33, 34, 34.5, 36, 34.5);
        beard.cubicTo(38, 34.5, 40.5, 33, 40.8, 26.5);
        beard.cubicTo(39.5, 29.5, 32.5, 29.5, 31.2, 26.5);
        p.drawPath(beard);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kCardBlack);
    p.drawEllipse(QPointF(34.1, 25), 0.55, 0.6);
    p.drawEllipse(QPointF(37.9, 25), 0.55, 0.6);
    p.setPen(QPen(QColor(0xb8, 0x6a, 0x50), 0.5));
    p.drawLine(QPointF(36, 25.5), QPointF(35.6, 27.3));
    p.setPen(QPen(kCardRed, 0.7));
    p.drawLine(QPointF(35, 28.8), QPointF(37, 28.8));
    p.setPen(QPen(kCardBlack, 0.55));

    // Headwear.
    if (rank == 13) {
        QPainterPath crown;
        crown.moveTo(30.5, 20.5);
        crown.lineTo(29.5, 12.5);
        crown.lineTo(32.8, 16);
        crown.lineTo(36, 10.5);
        crown.lineTo(39.2, 16);
        crown.lineTo(42.5, 12.5);
        crown.lineTo(41.5, 20.5);
        crown.closeSubpath();
        p.setBrush(kGold);
        p.drawPath(crown);
        p.setPen(Qt::NoPen);
        p.setBrush(trim);
        p.drawEllipse(QPointF(36, 17.3), 1.2, 1.2);
        p.setBrush(kCardRed);
        p.drawEllipse(QPointF(36, 10.6), 0.9, 0.9);
    } else if (rank == 12) {
        QPainterPath crown;
        crown.moveTo(31.3, 20.5);
        crown.lineTo(31, 15.5);
        crown.lineTo(33.5, 17.5);
        crown.lineTo(36, 13.5);
        crown.lineTo(38.5, 17.5);
        crown.lineTo(41, 15.5);
        crown.lineTo(40.7, 20.5);
        crown.closeSubpath();
        p.setBrush(kGold);
        p.drawPath(crown);
        p.setPen(Qt::NoPen);
        p.setBrush(trim);
        p.drawEllipse(QPointF(36, 13.6), 1, 1);
    } else {
        QPainterPath cap;
        cap.moveTo(29.5, 21);
        cap.cubicTo(29, 15, 33, 13.5, 37, 14);
        cap.cubicTo(41, 14.5, 43.5, 17, 43, 21);
        cap.closeSubpath();
        p.setBrush(trim);
        p.drawPath(cap);
        p.setBrush(kGold);
        p.drawRect(QRectF(29.6, 19.5, 13.3, 1.8));
        // Feather.
        p.setPen(QPen(kGoldDark, 0.6));
        p.setBrush(kGold);
        QPainterPath feather;
        feather.moveTo(41.5, 19);
        feather.cubicTo(44, 14, 47, 12, 50, 11.5);
        feather.cubicTo(48, 14, 46, 17.5, 41.5, 19);
        p.drawPath(feather);
    }
    p.setPen(QPen(kCardBlack, 0.55));

    // What each holds, in the left hand.
    if (rank == 13) {
        p.setBrush(QColor(0xd8, 0xdc, 0xe4));
        p.drawRect(QRectF(22.2, 14, 2.2, 30));
        p.setBrush(kGold);
        p.drawRect(QRectF(19.3, 35.5, 8, 1.8));
    } else if (rank == 12) {
        p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 0.9));
        p.drawLine(QPointF(24, 44), QPointF(24, 22));
        p.setPen(QPen(kCardBlack, 0.5));
        p.setBrush(trim);
        // Five petals 72 degrees apart on a 2.2-unit circle round (24, 20.5), the first straight
        // up because y subtracts the cosine.
        for (int i = 0; i < 5; ++i) {
            const qreal a = i * 2 * M_PI / 5;
            p.drawEllipse(QPointF(24 + 2.2 * std::sin(a), 20.5 - 2.2 * std::cos(a)), 1.5, 1.5);
        }
        p.setBrush(kGold);
        p.drawEllipse(QPointF(24, 20.5), 1.1, 1.1);
    } else {
        p.setBrush(kGoldDark);
        p.drawRect(QRectF(22.6, 12, 1.6, 33));
        p.setBrush(QColor(0xd8, 0xdc, 0xe4));
        QPainterPath blade;
        blade.moveTo(24.2, 13);
        blade.cubicTo(28.5, 13.5, 29.5, 17, 28.5, 20);
        blade.lineTo(24.2, 18.5);
        blade.closeSubpath();
        p.drawPath(blade);
    }
    p.setBrush(kFlesh);
    p.drawEllipse(QPointF(23.4, 38.5), 2.1, 2.1);
}

// The same top-half figure is drawn twice. The second pass turns the painter half a turn about the
// card centre, sending (x, y) to (72 - x, 100 - y), so it fills the bottom half head down.
void DrawCourt(QPainter& p, int rank, Suit suit) {
    const QRectF panel(14.5, 8.5, 43, 83);
    p.setPen(Qt::NoPen);
    p.setBrush(kPanel);
    p.drawRect(panel);
    for (int half = 0; half < 2; ++half) {
        p.save();
        if (half == 1) {
            p.translate(72, 100);
            p.rotate(180);
        }
        // Set inside the turned frame, the clip covers whichever half is being drawn and keeps
        // each figure off the y 50 divide; it is lifted before the shoulder pip is drawn.
        p.setClipRect(QRectF(15, 9, 42, 41));
        DrawCourtHalf(p, rank, suit);
        p.setClipping(false);
        // The suit by the figure's shoulder, where the eye looks for it.
        p.fillPath(Pip(suit, QPointF(51, 15.5), 7, false), InkOf(suit));
        p.restore();
    }
    // The divider and border come last, over the clipped edges of both halves.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(InkOf(suit), 0.8));
    p.drawLine(QPointF(15, 50), QPointF(57, 50));
    p.setPen(QPen(InkOf(suit), 1));
    p.drawRect(panel);
}

void DrawBack(QPainter& p) {
    const QRectF inner(5, 5, 62, 90);
    QPainterPath innerPath;
    innerPath.addRoundedRect(inner, 2, 2);
    const QColor red(0xc0, 0x18, 0x26);
    const QColor black(0x17, 0x13, 0x15);
    p.save();
    p.setClipPath(innerPath);
    // Squares of 4 units: the 62 x 90 field shows a whole number of them on the long sides'
    // centre lines, so the pattern sits symmetrically.
    constexpr qreal kSquare = 4;
    // Origin (4, 2) puts a square corner on the card centre; rows -1 to 24 and columns -1 to 16
    // span y -2 to 102 and x 0 to 72, past the clip on every side.
    const QPointF origin(36 - 8 * kSquare, 50 - 12 * kSquare);
    for (int row = -1; row < 25; ++row) {
        for (int col = -1; col < 17; ++col) {
            const QRectF sq(origin.x() + col * kSquare, origin.y() + row * kSquare, kSquare,
                            kSquare);
            // Stays 0 or 1 even where % returns -1 for a negative sum: row -1, column 0 gives 1, a
            // black square.
            const bool isRed = ((row + col) % 2 + 2) % 2 == 0;
            const QColor base = isRed ? red : black;
            QLinearGradient shade(sq.topLeft(), sq.bottomRight());
            shade.setColorAt(0, isRed ? base.lighter(125) : QColor(0x3a, 0x32, 0x36));
            shade.setColorAt(0.5, base);
            shade.setColorAt(1, base.darker(125));
            p.fillRect(sq, shade);
        }
    }
    // Drawn while still clipped; restore lifts the clip before the frame is stroked.
    QRadialGradient sheen(QPointF(30, 38), 60);
    sheen.setColorAt(0, QColor(255, 255, 255, 36));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(inner, sheen);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x6a, 0x0c, 0x14), 1));
    p.drawRoundedRect(QRectF(4.5, 4.5, 63, 91), 2.5, 2.5);
}

}  // namespace

// Index 0 is the back; any other index is read as a Card. Rank 1 goes to the ace painter, 2 to 10
// to pips, and higher ranks to the court painter.
QImage DrawCard(int index, int scale) {
    QImage image(72 * scale, 100 * scale, QImage::Format_ARGB32_Premultiplied);
    // Transparent first, so the corners outside the rounded card stay see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const QPainterPath outline = CardOutline();
    p.fillPath(outline, QColor(0xff, 0xff, 0xff));
    if (index == 0) {
        DrawBack(p);
    } else {
        const Suit suit = SuitOf(static_cast<Card>(index));
        const int rank = RankOf(static_cast<Card>(index));
        p.save();
        p.setClipPath(outline);
        if (rank == 1) {
            DrawAce(p, suit);
        } else if (rank <= 10) {
            DrawPips(p, rank, suit);
        } else {
            DrawCourt(p, rank, suit);
        }
        p.restore();
        // The indices are drawn after restore, outside the face clip; the second is turned about
        // the centre into the bottom-right corner.
        DrawIndex(p, rank, suit);
        p.save();
        p.translate(72, 100);
        p.rotate(180);
        DrawIndex(p, rank, suit);
        p.restore();
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kEdge, 1));
    p.drawPath(outline);
    return image;
}

// Opaque white at full card size, with no rounded corners or edge.
QImage DrawBlank(int scale) {
    QImage image(72 * scale, 100 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xff, 0xff, 0xff));
    return image;
}

// The 2.2-wide ring at radius 10.9 reaches 12 units out, leaving a 1-unit margin in the 26-unit
// image; the triangle points left.
QImage DrawUndo(int scale) {
    QImage image(26 * scale, 26 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.setPen(QPen(QColor(0, 0, 0), 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(13, 13), 10.9, 10.9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawPolygon(QPolygonF({{6.8, 13}, {16.8, 7}, {16.8, 19}}));
    return image;
}

}  // namespace tollvane::assetgen
