#!/usr/bin/env bash
# The game's tool windows under KWin, KDE's window manager, headless with XWayland: KWin's own
# window list says whether it offers to minimise them. Through XWayland (a KDE X11 session
# behaves alike) the help and win windows must not be minimisable; natively on Wayland, where
# no protocol lets a client refuse it, the list must at least keep them transient for the board,
# which KWin minimises and restores together with them. The game is driven from inside
# (tests/reliability's playthrough driver), which holds with a window open. Last, the game as a
# player starts it in a Plasma Wayland session must take XWayland.
source "$(dirname "$0")/lib.sh"
require_tools kwin_wayland dbus-daemon xprop
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || fail "python3-gi is missing"
playthrough=$E2E_BUILD_DIR/tests/reliability/tollvane_playthrough
[[ -x $playthrough ]] || fail "$playthrough is missing"

dbus-daemon --session --address="unix:path=$E2E_TMP/session-bus" --nofork 2>>"$E2E_OUT/dbus.log" &
background_pids+=($!)
wait_until 10 test -S "$E2E_TMP/session-bus" || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$E2E_TMP/session-bus

# Debian's kwin_wayland carries a file capability that a container refuses to run; a copy
# carries none.
cp "$(command -v kwin_wayland)" "$E2E_TMP/kwin_wayland"
socket=tollvane-kwin-$$
kwin_log=$E2E_OUT/kwin.log
# The session's first program learns XWayland's display from KWin as every client does.
printf '#!/bin/sh\necho "$DISPLAY ${XAUTHORITY:-}" >"%s"\nexec sleep infinity\n' \
    "$E2E_TMP/session-display" >"$E2E_TMP/session.sh"
chmod +x "$E2E_TMP/session.sh"
QT_LOGGING_RULES="kwin_scripting.debug=true" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
    XDG_CURRENT_DESKTOP=KDE "$E2E_TMP/kwin_wayland" --virtual --width 1280 --height 800 \
    --socket "$socket" --xwayland --no-lockscreen --exit-with-session "$E2E_TMP/session.sh" \
    >"$kwin_log" 2>&1 &
kwin_pid=$!
background_pids+=("$kwin_pid")
wait_until 60 gdbus introspect --session -d org.kde.KWin -o /Scripting >/dev/null 2>&1 ||
    fail "KWin did not start within 60 s: $(tail -n 5 "$kwin_log")"
kwin_version=$(gdbus call --session -d org.kde.KWin -o /KWin -m org.kde.KWin.supportInformation \
    2>/dev/null | grep -o 'KWin version: [0-9.]*' | head -n 1 || true)
note "KWin is up (${kwin_version:-version unknown})"
wait_until 30 test -s "$E2E_TMP/session-display" || fail "KWin started no session"
read -r x_display x_authority <"$E2E_TMP/session-display"
[[ -n $x_display ]] || fail "KWin gives its session no XWayland display"
[[ -z $x_authority ]] || export XAUTHORITY=$x_authority
wait_until 30 env DISPLAY="$x_display" xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 ||
    fail "XWayland on $x_display has no window manager"

# kwin_windows: one line per window in KWin's list, "caption|transient|minimizable|minimized".
# KWin tells windows of the same caption apart by a number: "Tollvane <2>".
kwin_script() {
    local file
    file=$(mktemp "$E2E_TMP/script-XXXXXX.js")
    cat >"$file" <<SCRIPT
function say(text) { print("@$(basename "$file") " + text); }
var windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
$1
say("end");
SCRIPT
    timeout 30 /usr/bin/python3 "$E2E_SOURCE_DIR/tests/e2e/kwin_windows.py" run "$file" "$kwin_log" ||
        fail "the KWin script did not run: $1"
}
kwin_windows() {
    kwin_script 'for (var i = 0; i < windows.length; ++i) {
        var w = windows[i];
        if (w.normalWindow || w.dialog || w.utility) {
            say(w.caption + "|" + w.transient + "|" + w.minimizable + "|" + w.minimized);
        }
    }'
}
window_listed() { kwin_windows | grep -q "^$1\( <[0-9]*>[^|]*\)\?|"; }

# hold PLATFORM MOMENT: starts the driver on PLATFORM, which holds at MOMENT.
hold() {
    local log=$E2E_OUT/hold-$1-$2.log
    DISPLAY=$x_display WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=$1 \
        "$playthrough" --folder "$E2E_RUNTIME_DIR" --mode "hold:$2" >"$log" 2>&1 &
    HOLD_PID=$!
    wait_until 30 grep -q "^holding $2" "$log" || fail "the driver did not reach $2 on $1"
}
release() { stop_pid "$HOLD_PID"; }

# expect_tool_window PLATFORM MOMENT CAPTION NAME: the tool window open at MOMENT, as KWin
# lists it; sets MINIMIZABLE.
expect_tool_window() {
    hold "$1" "$2"
    # The win window shares the board's caption; a tool window is the transient one.
    wait_until 10 window_listed "$3" || fail "KWin lists no window $3 on $1"
    local row
    row=$(kwin_windows | grep "^$3\( <[0-9]*>[^|]*\)\?|true|" | head -n 1) ||
        fail "KWin does not keep the $4 window transient for the board on $1: $(kwin_windows | tr '\n' ';')"
    IFS='|' read -r _ _ MINIMIZABLE _ <<<"$row"
    note "$1: KWin lists the $4 window as transient for the board, minimisable: $MINIMIZABLE"
}

for moment in help:"Quillmark - Help":help applause:Tollvane:win; do
    IFS=: read -r hold_at caption name <<<"$moment"
    expect_tool_window xcb "$hold_at" "$caption" "$name"
    [[ $MINIMIZABLE == false ]] || fail "KWin offers to minimise the $name window through XWayland"
    release
    expect_tool_window wayland "$hold_at" "$caption" "$name"
    release
done
note "through XWayland KWin offers no minimise on the help and win windows"

# The game as a player starts it in a Plasma Wayland session takes XWayland, where the checks
# above show KWin offering no minimise on its tool windows; natively it would offer one.
start_game "$E2E_RUNTIME_DIR/tollvane" env DISPLAY="$x_display" WAYLAND_DISPLAY="$socket" \
    XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE XDG_SESSION_DESKTOP=KDE
DISPLAY=$x_display wait_for_window Welcome 30 >/dev/null
note "in a Plasma Wayland session the game's splash is an XWayland window"
