#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <string>

class QWidget;

namespace tollvane {

struct Module1;

// Each opens its window afresh, modally (no owner), and returns once it has been closed.
void ShowWinWindow();
void ShowHelpWindow(const Module1& vars);  // first view from vars.HelpTopic
void ShowExampleWindow();

// The maker's web site, opened from the help window's link.
inline const QUrl kMakerSite{QStringLiteral("https://quillmark.example/")};

// How the help window's link opens a web address; true when it was handed to a browser.
using UrlOpener = std::function<bool(const QUrl&)>;
void SetUrlOpener(UrlOpener opener);  // empty restores the desktop's own opener

// How these windows play a sound file, given its full path; for tests.
using SoundFilePlayer = std::function<void(const std::string&)>;
void SetSoundFilePlayer(SoundFilePlayer player);  // empty restores PlaySoundFile

// Loads the board hidden and returns it; the splash shows it when the arrow is clicked.
using BoardLoader = std::function<QWidget*()>;

// Creates the splash and runs its load step: either refuses on large fonts (message box,
// then returns false: the program ends) or loads the board through `loadBoard`, shows the
// splash and returns true.
bool StartWithSplash(const BoardLoader& loadBoard);

}  // namespace tollvane
