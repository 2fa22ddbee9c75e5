#!/usr/bin/env bash
# The game in a GNOME Wayland session as a player starts it: GNOME Shell headless with a virtual
# monitor, on private session and system buses. The game picks XWayland by itself there, so
# GNOME centres its windows and draws their title bars; the help window stays above the board
# after a click on the board. Input and screenshots go through the shell's own interfaces
# (gnome_shell.py); positions, frames and stacking are read from XWayland.
source "$(dirname "$0")/lib.sh"
require_tools gnome-shell dbus-daemon gdbus gsettings cmake
shell_client=$E2E_SOURCE_DIR/tests/e2e/gnome_shell.py
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || fail "python3-gi is missing"
# A call the shell leaves unanswered says where the shell's threads were.
gshell() {
    timeout 40 /usr/bin/python3 "$shell_client" "$@" && return
    if [[ -n ${shell_pid:-} ]] && alive "$shell_pid" && command -v gdb >/dev/null; then
        gdb -p "$shell_pid" -batch -ex 'thread apply all bt 25' >"$E2E_OUT/gnome-shell-stacks.log" 2>&1
        local child
        for child in $(pgrep -P "$shell_pid"); do
            printf '\n== child %s (%s)\n' "$child" "$(cat "/proc/$child/comm")"
            gdb -p "$child" -batch -ex 'thread apply all bt 40' 2>&1
        done >>"$E2E_OUT/gnome-shell-stacks.log"
        printf 'the shell, when the call failed (all threads: gnome-shell-stacks.log):\n' >&2
        sed -n '/^Thread 1 /,/^$/p' "$E2E_OUT/gnome-shell-stacks.log" | head -n 26 | sed 's/^/   /' >&2
    fi
    fail "gnome_shell.py $* failed"
}

readonly GNOME_W=1280 GNOME_H=800

# Installed as a player installs it, in a folder that is not on PATH: the shell must find the
# desktop entry for the game's windows through the entry's full path to the launcher.
: "${E2E_BUILD_DIR:?E2E_BUILD_DIR names the build folder to install from}"
prefix="$E2E_TMP/prefix"
cmake --install "$E2E_BUILD_DIR" --prefix "$prefix" >"$E2E_OUT/install.log"
export XDG_DATA_DIRS="$prefix/share:/usr/local/share:/usr/share"
entry_command=$(sed -n 's/^Exec=//p' "$prefix/share/applications/io.github.quillmark.Tollvane.desktop")
[[ $entry_command == /* && -x $entry_command ]] || fail "the desktop entry runs $entry_command"
[[ :$PATH: != *":$prefix/bin:"* ]] || fail "the launcher's folder is on PATH"

# Its own system bus (GNOME Shell needs one) and session bus, children of this script, so that
# they end with it also when it is killed.
for bus in system session; do
    dbus-daemon --session --address="unix:path=$E2E_TMP/$bus-bus" --nofork \
        2>>"$E2E_OUT/dbus.log" &
    background_pids+=($!)
    wait_until 10 test -S "$E2E_TMP/$bus-bus" || fail "no $bus bus"
done
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$E2E_TMP/system-bus
export DBUS_SESSION_BUS_ADDRESS=unix:path=$E2E_TMP/session-bus
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
# No corner that opens the overview while the pointer travels, no animations to wait for.
timeout 30 gsettings set org.gnome.desktop.interface enable-hot-corners false
timeout 30 gsettings set org.gnome.desktop.interface enable-animations false

socket=tollvane-gnome-$$
# start_shell: GNOME Shell in the background, sets shell_pid. Unsafe mode lets the test make
# input devices in the shell's seat (tests/e2e/gnome_shell.py). Should it crash, its core goes to
# the test's output folder; a watcher ends a child of it that hangs before its exec (below).
start_shell() {
    (
        ulimit -c unlimited
        cd "$E2E_OUT"
        exec gnome-shell --headless --unsafe-mode --wayland --wayland-display="$socket" \
            --virtual-monitor "${GNOME_W}x${GNOME_H}"
    ) >"$E2E_OUT/gnome-shell.log" 2>&1 &
    shell_pid=$!
    background_pids+=("$shell_pid")
    watch_forked_children "$shell_pid" &
    background_pids+=($!)
}
# GNOME Shell 43 runs JavaScript in the child it forks to start the input method daemon, between
# fork and exec; it does so because no systemd user session starts that daemon here. Now and then
# the child hangs in the JavaScript engine, and the shell's main thread waits for it for good (a
# fault of that shell's: later ones fork from C). A child still not exec'd after 5 s is ended,
# with its stack kept and said at the end, so the shell goes on.
watch_forked_children() {
    local shell=$1 child exe seen
    declare -A first_seen=()
    exe=$(readlink "/proc/$shell/exe")
    while alive "$shell"; do
        for child in $(pgrep -P "$shell"); do
            [[ $(readlink "/proc/$child/exe" 2>/dev/null) == "$exe" ]] || continue
            seen=${first_seen[$child]:-$SECONDS}
            first_seen[$child]=$seen
            ((SECONDS - seen >= 5)) || continue
            {
                printf '== child %s of GNOME Shell, not exec'"'"'d after %s s\n' "$child" $((SECONDS - seen))
                gdb -p "$child" -batch -ex 'bt 40' 2>&1
            } >>"$E2E_OUT/gnome-shell-hung-children.log"
            kill -KILL "$child" 2>/dev/null
            unset "first_seen[$child]"
        done
        sleep 0.5
    done
}
report_hung_children() {
    [[ -s $E2E_OUT/gnome-shell-hung-children.log ]] || return 0
    note "GNOME Shell's forked child hung before its exec $(grep -c '^== child' \
        "$E2E_OUT/gnome-shell-hung-children.log") time(s), ended by the test:" \
        "gnome-shell-hung-children.log"
}
exit_hooks+=(report_hung_children)
start_shell
# The shell starts an accessibility bus through the session bus, and that one can outlive both:
# at the end the shell goes first, then every bus left running with this test's runtime folder.
stop_shell_and_buses() {
    stop_pid "$shell_pid"
    local pid round
    for round in 1 2; do
        for pid in $(grep -lzx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" /proc/[0-9]*/environ 2>/dev/null |
            cut -d/ -f3); do
            [[ $(cat "/proc/$pid/comm" 2>/dev/null) == dbus-daemon ]] && stop_pid "$pid"
        done
        sleep 0.2
    done
}
exit_hooks+=(stop_shell_and_buses)
# Start-up took up to 46 s on a loaded machine; the screenshot service comes up last.
shell_up() { gdbus introspect --session -d org.gnome.Shell.Screenshot -o /org/gnome/Shell/Screenshot >/dev/null 2>&1; }
shell_up_or_ended() { shell_up || ! alive "$shell_pid"; }
wait_until 90 shell_up_or_ended || fail "GNOME Shell did not start within 90 s"
if ! alive "$shell_pid"; then
    # GNOME Shell 43 crashed once in its own start-up (SIGSEGV after its first log lines), before
    # any window: a fault of the desktop, not of the game, which is said with its backtrace and
    # met with one more start. A second crash fails.
    status=0
    wait "$shell_pid" || status=$?
    ((status > 128)) || fail "GNOME Shell exited during its start with status $status"
    mv "$E2E_OUT/gnome-shell.log" "$E2E_OUT/gnome-shell-crashed.log"
    note "GNOME Shell was killed by signal $((status - 128)) during its start: started once more"
    for core in "$E2E_OUT"/core*; do
        [[ -f $core ]] || continue
        command -v gdb >/dev/null && gdb -batch -ex bt "$(command -v gnome-shell)" "$core" 2>&1 |
            grep '^#' | head -n 30 | sed 's/^/   /'
        rm -f "$core"
    done
    start_shell
    wait_until 90 shell_up || fail "GNOME Shell did not start within 90 s after a crash"
fi
note "GNOME Shell is up"
gshell devices
export WAYLAND_DISPLAY=$socket
DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$E2E_OUT/gnome-shell.log")
[[ -n $DISPLAY ]] || fail "GNOME Shell started no XWayland"
export DISPLAY
XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
export XAUTHORITY
# The shell starts XWayland on the first X client's call; beside a build that took over 30 s.
wait_until 90 timeout 5 xdpyinfo >/dev/null 2>&1 || fail "XWayland on $DISPLAY does not answer"
# A session starts in the overview, once the shell has finished starting.
overview_closed() {
    timeout 10 gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell \
        -m org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' >/dev/null &&
        timeout 10 gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell \
            -m org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive | grep -q false
}
overview_shown() {
    timeout 10 gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell \
        -m org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive | grep -q true
}
wait_until 30 overview_shown || fail "the session did not start in the overview"
wait_until 30 overview_closed || fail "the overview does not close"
# GNOME 48 may open it once more when its start-up ends: each input waits until it is closed.
gshell_input() {
    if overview_shown; then
        note "the overview was open again before: $*"
        wait_until 30 overview_closed || fail "the overview does not close"
    fi
    gshell "$@"
}

# frame_of WINDOW: sets FX FY FW FH, the window's frame on the screen, and FRAME_TOP, the height
# of the title bar the desktop drew (0 when the window has no frame of the desktop's).
frame_of() {
    local left right bottom
    read_geometry "$1"
    read -r left right FRAME_TOP bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS |
        grep -o '[0-9, ]*$' | tr -d ',')
    FRAME_TOP=${FRAME_TOP:-0}
    FX=$((GEO_X - ${left:-0})) FY=$((GEO_Y - FRAME_TOP))
    FW=$((GEO_W + ${left:-0} + ${right:-0})) FH=$((GEO_H + FRAME_TOP + ${bottom:-0}))
}

# expect_framed_and_centred WINDOW NAME: an X11 client that the desktop framed with a title bar,
# the frame in the middle of the screen. The fitting rule counts a 15-pixel tool caption and
# GNOME's title bar is taller, which moves the centre down by half the difference.
expect_framed_and_centred() {
    frame_of "$1"
    ((FRAME_TOP >= 15)) || fail "$2 has no title bar of the desktop's (frame extents top $FRAME_TOP)"
    local dx=$((2 * FX + FW - GNOME_W)) dy=$((2 * FY + FH - GNOME_H))
    ((dx >= -8 && dx <= 8 && dy >= -8 && dy <= 2 * (FRAME_TOP - 15) + 8)) ||
        fail "$2 is not centred: frame ${FW}x${FH} at $FX,$FY"
    note "$2: framed by GNOME (title bar $FRAME_TOP px), frame ${FW}x${FH} at $FX,$FY," \
        "centre off by $((dx / 2)),$((dy / 2))"
}

start_game "$entry_command"
SPLASH=$(wait_for_window Welcome 30)
expect_framed_and_centred "$SPLASH" splash
gshell shot "$E2E_OUT/splash.png"

# The arrow, as a player clicks it, once GNOME shows the splash: it then makes it the active
# window (a click before that lands on the desktop behind it).
active_window() { xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*$' | decimal_ids; }
is_active() { [[ $(active_window) == "$1" ]]; }
wait_until 20 is_active "$SPLASH" || fail "GNOME did not activate the splash"
read_geometry "$SPLASH"
gshell_input click $((GEO_X + 373)) $((GEO_Y + 272))
BOARD=$(wait_for_window Tollvane 30)
expect_framed_and_centred "$BOARD" board
gshell shot "$E2E_OUT/board.png"
app=$(gshell windows | awk '$NF == "Tollvane" { print $1 }')
[[ $app == io.github.quillmark.Tollvane.desktop ]] ||
    fail "the shell took the board for $app, not the game's desktop entry"
note "the shell knows the board as $app"

# Help, Rules from the keyboard, then a click on the part of the board the help window leaves
# free: the help window stays in front.
wait_until 20 is_active "$BOARD" || fail "the board did not become the active window"
gshell_input key 0xffe9+0x68 0x72
HELP=$(wait_for_window "Quillmark - Help" 30)
# What GNOME offers to do with each window, as it tells X11 clients: the board minimises, the
# help window it blocks must not (minimised, it would leave the board blocked with nothing in front).
allowed() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS; }
[[ $(allowed "$BOARD") == *_NET_WM_ACTION_MINIMIZE* ]] || fail "GNOME offers: $(allowed "$BOARD")"
[[ $(allowed "$HELP") == *_NET_WM_ACTION_CLOSE* && $(allowed "$HELP") != *_MINIMIZE* ]] ||
    fail "the help window: $(allowed "$HELP")"
note "GNOME offers to minimise the board, not the help window"
frame_of "$HELP"
read -r hx hy hw hh <<<"$FX $FY $FW $FH"
frame_of "$BOARD"
spot_x=$((FX + 20)) spot_y=$((FY + FH - 30))
((spot_x < hx || spot_x >= hx + hw || spot_y < hy || spot_y >= hy + hh)) ||
    fail "no free part of the board beside the help window"
front_window() { xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*$' | decimal_ids; }
# The game dates its windows' last input (_NET_WM_USER_TIME, on the window it names for that)
# as it takes a button press; GNOME restacks on a click before it passes the click on.
user_time() {
    local holder
    holder=$(xprop -id "$1" _NET_WM_USER_TIME_WINDOW 2>/dev/null | grep -o '0x[0-9a-f]*$')
    xprop -id "${holder:-$1}" _NET_WM_USER_TIME 2>/dev/null | grep -o '[0-9]*$' || true
}
board_time=$(user_time "$BOARD")
board_clicked() { [[ $(user_time "$BOARD") != "$board_time" ]]; }
gshell_input click "$spot_x" "$spot_y"
wait_until 10 board_clicked || fail "the board never got the click"
[[ $(front_window) == "$HELP" ]] ||
    fail "after a click on the board the front window is $(xdotool getwindowname "$(front_window)")"
# The click makes the board GNOME's active window for a moment; the help window takes the
# activation on, which GNOME mostly grants but not every time. The help window stays in front
# either way, where a click gives it the focus; the note says which it was.
if wait_until 3 is_active "$HELP"; then
    focus_note="the focus back on it"
else
    focus_note="the focus left on the board"
fi
[[ $(front_window) == "$HELP" ]] || fail "the help window went behind the board"
gshell shot "$E2E_OUT/help-after-board-click.png"
note "help window in front after a click on the board at $spot_x,$spot_y; $focus_note"

# GNOME 48's title bars take their buttons from the toolkit's layout, which can put a minimise
# button on the help window whatever the window allows. The shell refuses, as it should; should
# it minimise the window all the same, the help window must come back in front when the board is
# activated (GNOME gives the board the focus, or the player clicks it).
answer=$(gshell minimize "Quillmark - Help") || fail "the shell could not be asked to minimise"
read -r minimised can_minimise <<<"$answer"
[[ $minimised == true || $minimised == false ]] || fail "the shell answered \"$answer\" to a minimise"
hidden() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
help_in_front() { ! hidden "$HELP" && [[ $(front_window) == "$HELP" ]]; }
help_state() {
    echo "$(xprop -id "$HELP" _NET_WM_STATE), the front window" \
        "$(xdotool getwindowname "$(front_window)")"
}
if [[ $minimised == false ]]; then
    [[ $can_minimise == false ]] || fail "the shell allows a minimise of the help window but did none"
    help_in_front || fail "the shell refused a minimise of the help window, which is now $(help_state)"
    note "the shell refuses to minimise the help window, which stays in front"
    # A player's click on the button, where GNOME 48 draws it (right of the title, left of close;
    # GNOME 43 has title bar there): it must not minimise the window either. A minimise would come
    # within the shell's answer to the next call, or soon after.
    frame_of "$HELP"
    button_x=$((FX + FW - 50)) button_y=$((FY + FRAME_TOP / 2))
    gshell_input click "$button_x" "$button_y"
    sleep 1
    gshell shot "$E2E_OUT/help-after-minimise-button.png"
    help_in_front || fail "a click on the help window's minimise button left it $(help_state)"
    note "a click at $button_x,$button_y, where GNOME 48 draws a minimise button, leaves the help" \
        "window in front"
else
    if hidden "$HELP"; then back_note="still minimised before the click"; else back_note="back at once"; fi
    gshell_input click "$spot_x" "$spot_y"
    wait_until 10 help_in_front ||
        fail "after a minimise and a click on the board the help window is $(help_state)"
    gshell shot "$E2E_OUT/help-back-after-minimise.png"
    note "minimised by the shell (which allows it: $can_minimise), the help window is in front" \
        "again after a click on the board ($back_note)"
fi
