"""Asks a running KWin, over its private session bus, what its own window list says.

    run SCRIPT LOG     loads the KWin script file SCRIPT and runs it; KWin writes what the
                       script prints to its log LOG. The script prints lines that start with
                       "@TOKEN " and ends with "@TOKEN end", where TOKEN is the script's
                       file name without its folder; those lines are printed without the token.

Run with Debian's /usr/bin/python3 (python3-gi).
"""

import os
import sys
import time

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(method, args, reply):
    return bus.call_sync("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", method, args,
                         GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 20000, None).unpack()


def printed(log, token):
    with open(log, errors="replace") as lines:
        return [line.split(token, 1)[1].strip() for line in lines if token in line]


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] != "run":
        sys.exit(__doc__)
    script, log = sys.argv[2], sys.argv[3]
    name = os.path.basename(script)
    token = f"@{name} "
    (number,) = call("loadScript", GLib.Variant("(ss)", (script, name)), "(i)")
    if number < 0:
        sys.exit(f"KWin did not load {script}")
    call("start", None, "()")
    # KWin reads the script's file in the background and runs it later.
    deadline = time.monotonic() + 15
    while "end" not in (lines := printed(log, token)) and time.monotonic() < deadline:
        time.sleep(0.1)
    call("unloadScript", GLib.Variant("(s)", (name,)), "(b)")
    if "end" not in lines:
        sys.exit(f"KWin's log shows no end of {name}")
    print("\n".join(line for line in lines if line != "end"))
