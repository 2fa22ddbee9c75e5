/*
 * Tests the window fitting helpers at three levels. FittedClientSize is checked as plain
 * arithmetic over a table of the game's windows. FitWindow is checked on real shown windows, which
 * must end up with the same client area and a fixed size. CentredPosition is checked as
 * arithmetic, and CentreWindow by where the frame of a hidden fitted window lands before and after
 * it is shown.
 */
#include "support/window_fitting.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>

namespace tollvane {
namespace {

// The request and menu flag as the game asks for them, the frame kind and menu bar the window
// really has, and the client size expected from them.
struct FitCase {
    const char* window;
    QSize request;
    bool menuFlag;
    FrameKind realFrame;
    bool hasMenuBar;
    QSize client;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.window;
}

class Fitting : public testing::TestWithParam<FitCase> {};

TEST_P(Fitting, GivesTheClientAreaOfTheRealFrame) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FittedClientSize(c.request, c.menuFlag, c.realFrame, c.hasMenuBar), c.client);
}

// The rows give: a captioned window with a menu bar gains one pixel each way (604x404 to 605x405);
// a tool window gains 1 and 5 (409x306 to 410x311); a tool window with the menu flag but no bar
// gains 1 and 25 (440x280 to 441x305).
INSTANTIATE_TEST_SUITE_P(
    Windows, Fitting,
    testing::Values(
        FitCase{"frm_board", {604, 404}, true, FrameKind::Caption, true, {605, 405}},
        FitCase{"frm_splash", {409, 306}, false, FrameKind::ToolWindow, false, {410, 311}},
        FitCase{"frm_win", {308, 126}, false, FrameKind::ToolWindow, false, {309, 131}},
        FitCase{"frm_help", {440, 280}, true, FrameKind::ToolWindow, false, {441, 305}},
        FitCase{"caption window", {100, 50}, false, FrameKind::Caption, false, {101, 51}}),
    [](const auto& row) {
        // Test names take no spaces, so "caption window" becomes caption_window.
        std::string name = row.param.window;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The client area a shown window really gets: below the menu bar of a main window.
QSize ClientArea(QWidget* window) {
    // A main window's central widget excludes the menu bar, so its size is the client area the
    // fitting rule aims at.
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        return main->centralWidget()->size();
    }
    return window->size();
}

// Two menus give the menu bar real content, so it takes its full height above the central widget.
std::unique_ptr<QWidget> Board() {
    auto board = std::make_unique<QMainWindow>();
    board->menuBar()->addMenu("&File")->addAction("&Deal");
    board->menuBar()->addMenu("&Help")->addAction("&Rules");
    board->setCentralWidget(new QWidget);
    return board;
}

std::unique_ptr<QWidget> ToolWindow() {
    return std::make_unique<QWidget>(nullptr, Qt::Tool);
}

TEST(FitWindow, FixesTheClientAreaOfRealWindows) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        QSize request;
        bool menuFlag;
        QSize client;
    } cases[] = {
        {"frm_board", Board, {604, 404}, true, {605, 405}},
        {"frm_splash", ToolWindow, {409, 306}, false, {410, 311}},
        {"frm_help", ToolWindow, {440, 280}, true, {441, 305}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = c.make();
        FitWindow(window.get(), c.request.width(), c.request.height(), c.menuFlag);
        window->show();
        // Sizes are compared only after the window system has exposed the window, since the menu
        // bar and frame settle only then.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_EQ(ClientArea(window.get()), c.client);
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    }
}

TEST(FitWindow, TheMainWindowCanBeMinimisedButNotMaximised) {
    const auto board = Board();
    FitWindow(board.get(), 604, 404, true);
    EXPECT_TRUE(board->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(board->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(board->windowType(), Qt::Window);
}

// Each axis gets half the room left over, rounded down: (1024-607)/2 = 208, and for a frame larger
// than the screen (640-1001)/2 = -180.5 becomes -181, not -180.
TEST(CentredPosition, HalvesWhatIsLeftOfTheScreen) {
    const struct {
        QSize screen;
        QSize frame;
        QPoint position;
    } cases[] = {
        {{1024, 768}, {607, 446}, {208, 161}}, {{800, 600}, {400, 300}, {200, 150}},
        {{800, 600}, {800, 600}, {0, 0}},      {{800, 600}, {1000, 700}, {-100, -50}},
        {{640, 480}, {1001, 481}, {-181, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width() << "x" << c.frame.height());
        EXPECT_EQ(CentredPosition(c.screen, c.frame), c.position);
    }
}

TEST(CentreWindow, CentresTheFrameOfAHiddenFittedWindow) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        QSize request;
        bool menuFlag;
        QSize frame;  // border and caption round the window, as the fitting rule counts them
    } cases[] = {
        {"frm_splash", ToolWindow, {409, 306}, false, {2, 17}},
        {"frm_board", Board, {604, 404}, true, {2, 21}},
        {"larger than the screen", ToolWindow, {1200, 1000}, false, {2, 17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = c.make();
        FitWindow(window.get(), c.request.width(), c.request.height(), c.menuFlag);
        CentreWindow(window.get());
        // The offsets in frame are added to the window's size before centring, so the position
        // centres the whole frame, not only the client area.
        const QPoint centred =
            screen.topLeft() + CentredPosition(screen.size(), window->size() + c.frame);
        EXPECT_EQ(window->pos(), centred);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Showing must not move the frame: its corner stays where CentreWindow placed the hidden
        // window.
        EXPECT_EQ(window->frameGeometry().topLeft(), centred) << "the frame's corner stays put";
    }
}

}  // namespace
}  // namespace tollvane
