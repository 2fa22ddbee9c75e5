#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QRectF>
#include <QString>

#include <cstdint>

#include "engine/cards.h"

namespace tollvane::assetgen {

// Font families registered from the font files named in CREDITS; nothing else is used, so the
// output does not depend on what the machine happens to have installed.
struct Fonts {
    QFont sans;
    QFont sansBold;
    QFont sansCondensedBold;
    QFont title;  // a bold book face for the game's name
    QFont italic;
};
const Fonts& LoadFonts();

// Glyph outlines, unhinted, so the drawing is the same at any scale.
QPainterPath TextPath(const QString& text, const QFont& face, qreal pixelSize);
// Scales and moves `path` so that its ink fills `box` (keeping its proportions unless told not
// to), centred.
QPainterPath FitPath(const QPainterPath& path, const QRectF& box, bool keepAspect = true);
// Moves `path` so that its ink is centred on `centre`.
QPainterPath CentrePath(const QPainterPath& path, QPointF centre);

bool IsRed(Suit suit);
// The suit's shape, centred on the origin, one unit tall.
QPainterPath SuitPath(Suit suit);

inline const QColor kCardRed{0xc4, 0x12, 0x2a};
inline const QColor kCardBlack{0x18, 0x18, 0x1c};
// What a card's and the arrow's edges are seen against most of the time: the board.
inline constexpr unsigned kBoardMatte = 0xffeee3b4;

// A small generator of our own: the same numbers on every platform.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    double Uniform();  // [0, 1)
    double Symmetric() { return Uniform() * 2.0 - 1.0; }

  private:
    std::uint64_t state_;
};

// Smooth noise in [0, 1] on a grid of `cell` pixels, the same for a seed at any size.
class ValueNoise {
  public:
    ValueNoise(std::uint64_t seed, int gridW, int gridH);
    double At(double x, double y) const;  // x, y in grid cells

  private:
    int w_, h_;
    QList<double> values_;
};

// Pictures, each drawn at `scale` times its size (1 or 2).
QImage DrawCard(int index, int scale);
QImage DrawBlank(int scale);
QImage DrawUndo(int scale);
QImage DrawBackground(int scale);
QList<QByteArray> HandRows(int scale);
inline constexpr QPoint kHandHotSpot{12, 9};
QImage DrawSplash(int scale);
QImage DrawWin(int scale);
QImage DrawHelpTitle(int scale);
QImage DrawLogo(int scale);
QImage DrawIcon(int size);
// The worked example, drawn from the engine's own deal with the shipped pictures (2x).
QImage DrawExample(int scale, const QList<QImage>& cards2x, const QImage& background2x,
                   const QImage& undo2x);

// Parchment ground for the window pictures.
void PaintParchment(QImage& image, const QRectF& area, int scale, std::uint64_t seed);
void PaintOrnamentRule(class QPainter& p, QPointF centre, qreal halfWidth, const QColor& colour);

}  // namespace tollvane::assetgen
