#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/frm_board.h"
#include "engine/shuffle.h"
#include "support/display_platform.h"
#include "support/program_folder.h"
#include "support/sound.h"
#include "windows/windows.h"

namespace {

// Without this check Qt aborts with several lines and a core dump when there is no display.
bool DisplayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0') {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// While the platform starts, Qt's complaints about a missing display become one line and a
// plain failure exit instead of several lines and an abort.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "tollvane: cannot open the display: %s\n",
                     qPrintable(message.section(QLatin1Char('\n'), 0, 0)));
        std::_Exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!DisplayAvailable()) {
        std::fputs("tollvane: no display to open (DISPLAY is not set)\n", stderr);
        return 1;
    }
    // The preferred platform goes first on the command line, so that a -platform of the
    // player's own, which comes later, still wins; the environment is left as it was for the
    // programs the game starts (the browser).
    std::string platform = tollvane::PreferredPlatform(tollvane::CurrentDisplayEnvironment());
    std::string platformOption = "-platform";
    std::vector<char*> arguments(argv, argv + argc);
    if (!platform.empty() && argc > 0) {
        arguments.insert(arguments.begin() + 1, {platformOption.data(), platform.data()});
    }
    arguments.push_back(nullptr);
    int argumentCount = static_cast<int>(arguments.size()) - 1;
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
    QApplication app(argumentCount, arguments.data());
    qInstallMessageHandler(previous);
    QApplication::setApplicationName(QStringLiteral("Tollvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillmark.Tollvane"));

    tollvane::ServerSoundPlayer player;
    const tollvane::WindowServices services{player, tollvane::ProgramFolder()};
    tollvane::ClockRandom random;
    return tollvane::PlayFromSplash(services, random);
}
