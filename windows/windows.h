#pragma once

#include <QIcon>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "support/pause.h"
#include "support/sound_player.h"

class QWidget;

namespace tollvane {

// How the help window's link opens a web address; true when it was handed to a browser.
using UrlOpener = std::function<bool(const QUrl&)>;

// The desktop's own opener.
bool OpenInBrowser(const QUrl& url);

// What the windows take from outside. The board keeps a reference, the help and win windows a
// copy; the sound player they name must outlive them all.
struct WindowServices {
    SoundPlayer& sound;
    std::string programFolder;  // holds the texts and the SOUND folder
    UrlOpener openUrl = OpenInBrowser;
    // Waits while window events go on; a long test run lets the events through without waiting.
    std::function<void(float seconds)> pause = Pause;

    // A file beside the program, such as "SOUND/26.WAV".
    std::string ProgramFile(std::string_view relative) const;
};

// Each opens its window afresh, modally, and returns once it has been closed. The window is
// transient for `board` when given, so that no desktop can bury it under the board it blocks.
void ShowWinWindow(const WindowServices& services, QWidget* board = nullptr);
void ShowHelpWindow(const WindowServices& services, std::int16_t HelpTopic,  // 0 rules, 1 about
                    QWidget* board = nullptr);
void ShowExampleWindow(QWidget* board = nullptr);

// What a window without an icon shows: a fully transparent one. A window that names no icon at
// all gets a stand-in from some desktops instead (xfwm4 draws an oversized generic window).
QIcon NoIcon();

// The maker's web site, opened from the help window's link.
inline const QUrl kMakerSite{QStringLiteral("https://quillmark.example/")};

// Loads the board hidden and returns it; the splash shows it when the arrow is clicked.
using BoardLoader = std::function<QWidget*()>;

// Creates the splash and runs its load step: either refuses on large fonts (message box,
// then returns false: the program ends) or loads the board through `loadBoard`, shows the
// splash and returns true.
bool StartWithSplash(const WindowServices& services, const BoardLoader& loadBoard);

}  // namespace tollvane
