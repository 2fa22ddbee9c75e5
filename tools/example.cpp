/*
 * Builds the rules picture that walks through one turn: it deals seeded games until one has a
 * fitting best run of plays, replays that run, and paints the board before and after with an
 * explaining paragraph between them. Each deal and each trial play runs a fresh Game driven by a
 * SeededStream, so a seed fixes the draws and the search comes out the same on every build.
 * LongestRun explores plays through Play, FindExample filters its result, and DrawExample passes
 * both positions to RenderBoard, crops and scales them, then lays out text with DrawParagraph and
 * DrawMark.
 */
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <optional>

#include "art.h"
#include "board/board_geometry.h"
#include "engine/game.h"

namespace tollvane::assetgen {

namespace {

// Seeded draws that go on across shuffles: one seed, one deal.
class SeededStream final : public RandomSource {
  public:
    // The seed is the whole state; nothing else feeds the draws.
    explicit SeededStream(std::uint64_t seed) : state_(seed) {}
    // Left empty so that a reseed request from the game cannot break the chain of draws tied to
    // the seed.
    void Reseed() override {}
    // Each draw comes from SplitMix64 over state_, turned into a float by DrawFromBits.
    float Draw() override { return DrawFromBits(SplitMix64(state_)); }

  private:
    std::uint64_t state_;
};

using Position = GameState;

// Runs the deal command on a fresh game fed by the seed and returns the position it leaves.
Position Deal(std::uint64_t seed) {
    SilentServices services;
    SeededStream random(seed);
    Game game(services, random);
    game.mnu_deal_Click();
    return game.State();
}

// The position after a click on `slot`, or nothing if the card does not move.
std::optional<Position> Play(const Position& from, std::int16_t slot) {
    SilentServices services;
    // Seed 0 keeps any draw a click might need repeatable, so the search and the later replay
    // agree.
    SeededStream random(0);
    Game game(services, random, from);
    game.img_row1_Click(slot);
    // A refused click leaves the board unchanged, so equality with the starting board is how a
    // non-move is detected.
    if (game.Board() == from.board) {
        return std::nullopt;
    }
    return game.State();
}

std::vector<std::int16_t> FreeSlots(const Position& pos) {
    std::vector<std::int16_t> slots;
    // Slots are numbered from 1 to kSlotCount inclusive; index 0 is never read.
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        // A card counts as playable only if it is both visible and enabled.
        if (pos.board.img_row1[s].visible && pos.board.img_row1[s].enabled) {
            slots.push_back(s);
        }
    }
    return slots;
}

// Depth-first search over every free slot: each accepted play recurses from the new position and
// the slot is put in front of the run found there. The strict comparison keeps the first of
// equally long runs, e.g. slots 3 and 5 both leading to runs of two keeps the one starting at 3.
// Returns an empty run when no free card plays.
std::vector<std::int16_t> LongestRun(const Position& pos) {
    std::vector<std::int16_t> best;
    for (std::int16_t s : FreeSlots(pos)) {
        if (auto next = Play(pos, s)) {
            std::vector<std::int16_t> run = LongestRun(*next);
            run.insert(run.begin(), s);
            if (run.size() > best.size()) {
                best = run;
            }
        }
    }
    return best;
}

// The chosen deal, the slots of its best run in play order, and the position after replaying them.
struct Example {
    Position opening;
    std::vector<std::int16_t> plays;
    Position after;
};

// The first seeded deal whose best run is five plays going both up and down: long enough to
// show the rule, short enough to follow.
Example FindExample() {
    // Seeds are tried from 1 upward and the first match is returned, so the picture depends only
    // on the game's rules and deal.
    for (std::uint64_t seed = 1;; ++seed) {
        Example ex{Deal(seed), {}, {}};
        ex.plays = LongestRun(ex.opening);
        // Five plays exactly; longer or shorter runs are skipped.
        if (ex.plays.size() != 5) {
            continue;
        }
        bool up = false, down = false;
        // Each played card is compared with the card it lands on, starting from the deal's top
        // rank: a higher rank marks up, any other marks down. With a top of 7 and plays of 8 then
        // 7, both flags get set.
        std::int16_t top = ex.opening.vars.TopRank;
        for (std::int16_t s : ex.plays) {
            const std::int16_t r = ex.opening.vars.CardRank[s];
            (r > top ? up : down) = true;
            top = r;
        }
        if (!up || !down) {
            continue;
        }
        // Replays the run to get the final position; the dereference relies on each play repeating
        // what the search already accepted.
        ex.after = ex.opening;
        for (std::int16_t s : ex.plays) {
            ex.after = *Play(ex.after, s);
        }
        return ex;
    }
}

QString Name(Card card) {
    return QString::fromStdString(CardName(card));
}

// The board as the window shows it, at 2x.
QImage RenderBoard(const Position& pos, const QList<QImage>& cards, const QImage& background,
                   const QImage& undo, bool labelled) {
    // The image is twice the window's client size and the painter is scaled by 2, so all
    // coordinates below are in window units.
    QImage image(kBoardClient * 2, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    p.drawImage(QRectF(QPointF(0, 0), kBoardClient), background);
    // A negative picture index means no card is drawn for that place.
    auto card = [&](std::int16_t picture, QPoint at) {
        if (picture >= 0) {
            p.drawImage(QRectF(at, kCardSize), cards[picture]);
        }
    };
    for (std::int16_t s = 1; s <= kSlotCount; ++s) {
        if (pos.board.img_row1[s].visible) {
            card(pos.board.img_row1[s].picture, SlotPosition(s));
        }
    }
    if (pos.board.img_deck.visible) {
        card(pos.board.img_deck.picture, kDeckPosition);
    }
    // The discard pile is drawn without a visibility check, unlike the slots and the stock.
    card(pos.board.img_dealt.picture, kDealtPosition);
    // The stock count is centred in the counter's rectangle.
    const QPainterPath counter =
        CentrePath(TextPath(QString::number(pos.board.lbl_counter), LoadFonts().sansBold, 13),
                   QRectF(kCounterRect).center());
    p.fillPath(counter, QColor(0, 0, 0));
    if (pos.board.img_undo.visible) {
        p.drawImage(QRectF(kUndoPosition, kUndoSize), undo);
    }
    if (labelled) {
        // Names in the gap between the columns and the row below.
        const QColor ink(0x8a, 0x1e, 0x1e);
        // Horizontal centres of each label in window units, all on the baseline at y 283.
        const std::pair<const char*, qreal> labels[] = {
            {"counter", 202}, {"stock", 267}, {"discard pile", 346}};
        for (const auto& [text, x] : labels) {
            p.fillPath(CentrePath(TextPath(QString::fromLatin1(text), LoadFonts().italic, 17),
                                  QPointF(x, 283)),
                       ink);
        }
    }
    return image;
}

// Lays `text` out in lines no wider than `width` and draws it with its first baseline at `y`;
// returns the baseline after the last line.
qreal DrawParagraph(QPainter& p, const QString& text, qreal x, qreal y, qreal width, qreal size,
                    qreal leading, const QColor& colour) {
    const QFont family = LoadFonts().sans;
    QFont font(family);
    // Widths are measured at 200 px with hinting off and scaled by k = size / 200, so they follow
    // the same unhinted outlines TextPath draws. At size 11.2, k is 0.056: a trial line measuring
    // 5000 counts as 280, under a 315 width, so the word stays on the line.
    font.setPixelSize(200);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font);
    const qreal k = size / 200;
    QString line;
    auto flush = [&] {
        p.fillPath(TextPath(line, family, size).translated(x, y), colour);
        y += leading;
        line.clear();
    };
    // Empty parts are skipped, so runs of spaces collapse to one.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString trial = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The check is skipped for an empty line, so a single word wider than the limit still gets
        // a line of its own.
        if (!line.isEmpty() && metrics.horizontalAdvance(trial) * k > width) {
            flush();
            line = word;
        } else {
            line = trial;
        }
    }
    if (!line.isEmpty()) {
        flush();
    }
    return y;
}

// A red disc of radius 10 centred at x 15 holds the white letter; the caption starts at x 31 and
// is centred vertically on y by its bounding box.
void DrawMark(QPainter& p, const QString& letter, const QString& caption, qreal y) {
    const QColor ink(0x2e, 0x1f, 0x10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8a, 0x1e, 0x1e));
    p.drawEllipse(QPointF(15, y), 10, 10);
    p.fillPath(CentrePath(TextPath(letter, LoadFonts().sansBold, 14), QPointF(15, y)),
               QColor(0xff, 0xff, 0xff));
    const QPainterPath text = TextPath(caption, LoadFonts().sansBold, 12.5);
    p.fillPath(text.translated(31, y - text.boundingRect().center().y()), ink);
}

}  // namespace

QImage DrawExample(int scale, const QList<QImage>& cards2x, const QImage& background2x,
                   const QImage& undo2x) {
    const Example ex = FindExample();

    // The picture is 327 by 729 units; the painter is scaled so the same layout serves every
    // scale.
    QImage image(327 * scale, 729 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xff, 0xff, 0xff));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);

    // The boards: the part of the window that holds cards, scaled to the picture's width.
    const QRect crop(2 * 34, 2, 2 * 536, 2 * 402);
    // Height follows the crop's aspect: 321 × 402 / 536 = 240.75 units.
    const QRectF boardA(3, 28, 321, 321.0 * 402 / 536);
    // The second board sits 3 units above the bottom: its top is 729 − 3 − 240.75 = 485.25.
    const QRectF boardB(3, 729 - 3 - boardA.height(), 321, boardA.height());
    auto place = [&](const Position& pos, const QRectF& at, bool labelled) {
        const QImage board = RenderBoard(pos, cards2x, background2x, undo2x, labelled).copy(crop);
        // The board is resized to the exact device size of its rectangle first, so smooth scaling
        // happens once and drawImage does no further resampling.
        p.drawImage(at, board.scaled(QSize(int(at.width() * scale), int(at.height() * scale)),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        p.setPen(QPen(QColor(0x3a, 0x33, 0x1c), 1));
        p.setBrush(Qt::NoBrush);
        // Widening by half a unit lays the 1-unit frame just outside the board instead of over its
        // edge pixels.
        p.drawRect(at.adjusted(-0.5, -0.5, 0.5, 0.5));
    };

    DrawMark(p, QStringLiteral("A"), QStringLiteral("The opening layout"), 14);
    place(ex.opening, boardA, true);

    // The top card of the discard pile as dealt, named in the text.
    const Card top = ex.opening.board.img_dealt.picture;
    QStringList names;
    for (std::int16_t s : ex.plays) {
        // The deal's deck is indexed by slot to name the card each play moves.
        names << QStringLiteral("the ") + Name(ex.opening.vars.Deck[size_t(s)]);
    }
    // The last name is taken apart so the list reads "a, b and c"; this needs at least one play,
    // which FindExample guarantees with five.
    const QString last = names.takeLast();
    const QString text =
        QStringLiteral(
            "Thirty-five cards lie on the board in seven columns. Below them are the "
            "stock, face down, with its counter showing the 16 cards left in it, and "
            "the discard pile, where the deal has turned the ") +
        Name(top) +
        QStringLiteral(
            ". Only the lowest card of each column can be played. A card goes onto "
            "the pile when it is one rank higher or lower than the top card, "
            "whatever its suit. Here you can play ") +
        names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last +
        QStringLiteral(
            ", in turn, each one up or down from the card before it. Then no free "
            "card fits, so click the stock to turn its next card onto the pile, "
            "and play on from there.");
    // The paragraph's first baseline is 17 units under the first board; the returned baseline is
    // not used.
    DrawParagraph(p, text, 6, boardA.bottom() + 17, 315, 11.2, 14.6, QColor(0x20, 0x20, 0x24));
    DrawMark(p, QStringLiteral("B"), QStringLiteral("The board after those plays"),
             boardB.top() - 14);
    place(ex.after, boardB, false);
    return image;
}

}  // namespace tollvane::assetgen
