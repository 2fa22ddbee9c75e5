/*
 * Tests ClickLabel's accessible press action. doAction must only queue the click, which then runs
 * from the event loop. The click is dropped when the label is disabled, hidden, in a hidden
 * window, or behind a modal dialog.
 */
#include "widgets/click_label.h"

#include <QAccessible>
#include <QDialog>

#include "tests/windows/window_testing.h"

namespace tollvane {
namespace {

// A press through assistive technology: answered first, then a click, unless the label is
// disabled, hidden or behind a modal window.
TEST(ClickLabel, APressClicksAfterTheRequestAndOnlyWhenTheLabelCouldBeClicked) {
    struct Row {
        const char* name;
        std::function<void(QWidget& window, ClickLabel& label)> setUp;
        bool clicks;
    };
    const Row rows[] = {
        {"shown and enabled", [](QWidget&, ClickLabel&) {}, true},
        {"disabled", [](QWidget&, ClickLabel& label) { label.setEnabled(false); }, false},
        {"hidden", [](QWidget&, ClickLabel& label) { label.hide(); }, false},
        {"in a hidden window", [](QWidget& window, ClickLabel&) { window.hide(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        ClickLabel label(QStringLiteral("a link"), &window);
        int clicks = 0;
        label.onClick = [&] { ++clicks; };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Each state is applied after the window is exposed, so hiding acts on a label that was
        // already on screen.
        row.setUp(window, label);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&label);
        ASSERT_NE(a->actionInterface(), nullptr);
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // This is checked before processEvents: a click run inside doAction would already have
        // raised the count to 1.
        EXPECT_EQ(clicks, 0) << "the click ran before the request returned";
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, row.clicks ? 1 : 0);
    }
}

TEST(ClickLabel, APressDoesNothingBehindAModalWindow) {
    QWidget window;
    ClickLabel label(QStringLiteral("a link"), &window);
    int clicks = 0;
    label.onClick = [&] { ++clicks; };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QDialog modal;
    WithModal([&] { modal.exec(); },
              [&](QWidget* open) {
                  QAccessible::queryAccessibleInterface(&label)->actionInterface()->doAction(
                      QAccessibleActionInterface::pressAction());
                  // Lets queued events run while the dialog is still modal, so a queued click
                  // would show up here.
                  QTest::qWait(20);
                  EXPECT_EQ(clicks, 0);
                  open->close();
              });
    // The count is still zero once the dialog is closed and WithModal has returned, so the press
    // was not merely held back.
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace tollvane
