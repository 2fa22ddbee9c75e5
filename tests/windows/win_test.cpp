/*
 * Tests the win window that ShowWinWindow runs modally, each time through WithModal: each way of
 * closing it plays one applause. An Enter or Space still held from the winning move must not close
 * it, while a fresh press does. Applause plays without activation. Size, OK-button geometry and
 * screen centring are checked, and every showing is a new window that is destroyed after it
 * closes.
 */
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>

#include "support/window_fitting.h"
#include "tests/windows/window_testing.h"

namespace tollvane {
namespace {

struct CloseCase {
    const char* name;
    // Receives the window and its OK button, and must leave the window hidden.
    std::function<void(QWidget* window, QPushButton* ok)> close;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class WinWindowCloses : public WindowFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(WinWindowCloses, WithOneAction) {
    bool closedByAction = false;
    WithModal([this] { ShowWinWindow(services); },
              [&](QWidget* window) {
                  EXPECT_EQ(window->windowTitle(), QStringLiteral("Tollvane"));
                  EXPECT_EQ(window->windowType(), Qt::Tool);
                  auto* ok = window->findChild<QPushButton*>(QStringLiteral("btn_OK"));
                  ASSERT_NE(ok, nullptr);
                  EXPECT_EQ(ok->text(), QStringLiteral("OK"));
                  EXPECT_TRUE(ok->hasFocus());
                  GetParam().close(window, ok);
                  // Read inside act, before show has returned.
                  closedByAction = !window->isVisible();
              });
    EXPECT_TRUE(closedByAction);
    // Exactly one applause, whichever way the window was closed, including the title bar.
    EXPECT_EQ(sounds, std::vector<std::string>{services.ProgramFile("SOUND/APPLAUS.WAV")});
}

INSTANTIATE_TEST_SUITE_P(
    Actions, WinWindowCloses,
    ::testing::Values(CloseCase{"ClickOk",
                                [](QWidget*, QPushButton* ok) {
                                    QTest::mouseClick(ok, Qt::LeftButton, {}, CentreOf(ok));
                                }},
                      CloseCase{"Enter",
                                [](QWidget* w, QPushButton*) {
                                    QTest::keyPress(w->focusWidget(), Qt::Key_Return);
                                    EXPECT_TRUE(w->isVisible())
                                        << "closed on the press, not the release";
                                    // The press alone must already close it; the release only
                                    // completes the stroke.
                                    QTest::keyRelease(w->focusWidget(), Qt::Key_Return);
                                }},
                      CloseCase{"Space",
                                [](QWidget* w, QPushButton*) {
                                    QTest::keyClick(w->focusWidget(), Qt::Key_Space);
                                }},
                      CloseCase{"TitleBarClose", [](QWidget* w, QPushButton*) { w->close(); }}),
    [](const auto& row) { return std::string(row.param.name); });

using WinWindow = WindowFixture;

// The Enter that played the winning card may still be down as the window opens: its repeats
// (marked or not) and its release do not close it, even when the release that played the card
// went to the board and its repeat's press came here; a new press does.
TEST_F(WinWindow, AHeldKeyDoesNotCloseIt) {
    struct Row {
        const char* name;
        std::vector<KeyStroke> keys;  // of each click key in turn
        bool closes;
    };
    // A release (sent to the board when releasedOnBoard is set) and a press at 100, then a release
    // and a press at 140, which are the repeats, marked or not. The final real release comes at
    // 300.
    const auto held = [](Qt::Key key, bool marked, bool releasedOnBoard) {
        return std::vector<KeyStroke>{
            {QEvent::KeyRelease, key, 100, marked, Qt::NoModifier, releasedOnBoard},
            {QEvent::KeyPress, key, 100, marked},
            {QEvent::KeyRelease, key, 140, marked},
            {QEvent::KeyPress, key, 140, marked},
            {QEvent::KeyRelease, key, 300},
        };
    };
    // Appends more to a copy of keys.
    const auto then = [](std::vector<KeyStroke> keys, std::vector<KeyStroke> more) {
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        const Row rows[] = {
            {"marked repeats", held(key, true, false), false},
            {"unmarked repeats", held(key, false, false), false},
            {"the release on the board, unmarked repeats", held(key, false, true), false},
            {"a new press after the release",
             then(held(key, false, true),
                  {{QEvent::KeyPress, key, 420}, {QEvent::KeyRelease, key, 500}}),
             true},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(::testing::Message()
                         << QKeySequence(key).toString().toStdString() << ": " << row.name);
            // Receives the strokes marked elsewhere. A new one is made for each row.
            QWidget board;
            bool closed = false;
            WithModal([this] { ShowWinWindow(services); },
                      [&](QWidget* window) {
                          KeySequence sequence;
                          sequence.Send(window->focusWidget(), row.keys, &board);
                          // Lets a close caused by the keys take effect before visibility is read.
                          QCoreApplication::processEvents();
                          closed = !window->isVisible();
                          if (!closed) {
                              // Closes a window the keys left open, so that WithModal's watchdog
                              // does not fail the test.
                              window->close();
                          }
                      });
            EXPECT_EQ(closed, row.closes);
        }
    }
}

TEST_F(WinWindow, PlaysTheApplauseEvenWhenNeverActivated) {
    // The applause must not depend on the window ever receiving an activation event.
    NoWindowActivation neverActive;
    WithModal([this] { ShowWinWindow(services); }, [](QWidget* window) { window->close(); });
    EXPECT_EQ(sounds, std::vector<std::string>{services.ProgramFile("SOUND/APPLAUS.WAV")});
}

TEST_F(WinWindow, FittedWithItsButtonPlacedAndCentred) {
    WithModal([this] { ShowWinWindow(services); },
              [](QWidget* window) {
                  // 308 x 126 asked for, one pixel more each way, and the tool window's caption is
                  // 4 pixels shorter than the caption the fitting reckons with.
                  EXPECT_EQ(window->size(), QSize(309, 131));
                  auto* ok = window->findChild<QPushButton*>(QStringLiteral("btn_OK"));
                  ASSERT_NE(ok, nullptr);
                  // Checks the OK button's exact geometry inside the fitted window.
                  EXPECT_EQ(ok->geometry(), QRect(152, 87, 102, 22));
                  const QRect screen = window->screen()->geometry();
                  const QSize frame =
                      window->size() + QSize(2, 17);  // border and caption, as fitting counts
                  EXPECT_EQ(window->frameGeometry().topLeft(),
                            screen.topLeft() + CentredPosition(screen.size(), frame));
                  window->close();
              });
}

TEST_F(WinWindow, IsNewEachTimeWithItsApplause) {
    const auto closeWithOk = [](QWidget* window) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Escape);  // no cancel button: stays open
        EXPECT_TRUE(window->isVisible());
        // Closes it through the button rather than by key.
        window->findChild<QPushButton*>(QStringLiteral("btn_OK"))->click();
    };
    WithModal([this] { ShowWinWindow(services); }, closeWithOk);
    WithModal([this] { ShowWinWindow(services); }, closeWithOk);
    // One applause for each showing, so each showing is a separate window.
    EXPECT_EQ(sounds.size(), 2u);
    // No frm_win may survive among the top-level widgets, so each closed window was destroyed.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_NE(w->objectName(), QStringLiteral("frm_win")) << "a closed win window survived";
    }
}

}  // namespace
}  // namespace tollvane
