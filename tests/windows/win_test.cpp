#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "support/window_fitting.h"
#include "tests/windows/window_testing.h"

namespace tollvane {
namespace {

struct CloseCase {
    const char* name;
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
                  closedByAction = !window->isVisible();
              });
    EXPECT_TRUE(closedByAction);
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
                                    QTest::keyRelease(w->focusWidget(), Qt::Key_Return);
                                }},
                      CloseCase{"Space",
                                [](QWidget* w, QPushButton*) {
                                    QTest::keyClick(w->focusWidget(), Qt::Key_Space);
                                }},
                      CloseCase{"TitleBarClose", [](QWidget* w, QPushButton*) { w->close(); }}),
    [](const auto& row) { return std::string(row.param.name); });

using WinWindow = WindowFixture;

// The Enter that played the winning card, held down, repeats into the window: only a new press
// closes it. Under load a repeat is not always marked as one.
TEST_F(WinWindow, AHeldKeyDoesNotCloseIt) {
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "repeats marked" : "repeats unmarked");
        bool openAfterRepeats = false;
        WithModal([this] { ShowWinWindow(services); },
                  [&](QWidget* window) {
                      const auto send = [&](QEvent::Type type, Qt::Key key, bool repeat) {
                          QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
                          QApplication::sendEvent(window->focusWidget(), &event);
                      };
                      for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
                          for (int i = 0; i < 3; ++i) {
                              send(QEvent::KeyRelease, key, marked);
                              send(QEvent::KeyPress, key, marked);
                          }
                          send(QEvent::KeyRelease, key, false);
                          // At once, sooner than a player could: still the held key.
                          send(QEvent::KeyPress, key, false);
                          send(QEvent::KeyRelease, key, false);
                      }
                      QCoreApplication::processEvents();
                      openAfterRepeats = window->isVisible();
                      QTest::qWait(200);
                      QTest::keyClick(window->focusWidget(), Qt::Key_Return);
                      EXPECT_FALSE(window->isVisible()) << "a new press after the key was up";
                  });
        EXPECT_TRUE(openAfterRepeats) << "a repeat, or a press right after a release, closed it";
    }
}

TEST_F(WinWindow, PlaysTheApplauseEvenWhenNeverActivated) {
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
        window->findChild<QPushButton*>(QStringLiteral("btn_OK"))->click();
    };
    WithModal([this] { ShowWinWindow(services); }, closeWithOk);
    WithModal([this] { ShowWinWindow(services); }, closeWithOk);
    EXPECT_EQ(sounds.size(), 2u);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_NE(w->objectName(), QStringLiteral("frm_win")) << "a closed win window survived";
    }
}

}  // namespace
}  // namespace tollvane
