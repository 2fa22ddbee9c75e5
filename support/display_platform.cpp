/*
 * Reads the display variables from the environment and decides from them whether to ask Qt for X11
 * before Wayland. PreferredPlatform gives "xcb;wayland" only when QT_QPA_PLATFORM is empty, the
 * session type is "wayland" in any letter case, GNOME or KDE is named in either desktop variable,
 * and DISPLAY is set. In every other case it gives empty text.
 */
#include "support/display_platform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace tollvane {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one read the same, so each test below treats them alike.
    return value != nullptr ? value : "";
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// True when one of the ':'-separated names is NAME or starts with NAME followed by '-':
// "ubuntu:GNOME", "GNOME-Classic:GNOME" and "gnome-xorg" all name GNOME.
bool Names(std::string_view desktops, std::string_view name) {
    const std::string lower = Lower(desktops);
    std::string_view rest = lower;
    while (!rest.empty()) {
        // With no ':' left, find gives npos; the min makes the last name run to the end.
        const std::size_t end = std::min(rest.find(':'), rest.size());
        const std::string_view one = rest.substr(0, end);
        if (one == name ||
            (one.starts_with(name) && one.size() > name.size() && one[name.size()] == '-')) {
            return true;
        }
        // For "ubuntu:gnome", end is 6 and "ubuntu:" goes, leaving "gnome"; on the last name end
        // equals the size, so rest empties and the loop stops.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return false;
}

bool XWaylandFirst(const DisplayEnvironment& env) {
    for (const std::string_view desktop : {"gnome", "kde"}) {
        if (Names(env.currentDesktop, desktop) || Names(env.sessionDesktop, desktop)) {
            return true;
        }
    }
    return false;
}

}  // namespace

DisplayEnvironment CurrentDisplayEnvironment() {
    return {Variable("QT_QPA_PLATFORM"), Variable("XDG_SESSION_TYPE"),
            Variable("XDG_CURRENT_DESKTOP"), Variable("XDG_SESSION_DESKTOP"), Variable("DISPLAY")};
}

std::string PreferredPlatform(const DisplayEnvironment& env) {
    if (env.qtPlatform.empty() && Lower(env.sessionType) == "wayland" && XWaylandFirst(env) &&
        !env.x11Display.empty()) {
        return "xcb;wayland";
    }
    return "";
}

}  // namespace tollvane
