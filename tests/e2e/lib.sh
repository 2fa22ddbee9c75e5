# Shared by the end-to-end scripts: a private X display, the game driven from outside with
# xdotool, and what the screen shows read back with xwininfo, xprop, import and tesseract.
# Every script sources this file; it stops whatever it started when the script ends.

set -euo pipefail

: "${E2E_OUT:?E2E_OUT names the folder for logs and screenshots}"
: "${E2E_RUNTIME_DIR:?E2E_RUNTIME_DIR names the folder that holds the built program}"
: "${E2E_CURSOR_PROBE:?E2E_CURSOR_PROBE names the cursor_probe helper}"
: "${E2E_SOURCE_DIR:?E2E_SOURCE_DIR names the source tree}"

readonly SCREEN_W=1024 SCREEN_H=768
readonly BACKGROUND="$E2E_SOURCE_DIR/assets/board/background.jpg"

rm -rf "$E2E_OUT"
mkdir -p "$E2E_OUT"
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tollvane-e2e.XXXXXX")
chmod 755 "$E2E_TMP"
# Nothing the tools write (openbox, fontconfig, Qt) lands in the real home folder.
export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/config" XDG_CACHE_HOME="$E2E_TMP/cache"
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Whatever this script starts inherits the mark; the reaper ends what is left of it should the
# script be killed before its cleanup can (tests/e2e/reaper.sh).
export TOLLVANE_E2E_MARK="$E2E_TMP"
env -u TOLLVANE_E2E_MARK setsid -f "$E2E_SOURCE_DIR/tests/e2e/reaper.sh" "$$" \
    "TOLLVANE_E2E_MARK=$E2E_TMP" "$E2E_TMP" </dev/null >/dev/null 2>&1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM QT_FONT_DPI QT_SCALE_FACTOR

APP_PID=
background_pids=()

# A child that has ended stays a zombie until it is waited for.
alive() { [[ $(ps -o stat= -p "$1" 2>/dev/null) == [^Z]* ]]; }

note() { printf -- '-- [%3ds] %s\n' "$SECONDS" "$*"; }

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    if [[ -n ${DISPLAY:-} ]]; then
        import -window root "$E2E_OUT/failure.png" 2>/dev/null || true
        printf 'screen at the failure: %s\n' "$E2E_OUT/failure.png" >&2
    fi
    exit 1
}

stop_pid() {
    local pid=$1
    kill -TERM "$pid" 2>/dev/null || return 0
    local i
    for ((i = 0; i < 30; i++)); do
        alive "$pid" || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Commands that cleanup runs first, for what a script set up itself (a mount, say).
exit_hooks=()

cleanup() {
    local status=$?
    trap - EXIT
    local hook
    for hook in "${exit_hooks[@]}"; do
        eval "$hook" || true
    done
    if [[ -n $APP_PID ]]; then
        if game_running; then
            echo "the game was still running at the end: stopped" >&2
        fi
        stop_pid "$APP_PID"
    fi
    if [[ $status != 0 ]]; then
        # What every program and server said last, oldest log first: the failure's cause is
        # usually in one of them, and the test's own output is all a CI run keeps.
        local log
        for log in $(ls -tr "$E2E_OUT"/*.log 2>/dev/null); do
            [[ -s $log ]] || continue
            printf -- '--- end of %s:\n' "${log##*/}" >&2
            tail -n 25 "$log" | sed 's/^/  /' >&2
        done
    fi
    local i
    for ((i = ${#background_pids[@]} - 1; i >= 0; i--)); do
        stop_pid "${background_pids[i]}"
    done
    chmod -R u+w "$E2E_TMP" 2>/dev/null || true
    rm -rf --one-file-system "$E2E_TMP"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps installs it)"
    done
}
require_tools Xvfb xdpyinfo xdotool xwininfo xprop import convert

# wait_until SECONDS COMMAND...: polls the command until it succeeds; false on timeout.
wait_until() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    while true; do
        "$@" && return 0
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The display answers and its lock names our server: a server that lost a race for the number
# still runs for a moment while the winner answers.
display_answers() {
    alive "$2" && [[ $(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null) == "$2" ]] &&
        xdpyinfo -display ":$1" >/dev/null 2>&1
}
server_ended() { ! alive "$1"; }

# Starts Xvfb on the first free display from :90 up. Two tests racing for one number is fine:
# the server takes the lock itself, and the loser exits and moves on.
start_display() {
    local n pid deadline=$((SECONDS + 30))
    for n in $(seq 90 140); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        Xvfb ":$n" -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset \
            >"$E2E_OUT/xvfb.log" 2>&1 &
        pid=$!
        until display_answers "$n" "$pid" || server_ended "$pid"; do
            ((SECONDS < deadline)) || break
            sleep 0.1
        done
        if display_answers "$n" "$pid"; then
            background_pids+=("$pid")
            export DISPLAY=":$n"
            note "Xvfb on $DISPLAY"
            return 0
        fi
        stop_pid "$pid"
    done
    fail "no free X display between :90 and :140"
}

# openbox is ready once it runs its startup command, after it has taken over the windows already
# there. Not at its first sign of life: openbox 3.6 moves the events that come meanwhile into a
# queue of its own that its main loop does not look at, and sleeps until another event comes, so
# a window mapped then stayed unmapped.
start_window_manager() {
    require_tools openbox
    local started=$E2E_TMP/openbox-started
    openbox --sm-disable --startup "touch '$started'" >"$E2E_OUT/openbox.log" 2>&1 &
    background_pids+=("$!")
    wait_until 10 test -e "$started" || fail "openbox did not start"
}

# Records every change of the window manager's list of managed windows.
watch_client_list() {
    stdbuf -oL xprop -root -spy _NET_CLIENT_LIST >"$E2E_OUT/client-list.log" 2>&1 &
    background_pids+=("$!")
    wait_until 5 test -s "$E2E_OUT/client-list.log" || fail "xprop -spy did not start"
}

# Window ids in decimal, as xdotool prints them.
decimal_ids() {
    local id
    for id in $(grep -o '0x[0-9a-f]*' || true); do printf '%d\n' "$id"; done
}

# Every window that was ever managed since watch_client_list, one id a line.
windows_ever_managed() { decimal_ids <"$E2E_OUT/client-list.log" | sort -u; }

managed_windows() { xprop -root _NET_CLIENT_LIST | decimal_ids; }

# A private PulseAudio with a null sink, started with the first game, and a recorder of that
# sink (tests/audio): a test can tell whether anything was played.
SOUND_MARK=0
start_sound_server() {
    [[ -f $E2E_TMP/sound-server ]] && return 0
    local server=$E2E_SOURCE_DIR/tests/audio/server.sh
    "$server" start pulseaudio "$XDG_RUNTIME_DIR" >>"$E2E_OUT/sound-server.log" 2>&1 ||
        fail "the sound server did not start (sound-server.log)"
    exit_hooks+=("'$server' stop '$XDG_RUNTIME_DIR'")
    "$E2E_BUILD_DIR/bin/tollvane_sink_probe" --device t.monitor >"$E2E_OUT/sound.log" 2>&1 &
    background_pids+=($!)
    wait_until 10 grep -qs '^ready' "$E2E_OUT/sound.log" || fail "the sink probe did not start"
    touch "$E2E_TMP/sound-server"
}

# start_game PROGRAM [PREFIX...]: runs the program (after an optional prefix such as setpriv)
# with sound going to the private server.
start_game() {
    local program=$1
    shift
    start_sound_server
    SOUND_MARK=$(wc -l <"$E2E_OUT/sound.log")
    "$@" "$program" >"$E2E_OUT/app.log" 2>&1 &
    APP_PID=$!
    note "game started: $program (pid $APP_PID)"
}

game_windows() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null || true; }

# The one visible top-level window titled exactly TITLE, or nothing.
window_titled() {
    local w
    for w in $(game_windows); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == "$1" ]] && echo "$w" && return 0
    done
    return 1
}

# wait_for_window TITLE [SECONDS]: prints the window's id.
wait_for_window() {
    local title=$1 limit=${2:-15} w
    wait_until "$limit" window_titled "$title" >/dev/null || fail "no window titled \"$title\""
    w=$(window_titled "$title")
    echo "$w"
}

window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }

# Sets GEO_X GEO_Y (client origin on the screen) GEO_W GEO_H (client size) for a window.
read_geometry() {
    local info
    info=$(xwininfo -id "$1")
    GEO_X=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
    GEO_Y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
    GEO_W=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
    GEO_H=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
}

# Checks that the window with its frame sits in the middle of the screen (within a few pixels:
# the frame size is only known once the window manager has framed the window).
expect_centred() {
    local w=$1 name=$2 left right top bottom
    read_geometry "$w"
    read -r left right top bottom < <(xprop -id "$w" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ',')
    local outer_w=$((GEO_W + left + right)) outer_h=$((GEO_H + top + bottom))
    local cx=$((2 * (GEO_X - left) + outer_w)) cy=$((2 * (GEO_Y - top) + outer_h))
    local dx=$((cx - SCREEN_W)) dy=$((cy - SCREEN_H))
    ((dx >= -8 && dx <= 8 && dy >= -8 && dy <= 8)) ||
        fail "$name is not centred: frame ${outer_w}x${outer_h} at $((GEO_X - left)),$((GEO_Y - top))"
    note "$name centred: frame ${outer_w}x${outer_h} at $((GEO_X - left)),$((GEO_Y - top))"
}

expect_client_size() {
    local w=$1 name=$2 width=$3 height=$4
    read_geometry "$w"
    [[ $GEO_W == "$width" && $GEO_H == "$height" ]] ||
        fail "$name has a ${GEO_W}x${GEO_H} client, expected ${width}x${height}"
    note "$name client ${GEO_W}x${GEO_H}"
}

focus() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"; }

# click WINDOW X Y: a left click at the window's own coordinates.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

window_count() { game_windows | wc -l; }
more_windows_than() { (($(window_count) > $1)); }

# menu_command WINDOW MENU_KEY ITEM_KEY: Alt+menu key, then the item's access key once the
# menu has opened.
menu_command() {
    local w=$1 before
    focus "$w"
    before=$(window_count)
    xdotool key "alt+$2"
    wait_until 5 more_windows_than "$before" || fail "menu alt+$2 did not open"
    xdotool key "$3"
}

# input_handled WINDOW: returns once the game has handled every input sent to WINDOW before.
# It handles X events in order, so a menu that opens on a key sent after them has seen them all.
window_count_is() { (($(window_count) == $1)); }
input_handled() {
    local before
    before=$(window_count)
    menu_command "$1" f Escape
    wait_until 5 window_count_is "$before" || fail "the menu opened to check input stays open"
}

shot() {
    import -window "$1" "$E2E_OUT/$2.png"
    echo "$E2E_OUT/$2.png"
}

# pixels FILE X,Y...: "r g b" for each point, in one pass over the picture.
pixels() {
    local file=$1 format='' point
    shift
    for point in "$@"; do
        format+="%[fx:int(255*p{$point}.r+0.5)] %[fx:int(255*p{$point}.g+0.5)] %[fx:int(255*p{$point}.b+0.5)]\n"
    done
    convert "$file" -format "$format" info:
}

# cursor_shape: "<w>x<h> hot <x>,<y> <hash>" of the pointer the server shows now.
cursor_shape() { "$E2E_CURSOR_PROBE"; }

cursor_is() { [[ $(cursor_shape) == "$1" ]]; }
cursor_is_not() { [[ $(cursor_shape) != "$1" ]]; }

# pointer_over WINDOW X Y: moves the pointer there. The program changes the pointer shape only
# once it has handled the motion, so callers wait for the shape they expect.
pointer_over() { xdotool mousemove --window "$1" "$2" "$3"; }

# ocr FILE [tesseract options]: the text in a picture, whitespace folded to single spaces.
ocr() {
    local file=$1
    shift
    require_tools tesseract
    convert "$file" -colorspace Gray -resize 300% "$file.ocr.png"
    tesseract "$file.ocr.png" - "$@" 2>/dev/null | tr -s ' \n\t' '   ' | sed 's/^ //; s/ $//'
}

game_running() { alive "$APP_PID"; }
game_ended() { ! game_running; }

# wait_exit SECONDS: waits for the game to end and sets EXIT_STATUS.
wait_exit() {
    wait_until "$1" game_ended || fail "the game did not end"
    EXIT_STATUS=0
    wait "$APP_PID" || EXIT_STATUS=$?
    APP_PID=
}

# True when a sound reached the sink since the game was last started.
sound_was_played() {
    tail -n +"$((SOUND_MARK + 1))" "$E2E_OUT/sound.log" | grep -q '^onset'
}

# ---- The splash and the board ------------------------------------------------------------------

# Splash client coordinates of the middle of the arrow's hot spot (59 x 51 at 344,247).
readonly ARROW_X=373 ARROW_Y=272

# wait_for_splash: sets SPLASH to the program's first window once it shows.
has_a_window() { [[ -n $(game_windows) ]]; }

wait_for_splash() {
    # Windows the game made but nobody shows point at the window manager, not the game.
    wait_until 20 has_a_window ||
        fail "no window appeared (made but not shown: $(xdotool search --pid "$APP_PID" 2>/dev/null | xargs))"
    SPLASH=$(game_windows)
    [[ $(wc -w <<<"$SPLASH") == 1 ]] || fail "more than one window at start: $SPLASH"
}

# enter_game: clicks the splash's arrow and sets BOARD and MENU_H (the menu bar's height: the X
# window of the board holds the menu bar above the 605 x 405 client area).
enter_game() {
    click "$SPLASH" "$ARROW_X" "$ARROW_Y"
    BOARD=$(wait_for_window Tollvane)
    wait_until 5 window_gone "$SPLASH" || fail "the splash stayed after the click on its arrow"
    read_geometry "$BOARD"
    MENU_H=$((GEO_H - 405))
}

# Board client coordinates to the board's X window coordinates.
board_points() {
    local p
    for p in "$@"; do
        printf '%s,%s\n' "${p%,*}" "$((${p#*,} + MENU_H))"
    done
}

# classify FILE CX,CY...: for each board client point, what the picture shows there:
# "face" (the white of a card's face), "background" (the board's own background picture),
# "dark" or "other".
classify() {
    local file=$1
    shift
    paste -d ' ' <(pixels "$file" $(board_points "$@")) <(pixels "$BACKGROUND" "$@") | awk '
        function d(a, b) { return a > b ? a - b : b - a }
        {
            if ($1 >= 235 && $2 >= 235 && $3 >= 235) print "face"
            else if (d($1, $4) <= 16 && d($2, $5) <= 16 && d($3, $6) <= 16) print "background"
            else if ($1 + $2 + $3 < 200) print "dark"
            else print "other"
        }'
}

# A point in the face of every card whatever its picture, for slot S (its strip, for covered
# cards), and the points of the other elements.
slot_point() {
    local s=$1
    echo "$((40 + 74 * ((s - 1) / 5) + 60)),$((5 + 40 * ((s - 1) % 5) + 20))"
}
all_slot_points() {
    local s
    for s in $(seq 1 35); do slot_point "$s"; done
}
# Below the card above it, so only the bottom card of column C shows there.
bottom_point() { echo "$((40 + 74 * ($1 - 1) + 60)),245"; }
readonly STOCK_POINT=291,317 PILE_POINT=370,317 UNDO_POINT=413,352

# The digits the stock counter shows in a board screenshot (tesseract cannot read a lone "0").
counter_text() {
    require_tools tesseract
    convert "$1" -crop "28x20+188+$((339 + MENU_H))" +repage -colorspace Gray -resize 400% \
        -threshold 50% -bordercolor white -border 20 "$1.counter.png"
    tesseract "$1.counter.png" - --psm 7 -c tessedit_char_whitelist=0123456789 2>/dev/null |
        tr -d ' \n'
}

board_shot() { import -window "$BOARD" "$E2E_OUT/$1.png" && echo "$E2E_OUT/$1.png"; }

# what_is NAME POINT: classifies one point of a fresh screenshot of the board.
what_is() { classify "$(board_shot "probe-$1")" "$2"; }

# A fingerprint of what the discard pile shows.
pile_picture() {
    import -window "$BOARD" -crop "72x100+310+$((297 + MENU_H))" rgb:- | md5sum
}

pile_differs_from() { [[ $(pile_picture) != "$1" ]]; }

stock_and_pile() { classify "$(board_shot "$1")" "$STOCK_POINT" "$PILE_POINT" | tr '\n' ' '; }
dealt() { [[ $(stock_and_pile dealing) == "other face " ]]; }

# deal: File, Deal; returns once the deal has turned its first stock card onto the pile. That
# moment shows only when the stock or the pile was empty before.
deal() {
    [[ $(stock_and_pile before-deal) == *background* ]] ||
        fail "deal needs an empty stock or pile to see when the deal is done"
    menu_command "$BOARD" f d
    wait_until 10 dealt || fail "no stock and discard pile after Deal"
}

# turn_and_press: turns a stock card, then clicks the lowest card of each column.
turn_and_press() {
    local before p c
    before=$(pile_picture)
    click "$BOARD" "${STOCK_POINT%,*}" $((${STOCK_POINT#*,} + MENU_H))
    wait_until 5 pile_differs_from "$before" || fail "the stock turned no card"
    for c in $(seq 1 7); do
        p=$(bottom_point "$c")
        click "$BOARD" "${p%,*}" $((${p#*,} + MENU_H))
    done
}

# ---- The help window ---------------------------------------------------------------------------

# open_help KEY: Help and the item's access key (r or a); sets HELP to the window that opens.
open_help() {
    menu_command "$BOARD" h "$1"
    HELP=$(wait_for_window "Quillmark - Help")
}

# close_help: its OK button, 127 x 23 at 300,270.
close_help() {
    click "$HELP" 363 281
    wait_until 5 window_gone "$HELP" || fail "OK did not close the help window"
}

# The inside of the help window's text box (281 x 292 at 5,8), left of its scroll bar.
help_text_box() { convert "$1" -crop 258x286+7+10 +repage "$2"; }

# expect_help_text SHOT FILE NAME: the text box starts with the file's first two lines of text.
expect_help_text() {
    local box="$1.text.png" expected seen
    help_text_box "$1" "$box"
    expected=$(grep -v '^[[:space:]]*$' "$2" | head -n 2 | tr -s ' \t\r\n' '    ' | sed 's/ $//')
    seen=$(ocr "$box" --psm 6)
    [[ $seen == "$expected"* ]] ||
        fail "the $3 view shows \"${seen:0:80}...\", expected it to start with \"$expected\""
}

# expect_empty_help_text SHOT NAME: nothing but the box's own colour inside the text box.
expect_empty_help_text() {
    local box="$1.text.png" colours
    help_text_box "$1" "$box"
    colours=$(convert "$box" -format '%k' info:)
    [[ $colours == 1 ]] || fail "the $2 text box is not empty ($colours colours in it)"
}
