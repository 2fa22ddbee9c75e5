/*
 * Tests the example window's scrolled picture, where the vbarScroller bar moves the picInner label
 * inside a clipping frame. The tests check the layout sizes, the range and steps taken from them,
 * and scrolling by arrows, track, thumb drag and keys. PartOf and ClickPart aim clicks at a part
 * of the bar by asking the bar's own style where that part lies. Viewer finds the named children
 * and reads the picture's top edge. Each test opens the window through WithModal and closes it at
 * the end of its callback.
 */
#include <QAccessible>
#include <QLabel>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include "tests/windows/window_testing.h"

namespace tollvane {
namespace {

// Fills a slider option from the bar's current range, position, steps and direction, so the style
// computes the part's rectangle from the same state it draws. A stale field would aim clicks at
// the wrong place.
QRect PartOf(QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

void ClickPart(QScrollBar* bar, QStyle::SubControl part) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, PartOf(bar, part).center());
}

struct Viewer {
    QScrollBar* bar;
    QLabel* picture;
    QWidget* outer;

    // findChild returns null for a missing name, which is why each test asserts the pointers
    // before use.
    explicit Viewer(QWidget* window)
        : bar(window->findChild<QScrollBar*>(QStringLiteral("vbarScroller"))),
          picture(window->findChild<QLabel*>(QStringLiteral("picInner"))),
          outer(window->findChild<QWidget*>(QStringLiteral("picOuter"))) {}

    // The picture's y inside its clipping frame, so scrolling down makes it negative.
    int Top() const { return picture->y(); }
    // The height inside the frame that clips the picture.
    int ViewportHeight() const { return picture->parentWidget()->height(); }
};

void ShowWithoutBoard() {
    ShowExampleWindow();
}

using Example = WindowFixture;

TEST_F(Example, ScrollRangeAndStepsComeFromTheLayout) {
    WithModal(ShowWithoutBoard, [](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Example"));
        EXPECT_EQ(window->size(), QSize(349, 316));
        const Viewer v(window);
        ASSERT_TRUE(v.bar && v.picture && v.outer);
        EXPECT_TRUE(v.bar->isVisible());
        EXPECT_EQ(v.bar->geometry(), QRect(332, 0, 17, 316));
        EXPECT_EQ(v.outer->geometry(), QRect(0, 0, 332, 316));
        EXPECT_EQ(v.ViewportHeight(), 312);
        EXPECT_EQ(v.picture->size(), QSize(327, 729));
        // Qt's bar holds the scroll value 0 .. -417 negated.
        EXPECT_EQ(v.bar->minimum(), 0);
        // The range is 417 = picture height 729 minus viewport height 312, and the page step
        // equals that viewport height.
        EXPECT_EQ(v.bar->maximum(), 417);
        EXPECT_EQ(v.bar->pageStep(), 312);
        EXPECT_EQ(v.bar->singleStep(), 62);
        EXPECT_EQ(v.bar->value(), 0);
        EXPECT_EQ(v.Top(), -1);
        window->close();
    });
}

TEST_F(Example, ArrowTrackAndBottomEnd) {
    WithModal(ShowWithoutBoard, [](QWidget* window) {
        const Viewer v(window);
        ASSERT_TRUE(v.bar && v.picture);
        // Clicking the down arrow moves one single step of 62; the up arrow then returns the
        // picture to the top at 0.
        ClickPart(v.bar, QStyle::SC_ScrollBarAddLine);
        EXPECT_EQ(v.Top(), -62);
        ClickPart(v.bar, QStyle::SC_ScrollBarSubLine);
        EXPECT_EQ(v.Top(), 0);
        ClickPart(v.bar, QStyle::SC_ScrollBarAddPage);
        EXPECT_EQ(v.Top(), -312);
        // A second page from -312 would reach -624, but the bar stops at its maximum 417, which
        // leaves the top at -417.
        ClickPart(v.bar, QStyle::SC_ScrollBarAddPage);
        EXPECT_EQ(v.Top(), -417) << "never past the bottom end";
        ClickPart(v.bar, QStyle::SC_ScrollBarAddLine);
        EXPECT_EQ(v.Top(), -417);
        // At the bottom end, -417 + 729 = 312, the viewport height.
        EXPECT_EQ(v.Top() + v.picture->height(), v.ViewportHeight())
            << "the picture's last row is the viewport's last row";
        window->close();
    });
}

TEST_F(Example, PictureFollowsTheThumbWhileDragging) {
    WithModal(ShowWithoutBoard, [](QWidget* window) {
        const Viewer v(window);
        ASSERT_TRUE(v.bar && v.picture);
        const QPoint grab = PartOf(v.bar, QStyle::SC_ScrollBarSlider).center();
        QTest::mousePress(v.bar, Qt::LeftButton, {}, grab);
        int last = v.Top();
        // Each 20 px move of the held thumb must scroll the picture further up at once, and the
        // top must always mirror the bar's value.
        for (int dy = 20; dy <= 60; dy += 20) {
            QTest::mouseMove(v.bar, grab + QPoint(0, dy));
            EXPECT_LT(v.Top(), last) << "moved " << dy << " px, button still held";
            EXPECT_EQ(v.Top(), -v.bar->value());
            last = v.Top();
        }
        // Releasing where the last move ended must not shift the picture again.
        QTest::mouseRelease(v.bar, Qt::LeftButton, {}, grab + QPoint(0, 60));
        EXPECT_EQ(v.Top(), last);
        window->close();
    });
}

// Without a mouse: the scroll bar holds the focus and the keys scroll; a screen reader reads the
// picture's words as the window opens.
TEST_F(Example, KeysScrollAndTheWordsAreThere) {
    WithModal(ShowWithoutBoard, [](QWidget* window) {
        const Viewer v(window);
        ASSERT_TRUE(v.bar && v.picture);
        // The bar has the focus as soon as the window opens, so the keys below reach it through
        // focusWidget.
        EXPECT_TRUE(v.bar->hasFocus());
        const QString words =
            QAccessible::queryAccessibleInterface(window)->text(QAccessible::Description);
        EXPECT_TRUE(words.startsWith(QStringLiteral("The opening layout."))) << words.toStdString();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(v.picture)->text(QAccessible::Description),
                  words);

        // The expected tops trace the steps. Two Downs give 0-62-62 = -124, and Up goes back to
        // -62. One page gives -62-312 = -374, and the next page stops at -417. Page Up gives
        // -417+312 = -105, then Home and End go to the two ends.
        const struct {
            Qt::Key key;
            int top;
        } steps[] = {{Qt::Key_Down, -62},      {Qt::Key_Down, -124},     {Qt::Key_Up, -62},
                     {Qt::Key_PageDown, -374}, {Qt::Key_PageDown, -417}, {Qt::Key_PageUp, -105},
                     {Qt::Key_Home, 0},        {Qt::Key_End, -417}};
        for (const auto& step : steps) {
            QTest::keyClick(QApplication::focusWidget(), step.key);
            EXPECT_EQ(v.Top(), step.top) << QKeySequence(step.key).toString().toStdString();
        }
        window->close();
    });
}

TEST_F(Example, TheFocusChangesNoPixel) {
    WithModal(ShowWithoutBoard, [](QWidget* window) {
        QScrollBar* bar = Viewer(window).bar;
        ASSERT_TRUE(bar->hasFocus());
        // Grabs the whole window with the bar focused and again after clearing the focus; equal
        // images mean the focus draws nothing.
        const QImage focused = window->grab().toImage();
        bar->clearFocus();
        EXPECT_EQ(window->grab().toImage(), focused);
        window->close();
    });
}

}  // namespace
}  // namespace tollvane
