#!/usr/bin/env bash
# The game as a screen reader sees it: a private D-Bus session with the AT-SPI bus, the program
# with Qt's accessibility bridge on, and a pyatspi client (screen_reader.py) that plays through
# press actions and listens to what is announced.
if [[ -z ${E2E_PRIVATE_BUS:-} ]]; then
    command -v dbus-run-session >/dev/null || { echo "FAIL: dbus-run-session is not installed" >&2; exit 1; }
    E2E_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"

readonly LAUNCHER=/usr/libexec/at-spi-bus-launcher PYTHON=/usr/bin/python3
[[ -x $LAUNCHER ]] || fail "$LAUNCHER is missing (package at-spi2-core)"
"$PYTHON" -c 'import pyatspi' 2>/dev/null || fail "$PYTHON cannot import pyatspi (package python3-pyatspi)"

"$LAUNCHER" --launch-immediately >"$E2E_OUT/at-spi.log" 2>&1 &
background_pids+=("$!")
# Asked without activating: the session bus would start a second launcher for the name.
registry_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
wait_until 10 registry_up || fail "the accessibility bus did not start"
note "accessibility bus up"

start_display
start_window_manager
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_game "${E2E_SCRIPTED_GAME:?E2E_SCRIPTED_GAME names the game with a known deal}"
wait_for_splash
"$PYTHON" "$(dirname "$0")/screen_reader.py" splash >"$E2E_OUT/splash.txt" 2>&1 ||
    { cat "$E2E_OUT/splash.txt" >&2; fail "the splash's arrow could not be pressed through its action"; }
sed 's/^/  /' "$E2E_OUT/splash.txt"
BOARD=$(wait_for_window Tollvane)
wait_until 5 window_gone "$SPLASH" || fail "the splash stayed after its arrow was pressed"
focus "$BOARD"

status=0
"$PYTHON" "$(dirname "$0")/screen_reader.py" >"$E2E_OUT/heard.txt" 2>"$E2E_OUT/client.log" || status=$?
sed 's/^/  /' "$E2E_OUT/heard.txt"
if [[ $status != 0 ]]; then
    cat "$E2E_OUT/client.log" >&2
    fail "the screen reader client failed ($status)"
else
    note "played through press actions; the announcements came"
fi

menu_command "$BOARD" f e
wait_exit 10
[[ $EXIT_STATUS == 0 ]] || fail "File, Exit ended the game with status $EXIT_STATUS"
