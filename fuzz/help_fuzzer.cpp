// Arbitrary bytes as rules.txt, shown by the help window as the Rules command opens it.

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_common.h"
#include "tests/common/recording_sound_player.h"
#include "windows/windows.h"

namespace {

tollvane::RecordingSoundPlayer player;

const tollvane::WindowServices& Services() {
    static const tollvane::WindowServices services{player, tollvane::fuzz::WorkFolder()};
    return services;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollvane::fuzz::StartApplication();
    tollvane::fuzz::WriteInput("orvik.txt", nullptr, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tollvane::fuzz::WriteInput("rules.txt", data, size);
    // Closes the window once it is active: by then the text has been read into it.
    QTimer closer;
    int polls = 0;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr || (!window->isActiveWindow() && ++polls < 2000)) {
            return;
        }
        closer.stop();
        // The window never became active, so its text was never read: the run is meaningless.
        if (polls >= 2000 ||
            window->findChild<QPlainTextEdit*>(QStringLiteral("txt_help")) == nullptr) {
            std::abort();
        }
        window->close();
    });
    closer.start(1);
    tollvane::ShowHelpWindow(Services(), 0);
    return 0;
}
