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

// The Qt platform list to ask for, or empty to leave Qt its own choice. In a GNOME or Plasma
// Wayland session this is XWayland first. GNOME draws the title bars and honours the centring
// only for X11 windows; on Wayland no protocol lets a window refuse a minimise, and both
// desktops would let the player minimise the help or win window away from the board it blocks,
// where through XWayland they offer no minimise on it. Qt moves on to Wayland when XWayland does
// not answer. Elsewhere Wayland stays.
std::string PreferredPlatform(const DisplayEnvironment& env);

}  // namespace tollvane
