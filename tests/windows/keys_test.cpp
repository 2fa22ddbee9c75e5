#include "widgets/keys.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "tests/windows/window_testing.h"
#include "widgets/click_label.h"

namespace tollvane {
namespace {

// Every control that clicks by key does it the same way: the help window's link (a label) and
// the windows' buttons.
struct Control {
    const char* name;
    std::function<QWidget*(QWidget* window, int& clicks)> make;
};

const Control kControls[] = {
    {"label",
     [](QWidget* window, int& clicks) {
         auto* label = new ClickLabel(QStringLiteral("a link"), window);
         label->clickByKeys = true;
         label->setFocusPolicy(Qt::StrongFocus);
         label->onClick = [&clicks] { ++clicks; };
         return label;
     }},
    {"button",
     [](QWidget* window, int& clicks) {
         auto* button = new QPushButton(QStringLiteral("OK"), window);
         ClickByKeys(button);
         QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
         return button;
     }},
};

constexpr auto Down = QEvent::KeyPress;
constexpr auto Up = QEvent::KeyRelease;

// The click comes on the release of a click key whose press came to the control alone and was
// not a held key's repeat. The X server repeats a held key as a release and a press at the same
// time, marked as such or not.
TEST(KeyClick, ClicksOnTheReleaseOfItsOwnPress) {
    struct Row {
        const char* name;
        std::vector<KeyStroke> keys;
        int clicks;
    };
    const Row rows[] = {
        {"Enter", {{Down, Qt::Key_Return}, {Up, Qt::Key_Return}}, 1},
        {"keypad Enter",
         {{Down, Qt::Key_Enter, 0, false, Qt::KeypadModifier},
          {Up, Qt::Key_Enter, 0, false, Qt::KeypadModifier}},
         1},
        {"Space held with marked repeats",
         {{Down, Qt::Key_Space, 1},
          {Up, Qt::Key_Space, 500, true},
          {Down, Qt::Key_Space, 500, true},
          {Up, Qt::Key_Space, 540, true},
          {Down, Qt::Key_Space, 540, true},
          {Up, Qt::Key_Space, 700}},
         1},
        {"Ctrl+Enter",
         {{Down, Qt::Key_Return, 0, false, Qt::ControlModifier}, {Up, Qt::Key_Return}},
         0},
        {"Ctrl+Space",
         {{Down, Qt::Key_Space, 0, false, Qt::ControlModifier},
          {Up, Qt::Key_Space, 0, false, Qt::ControlModifier}},
         0},
        {"a release alone", {{Up, Qt::Key_Return}}, 0},
        {"marked repeats of a key held from before",
         {{Down, Qt::Key_Return, 0, true}, {Up, Qt::Key_Return}},
         0},
        {"unmarked repeats of a key held from before",
         {{Up, Qt::Key_Return, 100},
          {Down, Qt::Key_Return, 100},
          {Up, Qt::Key_Return, 140},
          {Down, Qt::Key_Return, 140},
          {Up, Qt::Key_Return, 300}},
         0},
        {"its release went elsewhere, its unmarked repeat came here",
         {{Up, Qt::Key_Return, 100, false, Qt::NoModifier, true},
          {Down, Qt::Key_Return, 100},
          {Up, Qt::Key_Return, 140, true},
          {Down, Qt::Key_Return, 140, true},
          {Up, Qt::Key_Return, 300}},
         0},
        {"a new press once the held key is up",
         {{Up, Qt::Key_Return, 100},
          {Down, Qt::Key_Return, 100},
          {Up, Qt::Key_Return, 300},
          {Down, Qt::Key_Return, 420},
          {Up, Qt::Key_Return, 500}},
         1},
        {"two presses",
         {{Down, Qt::Key_Space}, {Up, Qt::Key_Space}, {Down, Qt::Key_Space}, {Up, Qt::Key_Space}},
         2},
        {"another key between",
         {{Down, Qt::Key_Return}, {Down, Qt::Key_S}, {Up, Qt::Key_Return}},
         0},
        {"a second click key takes over",
         {{Down, Qt::Key_Return}, {Down, Qt::Key_Space}, {Up, Qt::Key_Return}, {Up, Qt::Key_Space}},
         1},
    };
    for (const Control& control : kControls) {
        for (const Row& row : rows) {
            SCOPED_TRACE(::testing::Message() << control.name << ": " << row.name);
            QWidget window;
            QWidget elsewhere;
            int clicks = 0;
            QWidget* target = control.make(&window, clicks);
            KeySequence sequence;
            for (const KeyStroke& key : row.keys) {
                const int before = clicks;
                sequence.Send(target, key, &elsewhere);
                if (key.type == Down) {
                    EXPECT_EQ(clicks, before) << "a press clicked";
                }
            }
            EXPECT_EQ(clicks, row.clicks);
        }
    }
}

// A press is forgotten when its control loses the focus or is hidden before the release: the
// release may have gone elsewhere, and the next release here is not the release of that press.
TEST(KeyClick, ForgetsAPressWhenItsControlLosesTheFocusOrIsHidden) {
    struct Row {
        const char* name;
        std::function<void(QWidget& control, QWidget& other)> between;
        bool clicks;
    };
    const Row rows[] = {
        {"nothing between", [](QWidget&, QWidget&) {}, true},
        {"the focus away and back",
         [](QWidget& control, QWidget& other) {
             other.setFocus();
             control.setFocus();
         },
         false},
        {"hidden and shown again",
         [](QWidget& control, QWidget&) {
             control.hide();
             control.show();
             control.setFocus();
         },
         false},
    };
    for (const Control& make : kControls) {
        for (const Row& row : rows) {
            SCOPED_TRACE(::testing::Message() << make.name << ": " << row.name);
            QWidget window;
            int clicks = 0;
            QWidget* control = make.make(&window, clicks);
            auto* other = new QPushButton(QStringLiteral("other"), &window);
            other->move(0, 40);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            control->setFocus();
            ASSERT_TRUE(control->hasFocus());
            QTest::keyPress(control, Qt::Key_Return);
            row.between(*control, *other);
            ASSERT_TRUE(control->hasFocus());
            QTest::keyRelease(control, Qt::Key_Return);
            EXPECT_EQ(clicks, row.clicks ? 1 : 0);
            QTest::keyClick(control, Qt::Key_Space);
            EXPECT_EQ(clicks, row.clicks ? 2 : 1) << "a new press and release";
        }
    }
}

// Hidden, a control forgets its press even where the focus did not tell it, as in a window
// that is not the active one.
TEST(KeyClick, ForgetsAPressWhenItsControlIsHiddenWithoutTheFocus) {
    for (const Control& make : kControls) {
        SCOPED_TRACE(make.name);
        QWidget window;
        int clicks = 0;
        QWidget* control = make.make(&window, clicks);
        window.show();
        ASSERT_FALSE(control->hasFocus());
        KeySequence sequence;
        sequence.Send(control, {Down, Qt::Key_Return});
        control->hide();
        control->show();
        sequence.Send(control, {Up, Qt::Key_Return});
        EXPECT_EQ(clicks, 0);
        sequence.Send(control, {{Down, Qt::Key_Return}, {Up, Qt::Key_Return}});
        EXPECT_EQ(clicks, 1) << "a new press and release";
    }
}

// Keys that Qt's accessibility bridge passes on have no time: a press right after the same
// key's release is its repeat, one that comes later a new press. Judged by the clock, so it runs
// alone.
TEST(KeyClickTiming, WithoutTimesAPressRightAfterAReleaseIsItsRepeat) {
    for (const Control& control : kControls) {
        SCOPED_TRACE(control.name);
        QWidget window;
        int clicks = 0;
        QWidget* target = control.make(&window, clicks);
        KeySequence sequence(KeySequence::WithoutTimes);
        sequence.Send(target, {{Up, Qt::Key_Return},
                               {Down, Qt::Key_Return},
                               {Up, Qt::Key_Return},
                               {Down, Qt::Key_Return},
                               {Up, Qt::Key_Return}});
        EXPECT_EQ(clicks, 0) << "a held key's unmarked repeats clicked";
        QTest::qWait(200);
        sequence.Send(target, {{Down, Qt::Key_Return}, {Up, Qt::Key_Return}});
        EXPECT_EQ(clicks, 1) << "a new press after the key was up";
    }
}

// Holds every key press and release the display sends, as Qt's accessibility bridge does until
// the screen reader has answered, and passes copies to the same windows once let go. Shortcuts
// act at once, as under the bridge.
class HeldKeys final : public QObject {
  public:
    HeldKeys() { QCoreApplication::instance()->installEventFilter(this); }

    void LetGo() {
        for (auto& [target, key] : held_) {
            if (target != nullptr) {
                QCoreApplication::postEvent(target, key.release());
            }
        }
        held_.clear();
        QCoreApplication::processEvents();
    }

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!event->spontaneous() ||
            (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) {
            return false;
        }
        const auto* key = static_cast<const QKeyEvent*>(event);
        held_.emplace_back(target, std::make_unique<QKeyEvent>(key->type(), key->key(),
                                                               key->modifiers(), key->text()));
        return true;
    }

  private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> held_;
};

// Alt+F with the Alt held back until after the File menu opened: that Alt leaves the menu open;
// an Alt pressed while it is open still closes it, as everywhere in Qt.
TEST(HeldAlt, OnlyAnAltPressedWhileTheMenuIsOpenClosesIt) {
    struct Row {
        const char* name;
        bool altWhileOpen;
        bool open;
    };
    const Row rows[] = {
        {"the chord's own Alt, passed on after the menu opened", false, true},
        {"an Alt pressed while the menu is open", true, false},
    };
    KeepMenusThroughHeldAlt(*qApp);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        auto* bar = new QMenuBar(&window);
        QMenu* file = bar->addMenu(QStringLiteral("&File"));
        file->addAction(QStringLiteral("&Deal"));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        HeldKeys bridge;
        QTest::keyPress(window.windowHandle(), Qt::Key_Alt);
        QTest::keyPress(window.windowHandle(), Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == file; }));
        if (row.altWhileOpen) {
            QTest::keyRelease(file->windowHandle(), Qt::Key_F, Qt::AltModifier);
            QTest::keyRelease(file->windowHandle(), Qt::Key_Alt);
            QTest::keyPress(file->windowHandle(), Qt::Key_Alt);
        }
        bridge.LetGo();
        EXPECT_EQ(file->isVisible(), row.open);
        file->close();
    }
}

}  // namespace
}  // namespace tollvane
