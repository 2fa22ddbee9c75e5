#!/usr/bin/env bash
# The game as a native Wayland client under weston. Weston's headless backend has no seat, so
# nothing there is ever activated (the splash, which plays its sound on activation, stays
# silent); the game is played under weston's X11 backend on a private Xvfb instead, which gives
# weston a seat, and the headless backend only shows that the splash comes up. Window sizes are
# read from weston's own scene graph (weston-debug), pictures with weston-screenshooter. The game
# is driven from inside (tests/reliability's playthrough driver): Wayland lets no other client
# inject input.
source "$(dirname "$0")/lib.sh"
require_tools weston weston-debug weston-screenshooter

playthrough=$E2E_BUILD_DIR/tests/reliability/tollvane_playthrough
[[ -x $playthrough ]] || fail "$playthrough is missing"
export QT_QPA_PLATFORM=wayland

# A plain background and no panel, so that screenshots show the windows and little else.
cat >"$E2E_TMP/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff306090
panel-position=none
# The desktop fades in after start-up: a picture taken meanwhile is dimmed.
startup-animation=none
animation=none
close-animation=none
focus-animation=none
EOF

# start_weston BACKEND: a weston on its own socket; sets WAYLAND_DISPLAY.
start_weston() {
    local socket=tollvane-$1-$$
    weston --backend="$1-backend.so" --use-pixman --socket="$socket" --width=1280 --height=800 \
        --debug --config="$E2E_TMP/weston.ini" >"$E2E_OUT/weston-$1.log" 2>&1 &
    background_pids+=($!)
    wait_until 10 test -S "$XDG_RUNTIME_DIR/$socket" || fail "weston ($1) did not start"
    export WAYLAND_DISPLAY=$socket
    # Ready for clients once the shell has drawn its background.
    wait_until 10 scene_has 'background for output' || fail "weston's shell did not start"
}
scene() { timeout 5 weston-debug scene-graph 2>/dev/null; }
scene_has() { scene | grep -q "$1"; }

# The client sizes of the game's top-level windows, "TITLE|W H" per line: the opaque part of
# each view, which is the client area inside the title bar that Qt draws itself.
client_sizes() {
    scene | awk '
        /role xdg_toplevel/ { match($0, /top-level window \047[^\047]*\047/); t = substr($0, RSTART + 18, RLENGTH - 19); next }
        t != "" && /opaque: \(/ { gsub(/[(),\[\]:]/, " "); print t "|" $5 - $2, $6 - $3; t = "" }'
}

# hold MOMENT: starts the driver, which holds at MOMENT; sets HOLD_PID.
hold() {
    "$playthrough" --folder "$E2E_RUNTIME_DIR" --mode "hold:$1" >"$E2E_OUT/hold-$1.log" 2>&1 &
    HOLD_PID=$!
    wait_until 20 grep -q "^holding $1" "$E2E_OUT/hold-$1.log" || fail "the driver did not reach $1"
}
release() { stop_pid "$HOLD_PID"; HOLD_PID=; }

# shoot NAME: a screenshot of the whole output into $E2E_OUT/NAME.png.
shoot() {
    local dir=$E2E_TMP/shots
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && timeout 10 weston-screenshooter >/dev/null 2>&1) || fail "no screenshot"
    mv "$dir"/*.png "$E2E_OUT/$1.png"
}

# window_shows TITLE W H: a window titled TITLE (any title when TITLE is empty) has that client
# size in the scene now.
window_shows() {
    client_sizes | awk -F'|' -v t="$1" -v s="$2 $3" '
        (t == "" || $1 == t) && $2 == s { found = 1 }
        END { exit !found }'
}

# expect_window TITLE W H: a window titled TITLE (or any) shows with that client size. The
# driver says it holds as soon as Qt has shown the window; the compositor's scene follows a
# moment later.
expect_window() {
    wait_until 10 window_shows "$@" ||
        fail "no window '$1' of $2 x $3; there are: $(client_sizes | tr '\n' ';')"
    note "${1:-a window}: $2 x $3"
}

# board_in_scene: sets MENU_H once the scene holds the board, 605 wide with a menu bar above its
# 405 high client area.
board_in_scene() {
    MENU_H=$(client_sizes | awk -F'[| ]' '$1 == "Tollvane" && $2 == 605 { print $3 - 405 }')
    [[ -n $MENU_H ]] && ((MENU_H > 10 && MENU_H < 40))
}

# protocol LOG: a client's protocol log (WAYLAND_DEBUG) as libwayland 1.21 writes it; 1.23
# (Debian 13) names objects "wl_surface#N" instead of "wl_surface@N".
protocol() { sed -E 's/([a-z0-9_])#([0-9]+)/\1@\2/g' "$1"; }

# toplevels LOG: "TITLE|W H|wl_surface@N|PARENT TITLE|PARENT W H" for each top-level window that
# a client's protocol log (WAYLAND_DEBUG) titles, in that order; W H is its first smallest size,
# the client area's (Qt 6.8 sends it again with its own title bar added).
toplevels() {
    protocol "$1" | awk '
        function id(s) { match(s, /@[0-9]+/); return substr(s, RSTART + 1, RLENGTH - 1) }
        / -> xdg_wm_base@[0-9]+\.get_xdg_surface\(/ { split($0, a, "new id "); surf[id(a[2])] = id(substr(a[2], index(a[2], ",")))
        }
        / -> xdg_surface@[0-9]+\.get_toplevel\(/ { n = id(substr($0, index($0, "new id"))); of[n] = surf[id($0)]; parent[n] = ""; size[n] = ""; title[n] = "" }
        / -> xdg_toplevel@[0-9]+\.set_parent\(/ { parent[id($0)] = id(substr($0, index($0, "(")))
        }
        / -> xdg_toplevel@[0-9]+\.set_min_size\(/ { n = id($0); s = substr($0, index($0, "(") + 1); sub(/\).*/, "", s); sub(/, /, " ", s); if (size[n] == "") size[n] = s }
        / -> xdg_toplevel@[0-9]+\.set_title\(/ {
            n = id($0); t = substr($0, index($0, "(\"") + 2); sub(/"\)$/, "", t); title[n] = t
            p = parent[n]
            print t "|" size[n] "|wl_surface@" of[n] "|" (p == "" ? "" : title[p]) "|" (p == "" ? "" : size[p])
        }'
}

# expect_owned_by_board LOG TITLE WIDTH: the client told the compositor that its window TITLE
# of that width is transient for the board (605 wide), the window it blocks.
expect_owned_by_board() {
    toplevels "$1" | awk -F'|' -v t="$2" -v w="$3" '
        $1 == t && $2 ~ ("^" w " ") && $4 == "Tollvane" && $5 ~ /^605 / { found = 1 }
        END { exit !found }' ||
        fail "the '$2' window is not transient for the board: $(toplevels "$1" | tr '\n' ';')"
    note "$2: set_parent with the board"
}

# views: "TITLE|X1 Y1 X2 Y2" for each top-level window in weston's scene, the front one first.
views() {
    scene | awk '
        /role xdg_toplevel/ { match($0, /top-level window \047[^\047]*\047/); t = substr($0, RSTART + 18, RLENGTH - 19); next }
        t != "" && /position: \(/ { gsub(/[(),]/, " "); print t "|" $2, $3, $5, $6; t = "" }'
}

# click_board_expect_front LOG NAME: a click on a free part of the board, which the window in
# front blocks (the client's protocol log LOG names the board's surface). Weston stacks a
# window above its parent, so the blocking window stays in front instead of vanishing behind a
# board that answers nothing. Weston's X11 backend follows the pointer by its moves inside its
# window: leaving the window and coming back in gives it the true position, so its window is
# moved off the screen's corner first.
click_board_expect_front() {
    local log=$1 name=$2 front board x1 y1 x2 y2 fx1 fy1 fx2 fy2 spot_x spot_y
    front=$(views | head -n 1)
    board=$(views | awk -F'|' '$1 == "Tollvane" { split($2, p, " "); if (p[3] - p[1] > 600) print }')
    [[ -n $board && $front != "$board" ]] || fail "no board behind the $name window: $(views | tr '\n' ';')"
    read -r x1 y1 x2 y2 <<<"${board#*|}"
    read -r fx1 fy1 fx2 fy2 <<<"${front#*|}"
    # Weston places windows at random: a corner of the board that the front window leaves free
    # and the pointer can reach on the X screen.
    local spot
    for spot in "$((x1 + 30)) $((y2 - 30))" "$((x2 - 30)) $((y2 - 30))" \
        "$((x2 - 30)) $((y1 + 60))" "$((x1 + 30)) $((y1 + 60))"; do
        read -r spot_x spot_y <<<"$spot"
        ((spot_x + 1 < SCREEN_W && spot_y + 1 < SCREEN_H)) || continue
        ((spot_x < fx1 || spot_x >= fx2 || spot_y < fy1 || spot_y >= fy2)) && break
        spot_x=
    done
    [[ -n $spot_x ]] || fail "no free part of the board beside the $name window: $(views | tr '\n' ';')"
    local weston_window surface
    weston_window=$(sed -n 's/.*x11 output .*window id \([0-9]*\).*/\1/p' "$E2E_OUT/weston-x11.log")
    surface=$(toplevels "$log" | awk -F'|' '$1 == "Tollvane" && $2 ~ /^605 / { s = $3 } END { print s }')
    xdotool windowmove --sync "$weston_window" 1 1 mousemove --sync 0 0 sleep 0.2 \
        mousemove --sync $((1 + spot_x)) $((1 + spot_y)) sleep 0.2 click 1
    # The press reached the board, as the client itself was told.
    board_pressed() {
        protocol "$log" | awk -v s="$surface" '
            /wl_pointer@[0-9]+\.enter\(/ { on = index($0, s ",") > 0 }
            /wl_pointer@[0-9]+\.button\(.*, 272, 1\)/ && on { found = 1 }
            END { exit !found }'
    }
    wait_until 5 board_pressed || fail "the click on the board at $spot_x,$spot_y did not reach it"
    [[ $(views | head -n 1) == "$front" ]] ||
        fail "after a click on the board the front window is $(views | head -n 1)"
    shoot "$name-after-board-click"
    note "$name window still in front after a click on the board at $spot_x,$spot_y"
}

# The splash under the headless backend: it comes up, at its size.
start_weston headless
hold splash
expect_window Welcome 410 311
shoot headless-splash
release
stop_pid "${background_pids[-1]}"
unset 'background_pids[-1]'

start_display
start_weston x11

hold splash
expect_window Welcome 410 311
shoot splash
# The picture is drawn at its own size from the client area's top-left corner.
read -r x y < <(scene | awk '/Welcome/ { f = 1 } f && /opaque: \(/ { gsub(/[(),\[\]:]/, " "); print $2, $3; exit }')
convert "$E2E_OUT/splash.png" -crop "410x310+$x+$y" +repage "$E2E_OUT/splash-client.png"
diff=$({ compare -metric RMSE "$E2E_OUT/splash-client.png" \
    "$E2E_SOURCE_DIR/assets/windows/splash.png" null: 2>&1 || true; } | sed 's/.*(\(.*\))/\1/')
note "splash picture against its file: RMSE $diff"
awk -v d="$diff" 'BEGIN { exit !(d < 0.02) }' || fail "the splash does not show its picture (RMSE $diff)"
release

hold deal-pause
wait_until 10 board_in_scene ||
    fail "no board of 605 x 405 below a menu bar; there are: $(client_sizes | tr '\n' ';')"
note "Tollvane: 605 x $((405 + MENU_H))"
shoot board
release

WAYLAND_DEBUG=1 hold help
expect_window "" 441 305
shoot help
expect_owned_by_board "$E2E_OUT/hold-help.log" "Quillmark - Help" 441
click_board_expect_front "$E2E_OUT/hold-help.log" help
release

WAYLAND_DEBUG=1 hold applause
expect_window "" 309 131
shoot win
expect_owned_by_board "$E2E_OUT/hold-applause.log" Tollvane 309
click_board_expect_front "$E2E_OUT/hold-applause.log" win
release

# A whole game: deal, moves, an undo, a win, both help texts, the example, Exit.
# Its protocol log shows the example window's parent, which no hold reaches. In a sanitizer
# build, whose leak check runs at this exit, each allocation's stack is unwound in full, which
# lets the check name a block that Mesa's driver leaves (tests/e2e/lsan.supp).
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:fast_unwind_on_malloc=0} WAYLAND_DEBUG=1 \
    "$playthrough" --folder "$E2E_RUNTIME_DIR" --mode play >"$E2E_OUT/play.log" \
    2>"$E2E_OUT/play-protocol.log" ||
    fail "the game could not be played on Wayland: $(cat "$E2E_OUT/play.log")" \
        "$(grep -v '^\[' "$E2E_OUT/play-protocol.log" | tail -n 20)"
grep -q 'wins=1' "$E2E_OUT/play.log" && grep -q 'messages=0' "$E2E_OUT/play.log" ||
    fail "the play-through did not win cleanly: $(cat "$E2E_OUT/play.log")"
# The help window's text is there as soon as the window shows, whenever the compositor activates it.
grep -q 'rules_chars=[1-9]' "$E2E_OUT/play.log" ||
    fail "the help window showed no rules: $(cat "$E2E_OUT/play.log")"
note "played on Wayland: $(cat "$E2E_OUT/play.log")"
expect_owned_by_board "$E2E_OUT/play-protocol.log" Example 349

# Large fonts: only the message box, which stays until answered.
QT_FONT_DPI=120 "$E2E_RUNTIME_DIR/tollvane" >"$E2E_OUT/large-fonts.log" 2>&1 &
large=$!
background_pids+=($large)
# Up once a window of the game's has its title and has drawn its client area.
drawn_window() { [[ -n $(client_sizes) ]]; }
wait_until 15 drawn_window || fail "nothing came up at 120 dpi"
shoot large-fonts
titles=$(client_sizes | cut -d'|' -f1)
[[ $titles == Tollvane ]] || fail "at 120 dpi expected only the message box, found: $titles"
alive "$large" || fail "the game ended before its message was answered"
note "large fonts refused under Wayland"
