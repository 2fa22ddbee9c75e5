#include "widgets/click_label.h"

#include <QAccessible>
#include <QDialog>
#include <QKeyEvent>
#include <vector>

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
        row.setUp(window, label);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&label);
        ASSERT_NE(a->actionInterface(), nullptr);
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(clicks, 0) << "the click ran before the request returned";
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, row.clicks ? 1 : 0);
    }
}

// The click comes on the release of a click key whose press came to the label alone.
TEST(ClickLabel, AKeyClicksOnTheReleaseOfItsOwnPress) {
    struct Key {
        QEvent::Type type;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        bool repeat = false;
    };
    constexpr auto Down = QEvent::KeyPress;
    constexpr auto Up = QEvent::KeyRelease;
    struct Row {
        const char* name;
        std::vector<Key> keys;
        int clicksAfterLastPress;
        int clicksAtEnd;
    };
    const Row rows[] = {
        {"Enter", {{Down, Qt::Key_Return}, {Up, Qt::Key_Return}}, 0, 1},
        {"keypad Enter",
         {{Down, Qt::Key_Enter, Qt::KeypadModifier}, {Up, Qt::Key_Enter, Qt::KeypadModifier}},
         0,
         1},
        {"Space held with repeats",
         {{Down, Qt::Key_Space},
          {Up, Qt::Key_Space, {}, true},
          {Down, Qt::Key_Space, {}, true},
          {Up, Qt::Key_Space, {}, true},
          {Down, Qt::Key_Space, {}, true},
          {Up, Qt::Key_Space}},
         0,
         1},
        {"Ctrl+Enter", {{Down, Qt::Key_Return, Qt::ControlModifier}, {Up, Qt::Key_Return}}, 0, 0},
        {"a release alone", {{Up, Qt::Key_Return}}, 0, 0},
        {"the repeats of a key held from before",
         {{Down, Qt::Key_Return, {}, true}, {Up, Qt::Key_Return}},
         0,
         0},
        {"another key between",
         {{Down, Qt::Key_Return}, {Down, Qt::Key_S}, {Up, Qt::Key_Return}},
         0,
         0},
        {"a second click key takes over",
         {{Down, Qt::Key_Return}, {Down, Qt::Key_Space}, {Up, Qt::Key_Return}, {Up, Qt::Key_Space}},
         0,
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        ClickLabel label(QStringLiteral("a link"), &window);
        label.clickByKeys = true;
        int clicks = 0;
        label.onClick = [&] { ++clicks; };
        int clicksAfterLastPress = 0;
        for (const Key& key : row.keys) {
            QKeyEvent event(key.type, key.key, key.modifiers, QString(), key.repeat);
            QApplication::sendEvent(&label, &event);
            if (key.type == Down) {
                clicksAfterLastPress = clicks;
            }
        }
        EXPECT_EQ(clicksAfterLastPress, row.clicksAfterLastPress) << "a press clicked";
        EXPECT_EQ(clicks, row.clicksAtEnd);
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
                  QTest::qWait(20);
                  EXPECT_EQ(clicks, 0);
                  open->close();
              });
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace tollvane
