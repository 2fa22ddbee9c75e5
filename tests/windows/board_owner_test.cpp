#include <QIcon>
#include <QImage>
#include <QWindow>

#include "tests/windows/window_testing.h"

namespace tollvane {
namespace {

struct OwnedWindow {
    const char* name;
    std::function<void(const WindowServices&, QWidget* board)> show;
};

void PrintTo(const OwnedWindow& c, std::ostream* os) {
    *os << c.name;
}

class OwnedByTheBoard : public WindowFixture, public ::testing::WithParamInterface<OwnedWindow> {};

// Transient for the board, so that a click on the blocked board cannot bury it; still a modal
// tool window, placed where it is without a board (centred on the screen, not over the board).
TEST_P(OwnedByTheBoard, TransientForTheBoardAndPlacedAsWithout) {
    QPoint alone;
    WithModal([&] { GetParam().show(services, nullptr); },
              [&](QWidget* window) {
                  alone = window->pos();
                  EXPECT_EQ(window->windowHandle()->transientParent(), nullptr);
                  window->close();
              });
    QWidget board;
    board.setWindowTitle(QStringLiteral("board"));
    board.setGeometry(20, 30, 200, 100);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    WithModal([&] { GetParam().show(services, &board); },
              [&](QWidget* window) {
                  ASSERT_NE(window->windowHandle(), nullptr);
                  EXPECT_EQ(window->windowHandle()->transientParent(), board.windowHandle());
                  EXPECT_EQ(window->windowType(), Qt::Tool);
                  EXPECT_TRUE(window->isModal());
                  EXPECT_EQ(window->pos(), alone);
                  window->close();
              });
}

// A desktop that makes the blocked board the active window (GNOME, now and then, after a click
// on the board): the activation goes on to the window in front, where the keys work.
TEST_P(OwnedByTheBoard, TakesTheActivationOnFromTheBoard) {
    QWidget board;
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&board));
    WithModal([&] { GetParam().show(services, &board); },
              [&](QWidget* window) {
                  bool boardActivated = false;
                  board.windowHandle()->requestActivate();
                  EXPECT_TRUE(QTest::qWaitFor([&] {
                      boardActivated = boardActivated || QApplication::activeWindow() == &board;
                      return boardActivated && QApplication::activeWindow() == window;
                  }));
                  EXPECT_TRUE(boardActivated) << "the board never became active: nothing tried";
                  window->close();
              });
}

// A desktop that still lets the window be minimised (KWin on Wayland): the board, activated
// from the task bar, brings it back instead of staying blocked with nothing in front.
TEST_P(OwnedByTheBoard, ComesBackMinimisedWhenTheBoardIsActivated) {
    QWidget board;
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&board));
    WithModal([&] { GetParam().show(services, &board); },
              [&](QWidget* window) {
                  window->setWindowState(window->windowState() | Qt::WindowMinimized);
                  ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }));
                  board.windowHandle()->requestActivate();
                  EXPECT_TRUE(QTest::qWaitFor([&] {
                      return !window->isMinimized() && QApplication::activeWindow() == window;
                  }));
                  window->close();
              });
}

// No icon shows, and yet the window names one: for a window that names none, some desktops
// draw a stand-in of their own.
TEST_P(OwnedByTheBoard, ShowsAnIconThatIsFullyTransparent) {
    WithModal([&] { GetParam().show(services, nullptr); },
              [&](QWidget* window) {
                  const QIcon icon = window->windowIcon();
                  ASSERT_FALSE(icon.isNull());
                  ASSERT_FALSE(icon.availableSizes().isEmpty());
                  for (const QSize& size : icon.availableSizes()) {
                      const QImage image = icon.pixmap(size).toImage();
                      bool clear = true;
                      for (int y = 0; y < image.height(); ++y) {
                          for (int x = 0; x < image.width(); ++x) {
                              clear = clear && qAlpha(image.pixel(x, y)) == 0;
                          }
                      }
                      EXPECT_TRUE(clear) << size.width() << " pixels";
                  }
                  window->close();
              });
}

INSTANTIATE_TEST_SUITE_P(
    Windows, OwnedByTheBoard,
    ::testing::Values(OwnedWindow{"Help", [](const WindowServices& s,
                                             QWidget* board) { ShowHelpWindow(s, 0, board); }},
                      OwnedWindow{"Example", [](const WindowServices&,
                                                QWidget* board) { ShowExampleWindow(board); }},
                      OwnedWindow{"Win", [](const WindowServices& s,
                                            QWidget* board) { ShowWinWindow(s, board); }}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tollvane
