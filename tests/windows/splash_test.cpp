/*
 * Tests the splash that is started over a hidden board: the cursor over the arrow area, which
 * clicks and key strokes enter the game, the sound on first activation, the arrow's accessibility,
 * and closing. The Splash fixture starts through StartWithSplash, then finds frm_splash and its
 * Image1 child and waits for the splash to become active. Entering the game is observed in two
 * ways: the QPointer to the splash turns null because the splash was deleted, and the board
 * becomes visible. Settle has to run after each input so that deferred deletions have happened
 * before these checks.
 */
#include <QAccessible>
#include <QKeyEvent>
#include <QPointer>
#include <memory>

#include "tests/windows/window_testing.h"

namespace tollvane {
namespace {

// Returns the first top-level widget with that object name, or null when none matches.
QWidget* FindTopLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name) {
            return w;
        }
    }
    return nullptr;
}

// Starts the program's way: a hidden board, then the splash.
class Splash : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(StartWithSplash(services, [this] {
            board = std::make_unique<QWidget>();
            board->setObjectName(QStringLiteral("frm_board"));
            return board.get();
        }));
        splash = FindTopLevel(QStringLiteral("frm_splash"));
        ASSERT_NE(splash, nullptr);
        // Input is sent only to an active splash. This first activation is also the one whose
        // sound SoundOnceWhenFirstActive counts.
        ASSERT_TRUE(QTest::qWaitForWindowActive(splash));
        image = splash->findChild<QWidget*>(QStringLiteral("Image1"));
        ASSERT_NE(image, nullptr);
    }

    void TearDown() override {
        // If the game was entered, the QPointer is already null and deleting it does nothing.
        delete splash.data();
        WindowFixture::TearDown();
    }

    // Deletes what close() left for later.
    static void Settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<QWidget> board;
    QPointer<QWidget> splash;
    // Valid only while the splash lives.
    QWidget* image = nullptr;
};

TEST_F(Splash, HandPointerOnlyOverTheArrowArea) {
    struct Point {
        QPoint at;
        bool hand;
    };
    // The true rows are the corners (344,247) and (402,297) and a point between them. Each false
    // row lies one pixel past one of those edges. The hand area is therefore x 344..402 and y
    // 247..297, both inclusive.
    const Point points[] = {
        {{344, 247}, true},  {{402, 297}, true},  {{372, 270}, true},  {{343, 247}, false},
        {{344, 246}, false}, {{403, 297}, false}, {{402, 298}, false}, {{100, 100}, false},
    };
    // The hand is whatever shape the image carries. The test requires only that it differs from
    // the arrow.
    const Qt::CursorShape hand = image->cursor().shape();
    EXPECT_NE(hand, Qt::ArrowCursor);
    for (const Point& p : points) {
        SCOPED_TRACE(::testing::Message() << p.at.x() << "," << p.at.y());
        QWidget* under = splash->childAt(p.at);
        // Where no child is under the point, the splash's own cursor applies.
        const Qt::CursorShape shape = (under != nullptr ? under : splash.data())->cursor().shape();
        EXPECT_EQ(shape == hand, p.hand);
        EXPECT_EQ(under == image, p.hand);
    }
}

// Press and release are kept apart so that a click counts only when both land on the arrow.
struct ClickCase {
    const char* name;
    QPoint press;
    QPoint release;
    bool entersGame;
};

// Lets gtest name the parameter in failure output.
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class SplashClick : public Splash, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(SplashClick, EntersTheGameOnlyByAClickOnTheArrow) {
    const ClickCase& c = GetParam();
    QTest::mousePress(splash->windowHandle(), Qt::LeftButton, {}, c.press);
    QTest::mouseRelease(splash->windowHandle(), Qt::LeftButton, {}, c.release);
    Settle();
    EXPECT_EQ(splash.isNull(), c.entersGame) << "the splash is unloaded when the game starts";
    EXPECT_EQ(board->isVisible(), c.entersGame);
    if (!c.entersGame) {
        // Dereferenced only in rows where the splash is expected to survive.
        EXPECT_TRUE(splash->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, SplashClick,
    ::testing::Values(ClickCase{"OnArrow", {372, 270}, {372, 270}, true},
                      ClickCase{"AreaCorner", {402, 297}, {402, 297}, true},
                      ClickCase{"OnPicture", {200, 150}, {200, 150}, false},
                      ClickCase{"JustOutsideArea", {343, 270}, {343, 270}, false},
                      ClickCase{"PressOnArrowReleaseOff", {372, 270}, {300, 270}, false},
                      ClickCase{"PressOffReleaseOnArrow", {300, 270}, {372, 270}, false}),
    [](const auto& row) { return std::string(row.param.name); });

// Moves the activation away and back. The list must still hold exactly one 26.WAV entry, as a full
// path under the program folder, which the SetUp activation played. Reactivation must not add
// another.
TEST_F(Splash, SoundOnceWhenFirstActive) {
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    splash->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(splash));
    EXPECT_EQ(sounds, std::vector<std::string>{services.ProgramFile("SOUND/26.WAV")});
}

TEST_F(Splash, AssistiveTechnologySeesTheArrowAsAStartButton) {
    QAccessibleInterface* arrow = QAccessible::queryAccessibleInterface(image);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->role(), QAccessible::Button);
    EXPECT_EQ(arrow->text(QAccessible::Name), QStringLiteral("Start"));
    QAccessibleActionInterface* actions = arrow->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The press may be handled later, so the test polls for the board until qWaitFor gives up.
    EXPECT_TRUE(QTest::qWaitFor([this] { return board->isVisible(); }))
        << "pressing it enters the game as a click does";
    Settle();
    // Either outcome is accepted: the splash is deleted, or it is only hidden.
    EXPECT_TRUE(splash.isNull() || !splash->isVisible());
}

// How a key reaches the splash.
enum class Stroke {
    Click,         // pressed and released
    HeldDown,      // pressed, not yet released
    RepeatThenUp,  // a repeat and the release of a key held down since before the splash
    UpOnly,        // the release of a key pressed before the splash
};

// stroke defaults to Click, so most rows leave it out.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool entersGame;
    Stroke stroke = Stroke::Click;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class SplashKey : public Splash, public ::testing::WithParamInterface<KeyCase> {};

// The arrow holds the focus, so a screen reader names it; Enter or Space alone presses it, on
// the key's release.
TEST_P(SplashKey, EntersTheGameOnlyOnEnterOrSpaceAlone) {
    const KeyCase& c = GetParam();
    EXPECT_TRUE(image->hasFocus());
    // Builds the event by hand so that its autorepeat flag can be set. It goes to whatever holds
    // the focus.
    const auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, c.key, c.modifiers, QString(), repeat);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    switch (c.stroke) {
        case Stroke::Click:
            QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
            break;
        case Stroke::HeldDown:
            // With no release, a press that acts on release must not happen yet.
            QTest::keyPress(QApplication::focusWidget(), c.key, c.modifiers);
            break;
        case Stroke::RepeatThenUp:
            // A repeat without an earlier plain press stands for a key that was already down
            // before the splash; neither it nor its release may enter the game.
            send(QEvent::KeyPress, true);
            send(QEvent::KeyRelease, false);
            break;
        case Stroke::UpOnly:
            send(QEvent::KeyRelease, false);
            break;
    }
    Settle();
    EXPECT_EQ(splash.isNull(), c.entersGame);
    EXPECT_EQ(board->isVisible(), c.entersGame);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SplashKey,
    ::testing::Values(
        KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, true},
        KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, true},
        KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, true},
        KeyCase{"CtrlSpace", Qt::Key_Space, Qt::ControlModifier, false},
        KeyCase{"AltReturn", Qt::Key_Return, Qt::AltModifier, false},
        KeyCase{"ShiftSpace", Qt::Key_Space, Qt::ShiftModifier, false},
        KeyCase{"Tab", Qt::Key_Tab, Qt::NoModifier, false},
        KeyCase{"LetterS", Qt::Key_S, Qt::NoModifier, false},
        KeyCase{"ReturnStillDown", Qt::Key_Return, Qt::NoModifier, false, Stroke::HeldDown},
        KeyCase{"RepeatedReturn", Qt::Key_Return, Qt::NoModifier, false, Stroke::RepeatThenUp},
        KeyCase{"RepeatedSpace", Qt::Key_Space, Qt::NoModifier, false, Stroke::RepeatThenUp},
        KeyCase{"ReturnUpOnly", Qt::Key_Return, Qt::NoModifier, false, Stroke::UpOnly}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Splash, ClosingItOtherwiseEndsTheProgram) {
    // The close is posted so that it runs inside exec below. If closing does not end the loop, the
    // watchdog exits with 1 after 3 seconds, so a result of 0 shows the close itself ended it.
    QTimer::singleShot(0, splash, [this] { splash->close(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(3000);
    EXPECT_EQ(QApplication::exec(), 0) << "the program went on";
    EXPECT_FALSE(board->isVisible());
}

}  // namespace
}  // namespace tollvane
