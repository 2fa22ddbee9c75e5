#include "support/display_platform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace tollvane {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// "GNOME", "ubuntu:GNOME", "GNOME-Classic:GNOME", "gnome-xorg": one of the names is GNOME's.
bool NamesGnome(std::string_view desktops) {
    const std::string lower = Lower(desktops);
    std::string_view rest = lower;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(':'), rest.size());
        const std::string_view name = rest.substr(0, end);
        if (name == "gnome" || name.starts_with("gnome-")) {
            return true;
        }
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return false;
}

}  // namespace

DisplayEnvironment CurrentDisplayEnvironment() {
    return {Variable("QT_QPA_PLATFORM"), Variable("XDG_SESSION_TYPE"),
            Variable("XDG_CURRENT_DESKTOP"), Variable("XDG_SESSION_DESKTOP"), Variable("DISPLAY")};
}

std::string PreferredPlatform(const DisplayEnvironment& env) {
    const bool gnome = NamesGnome(env.currentDesktop) || NamesGnome(env.sessionDesktop);
    if (env.qtPlatform.empty() && Lower(env.sessionType) == "wayland" && gnome &&
        !env.x11Display.empty()) {
        return "xcb;wayland";
    }
    return "";
}

}  // namespace tollvane
