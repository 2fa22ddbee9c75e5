/*
 * Checks startup at the font DPI that CTest sets, against the outcome it names. On refusal the
 * test expects one plain OK message box with the shown wording, no sound, no board and no visible
 * top-level window. Otherwise it expects a visible frm_splash over a hidden board. The board
 * factory notes whether any top-level window was already visible when it ran, which checks that
 * the board is made before anything is shown. MessageAnswerer presses OK on the first message box
 * that appears.
 */
#include <cstdlib>
#include <memory>

#include "tests/windows/window_testing.h"

namespace tollvane {
namespace {

// The DPI comes from QT_FONT_DPI and the expected outcome from TOLLVANE_EXPECT ("opens" or
// "refuses"), one CTest entry per row.
using LargeFonts = WindowFixture;

TEST_F(LargeFonts, RefuseOnlyAtTheLargeFontSetting) {
    const char* expect = std::getenv("TOLLVANE_EXPECT");
    if (expect == nullptr) {
        GTEST_SKIP() << "run through CTest, which sets QT_FONT_DPI and TOLLVANE_EXPECT";
    }
    // Any value other than "refuses" means the splash is expected to open.
    const bool refuses = std::string(expect) == "refuses";

    std::unique_ptr<QWidget> board;
    bool splashShownAtLoad = false;
    MessageAnswerer message;
    const bool started = StartWithSplash(services, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Uses || so that one visible window keeps the flag set for the rest of the scan.
            splashShownAtLoad = splashShownAtLoad || w->isVisible();
        }
        board = std::make_unique<QWidget>();
        return board.get();
    });
    // Runs pending events and then deferred deletions, so windows that were closed during startup
    // are gone before the top-level scans below.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(started, !refuses);
    EXPECT_EQ(board != nullptr, !refuses) << "the board is loaded only when the splash opens";
    EXPECT_FALSE(splashShownAtLoad) << "the board loads before the splash is shown";
    EXPECT_EQ(message.shown, refuses);
    if (refuses) {
        EXPECT_EQ(message.title, QStringLiteral("Tollvane"));
        EXPECT_EQ(message.text,
                  QStringLiteral("Your video display is set to LARGE FONTS. This application "
                                 "requires a setting of Small Fonts. Right click on your desktop, "
                                 "select PROPERTIES,then SETTINGS. Change Fonts from Large to "
                                 "Small, then click on the APPLY button."));
        EXPECT_EQ(message.buttons, QMessageBox::Ok);
        EXPECT_EQ(message.icon, QMessageBox::NoIcon);
        EXPECT_TRUE(sounds.empty());
        for (QWidget* w : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
            EXPECT_NE(w->objectName(), QStringLiteral("frm_splash"));
        }
    } else {
        QWidget* splash = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("frm_splash")) {
                splash = w;
            }
        }
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->isVisible());
        EXPECT_FALSE(board->isVisible());
        // Deletes the splash so it does not stay among the top-level widgets that later tests
        // scan.
        delete splash;
    }
}

}  // namespace
}  // namespace tollvane
