#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <cstdint>

#include "engine/rounding.h"
#include "support/window_fitting.h"
#include "windows/window_common.h"
#include "windows/windows.h"

namespace tollvane {

namespace {

// The picture's own words, for players who cannot see it.
const QString kExampleText = QStringLiteral(
    "The opening layout. Thirty-five cards lie on the board in seven columns. Below them "
    "are the stock, face down, with its counter showing the 16 cards left in it, and the "
    "discard pile, where the deal has turned the 3 of Hearts. Only the lowest card of "
    "each column can be played. A card goes onto the pile when it is one rank higher or "
    "lower than the top card, whatever its suit. Here you can play the 2 of Diamonds, the "
    "Ace of Diamonds, the 2 of Spades, the 3 of Clubs and the 4 of Hearts, in turn, each "
    "one up or down from the card before it. Then no free card fits, so click the stock "
    "to turn its next card onto the pile, and play on from there. The board after those "
    "plays: the 4 of Hearts on the pile, and the undo arrow beside it.");

class ScrollerForm final : public ToolDialog {
  public:
    explicit ScrollerForm(QWidget* board) : ToolDialog(board) {
        setObjectName(QStringLiteral("ScrollerForm"));
        setWindowTitle(QStringLiteral("Example"));
        setFixedSize(349, 316);
        // A screen reader says a dialog's description when it opens: the picture's words.
        setAccessibleDescription(kExampleText);

        picOuter_ = new QFrame(this);
        picOuter_->setObjectName(QStringLiteral("picOuter"));
        picOuter_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        picOuter_->setLineWidth(2);
        // The area inside the frame, which clips the picture.
        viewport_ = new QWidget(picOuter_);

        picInner_ = new QLabel(viewport_);
        picInner_->setObjectName(QStringLiteral("picInner"));
        picInner_->setAccessibleName(QStringLiteral("Example"));
        picInner_->setAccessibleDescription(kExampleText);
        const QPixmap picture = WindowPicture(QStringLiteral(":/windows/example.png"), this);
        picInner_->setPixmap(picture);
        picInner_->setGeometry(0, -1, 327, 729);
        if (!picture.isNull()) {
            picInner_->resize(picture.deviceIndependentSize().toSize());
        }

        vbarScroller_ = new QScrollBar(Qt::Vertical, this);
        vbarScroller_->setObjectName(QStringLiteral("vbarScroller"));
        vbarScroller_->setAccessibleName(QStringLiteral("Scroll the example"));
        vbarScroller_->resize(17, vbarScroller_->height());
        // The window's only control holds the focus: the arrow and page keys scroll.
        vbarScroller_->setFocusPolicy(Qt::StrongFocus);
        // Change and Scroll alike: the bar tracks, so this also follows a dragged thumb.
        connect(vbarScroller_, &QScrollBar::valueChanged, this, [this] { vbarScroller_Change(); });

        Form_Load();
    }

  private:
    void Form_Load() {
        CentreWindow(this);
        picOuter_->resize(width(), height());
        const int needed = (picOuter_->height() - InnerHeight()) + picInner_->height();
        int w = width();
        const int h = height();
        const bool barNeeded = needed > h;
        if (barNeeded) {
            w -= vbarScroller_->width();
        }
        picOuter_->setGeometry(0, 0, w, h);
        viewport_->setGeometry(picOuter_->contentsRect());
        if (barNeeded) {
            vbarScroller_->setGeometry(w, 0, vbarScroller_->width(), h);
            vbarScroller_->show();
            vbarScroller_->setFocus();
        } else {
            vbarScroller_->hide();
        }
        SetScrollerRange();
    }

    int InnerHeight() const { return picOuter_->contentsRect().height(); }

    // The scroll value is the picture's top within the viewport: 0 at the top end, falling
    // towards Max below. Qt's bar needs min <= max, so it holds the value's negation.
    void SetScrollerRange() {
        const std::int16_t Min = 0;
        const std::int16_t Max = RoundHalfEven(InnerHeight() - picInner_->height());
        const std::int16_t LargeChange = RoundHalfEven(InnerHeight());
        const std::int16_t SmallChange = RoundHalfEven(InnerHeight() / 5.0f);
        inverted_ = Max < Min;
        vbarScroller_->setRange(std::min(ToBar(Min), ToBar(Max)), std::max(ToBar(Min), ToBar(Max)));
        vbarScroller_->setPageStep(LargeChange);
        vbarScroller_->setSingleStep(SmallChange);
    }

    int ToBar(int value) const { return inverted_ ? -value : value; }

    void vbarScroller_Change() { picInner_->move(picInner_->x(), ToBar(vbarScroller_->value())); }

    QFrame* picOuter_ = nullptr;
    QWidget* viewport_ = nullptr;
    QLabel* picInner_ = nullptr;
    QScrollBar* vbarScroller_ = nullptr;
    bool inverted_ = false;
};

}  // namespace

void ShowExampleWindow(QWidget* board) {
    ScrollerForm window(board);
    window.exec();
}

}  // namespace tollvane
