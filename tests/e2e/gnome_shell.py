"""Asks a running GNOME Shell, over its private session bus, what a player would see.

    windows            one line per window the shell tracks: app-id width height client-type
                       focus title (app-id names the desktop entry the shell matched, or
                       "window:N"; client-type 0 is Wayland, 1 is X11; focus 1 for the focused
                       one; GNOME Shell 43 tells no position)
    shot FILE          a screenshot of the whole screen through the shell's own interface
    click X Y          a pointer click at screen position X, Y through the shell's remote desktop
    key CHORD...       chords typed in turn, half a second apart, the same way; a chord is
                       KEYSYM[+KEYSYM...], pressed in turn and released in reverse (Escape is
                       0xff1b; Alt+H is 0xffe9+0x68)

The shell answers the first two only to the names its own tools own, so this client owns them.
Run with Debian's /usr/bin/python3 (python3-gi).
"""

import sys
import time

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(name, path, interface, method, args=None, reply=None):
    return bus.call_sync(name, path, interface, method, args, reply and GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, 20000, None).unpack()


def own(name):
    reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "RequestName", GLib.Variant("(su)", (name, 4)), "(u)")
    if reply[0] != 1:
        sys.exit(f"cannot own {name}")


def windows():
    own("org.freedesktop.impl.portal.desktop.gnome")
    (found,) = call("org.gnome.Shell", "/org/gnome/Shell/Introspect",
                    "org.gnome.Shell.Introspect", "GetWindows", None, "(a{ta{sv}})")
    for props in found.values():
        print(props.get("app-id", "-"), props.get("width", 0), props.get("height", 0),
              props.get("client-type", -1), int(props.get("has-focus", False)),
              props.get("title", ""))


def shot(path):
    own("org.gnome.Screenshot")
    ok, _ = call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                 "org.gnome.Shell.Screenshot", "Screenshot",
                 GLib.Variant("(bbs)", (False, False, path)), "(bs)")
    if not ok:
        sys.exit("the shell took no screenshot")


DESKTOP = "org.gnome.Mutter.RemoteDesktop"


def remote_session():
    (session,) = call(DESKTOP, "/org/gnome/Mutter/RemoteDesktop", DESKTOP, "CreateSession",
                      None, "(o)")
    call(DESKTOP, session, DESKTOP + ".Session", "Start")
    return lambda method, args=None: call(DESKTOP, session, DESKTOP + ".Session", method, args)


def screen_size():
    config = "org.gnome.Mutter.DisplayConfig"
    state = call(config, "/org/gnome/Mutter/DisplayConfig", config, "GetCurrentState", None,
                 "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})")
    monitors = state[1]
    for mode in monitors[0][1]:
        if mode[6].get("is-current"):
            return (mode[1], mode[2])
    sys.exit("no current mode")


def key(chords):
    # One session for all: a session's first keys after another one's are sometimes lost.
    send = remote_session()
    for number, keysyms in enumerate(chords):
        if number > 0:
            time.sleep(0.5)
        for pressed, order in ((True, keysyms), (False, list(reversed(keysyms)))):
            for keysym in order:
                # Each its own moment, as typed: modifiers first, then the key.
                time.sleep(0.05)
                send("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, pressed)))
    send("Stop")


def click(x, y):
    send = remote_session()
    # Without a screen-cast stream the pointer moves only by steps: first to the bottom-right
    # corner, where it stops (the top-left one opens the overview), then to the spot.
    (width, height) = screen_size()
    send("NotifyPointerMotionRelative", GLib.Variant("(dd)", (10000, 10000)))
    send("NotifyPointerMotionRelative", GLib.Variant("(dd)", (x - width + 1, y - height + 1)))
    for pressed in (True, False):
        # The client hears of the pointer's arrival before the press, and a press is not a tap.
        time.sleep(0.1)
        send("NotifyPointerButton", GLib.Variant("(ib)", (272, pressed)))  # the left button
    send("Stop")


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "windows":
        windows()
    elif command == "shot" and len(sys.argv) == 3:
        shot(sys.argv[2])
    elif command == "key" and len(sys.argv) >= 3:
        key([[int(k, 0) for k in chord.split("+")] for chord in sys.argv[2:]])
    elif command == "click" and len(sys.argv) == 4:
        click(float(sys.argv[2]), float(sys.argv[3]))
    else:
        sys.exit(__doc__)
