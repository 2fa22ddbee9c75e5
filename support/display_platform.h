#pragma once

#include <string>

namespace tollvane {

// What the choice of display platform reads from the environment; unset reads as empty.
struct DisplayEnvironment {
    std::string qtPlatform{};      // QT_QPA_PLATFORM: the user's own choice
    std::string sessionType{};     // XDG_SESSION_TYPE
    std::string currentDesktop{};  // XDG_CURRENT_DESKTOP, names separated by ':'
    std::string sessionDesktop{};  // XDG_SESSION_DESKTOP
    std::string x11Display{};      // DISPLAY: XWayland's, in a Wayland session
};

DisplayEnvironment CurrentDisplayEnvironment();

// The Qt platform list to ask for, or empty to leave Qt its own choice. In a GNOME Wayland
// session this is XWayland first: there GNOME draws the title bars and honours the centring,
// neither of which it does for Qt's Wayland windows. Qt moves on to Wayland when XWayland does
// not answer. Elsewhere the compositor draws the title bars itself and Wayland stays.
std::string PreferredPlatform(const DisplayEnvironment& env);

}  // namespace tollvane
