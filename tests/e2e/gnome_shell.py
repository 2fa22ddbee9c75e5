"""Asks a running GNOME Shell, over its private session bus, what a player would see.

    windows            one line per window the shell tracks: app-id width height client-type
                       focus title (app-id names the desktop entry the shell matched, or
                       "window:N"; client-type 0 is Wayland, 1 is X11; focus 1 for the focused
                       one; GNOME Shell 43 tells no position)
    shot FILE          a screenshot of the whole screen through the shell's own interface
    devices            makes the pointer and keyboard that click and key use, in the shell's seat
    click X Y          a pointer click at screen position X, Y
    minimize TITLE     minimises the window titled TITLE as its title bar's button would;
                       prints whether it is minimised and whether the shell allows it
    key CHORD...       chords typed in turn, half a second apart; a chord is
                       KEYSYM[+KEYSYM...], pressed in turn and released in reverse (Escape is
                       0xff1b; Alt+H is 0xffe9+0x68)

The shell answers the first two only to the names its own tools own, so this client owns them;
the rest need the shell started with --unsafe-mode.
Run with Debian's /usr/bin/python3 (python3-gi).
"""

import json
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


def evaluate(code):
    """Runs JavaScript in the shell, which answers only when started with --unsafe-mode."""
    ok, result = call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                      GLib.Variant("(s)", (code,)), "(bs)")
    if not ok:
        sys.exit(f"the shell refused or failed: {result}")
    return result


# Input goes through virtual devices of the shell's own seat, which is what its remote desktop
# uses too. They are made once, early: GNOME 48 loses the first events a device sends just after
# it is made (a remote desktop session per input moved no pointer there).
PREFIX = "const C = imports.gi.Clutter; const G = imports.gi.GLib; "


def devices():
    evaluate(PREFIX + "const seat = C.get_default_backend().get_default_seat(); "
             "globalThis.tollvanePointer = seat.create_virtual_device(C.InputDeviceType.POINTER_DEVICE); "
             "globalThis.tollvaneKeys = seat.create_virtual_device(C.InputDeviceType.KEYBOARD_DEVICE); "
             "'made'")


def key(chords):
    for number, keysyms in enumerate(chords):
        if number > 0:
            time.sleep(0.5)
        for pressed, order in ((True, keysyms), (False, list(reversed(keysyms)))):
            state = "PRESSED" if pressed else "RELEASED"
            for keysym in order:
                # Each its own moment, as typed: modifiers first, then the key.
                time.sleep(0.05)
                evaluate(PREFIX + f"tollvaneKeys.notify_keyval(G.get_monotonic_time(), {keysym}, "
                         f"C.KeyState.{state}); 'sent'")


def click(x, y):
    evaluate(PREFIX + f"tollvanePointer.notify_absolute_motion(G.get_monotonic_time(), {x}, {y}); "
             "'moved'")
    for state in ("PRESSED", "RELEASED"):
        # The client hears of the pointer's arrival before the press, and a press is not a tap.
        time.sleep(0.1)
        evaluate(PREFIX + "tollvanePointer.notify_button(G.get_monotonic_time(), "
                 f"C.BUTTON_PRIMARY, C.ButtonState.{state}); 'sent'")


def minimize(title):
    """Prints "minimized can-minimize" (true or false each) for the window right after the call."""
    # The call the shell makes for a title bar's minimise button. Its answer is the window's
    # state right after it, before the game can answer.
    print(json.loads(evaluate(
        "const w = global.get_window_actors().map(a => a.meta_window)"
        f".find(w => w.get_title() === {json.dumps(title)}); "
        "if (!w) throw new Error('no such window'); "
        "w.minimize(); `${w.minimized} ${w.can_minimize()}`")))


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "windows":
        windows()
    elif command == "shot" and len(sys.argv) == 3:
        shot(sys.argv[2])
    elif command == "devices" and len(sys.argv) == 2:
        devices()
    elif command == "key" and len(sys.argv) >= 3:
        key([[int(k, 0) for k in chord.split("+")] for chord in sys.argv[2:]])
    elif command == "click" and len(sys.argv) == 4:
        click(float(sys.argv[2]), float(sys.argv[3]))
    elif command == "minimize" and len(sys.argv) == 3:
        minimize(sys.argv[2])
    else:
        sys.exit(__doc__)
