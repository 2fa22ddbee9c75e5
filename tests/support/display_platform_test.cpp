/*
 * Checks PreferredPlatform against a table of display environments. It should give "xcb;wayland",
 * a Qt platform list that tries X11 through XWayland before Wayland, only for a Wayland session on
 * GNOME or Plasma that has an X11 display and no platform the user chose; every other case gives
 * an empty string, meaning no preference.
 */
#include "support/display_platform.h"

#include <gtest/gtest.h>

namespace tollvane {
namespace {

// "ubuntu:GNOME" gives the list while "notgnome" and "kdefork" do not, so the desktop must match a
// whole colon-separated entry. The lowercase "gnome" in sessionDesktop matches as well.
TEST(DisplayPlatform, XWaylandFirstOnlyInAGnomeOrPlasmaWaylandSessionTheUserLeftToUs) {
    // Fields a case leaves out keep their defaults, so dropping x11Display or sessionType alone
    // shows that each one is needed.
    const struct {
        const char* name;
        DisplayEnvironment env;
        const char* platform;
    } cases[] = {
        {"GNOME on Wayland",
         {.sessionType = "wayland", .currentDesktop = "GNOME", .x11Display = ":0"},
         "xcb;wayland"},
        {"Ubuntu's GNOME",
         {.sessionType = "wayland", .currentDesktop = "ubuntu:GNOME", .x11Display = ":0"},
         "xcb;wayland"},
        {"GNOME Classic",
         {.sessionType = "wayland", .currentDesktop = "GNOME-Classic:GNOME", .x11Display = ":1"},
         "xcb;wayland"},
        {"only the session desktop says GNOME",
         {.sessionType = "wayland", .sessionDesktop = "gnome", .x11Display = ":0"},
         "xcb;wayland"},
        {"the user chose Wayland",
         {.qtPlatform = "wayland",
          .sessionType = "wayland",
          .currentDesktop = "GNOME",
          .x11Display = ":0"},
         ""},
        {"the user chose X11",
         {.qtPlatform = "xcb",
          .sessionType = "wayland",
          .currentDesktop = "GNOME",
          .x11Display = ":0"},
         ""},
        {"GNOME without XWayland", {.sessionType = "wayland", .currentDesktop = "GNOME"}, ""},
        {"GNOME on X11", {.sessionType = "x11", .currentDesktop = "GNOME", .x11Display = ":0"}, ""},
        {"Plasma on Wayland",
         {.sessionType = "wayland", .currentDesktop = "KDE", .x11Display = ":1"},
         "xcb;wayland"},
        {"only the session desktop says KDE",
         {.sessionType = "wayland", .sessionDesktop = "KDE", .x11Display = ":1"},
         "xcb;wayland"},
        {"Plasma without XWayland", {.sessionType = "wayland", .currentDesktop = "KDE"}, ""},
        {"sway", {.sessionType = "wayland", .currentDesktop = "sway", .x11Display = ":0"}, ""},
        {"a desktop whose name only contains gnome",
         {.sessionType = "wayland", .currentDesktop = "notgnome", .x11Display = ":0"},
         ""},
        {"a desktop whose name only starts with kde",
         {.sessionType = "wayland", .currentDesktop = "kdefork", .x11Display = ":0"},
         ""},
        {"no session type", {.currentDesktop = "GNOME", .x11Display = ":0"}, ""},
    };
    for (const auto& c : cases) {
        // All cases share one EXPECT_EQ, so the trace names the case that failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PreferredPlatform(c.env), c.platform);
    }
}

}  // namespace
}  // namespace tollvane
