#!/usr/bin/env bash
# The game's sounds through a real PulseAudio, on a display with no window manager: the splash
# sound plays as the splash appears (the splash asks to be activated) and only once; the deal
# arrives whole; a stock card's sound reaches the sink promptly after the click after 5 s of
# silence and in quick play; the server stopped mid-game leaves the game playing silently, and
# started again brings the sound back; with no server at all the game starts and plays silently
# with no message.
source "$(dirname "$0")/lib.sh"

probe=$E2E_BUILD_DIR/bin/tollvane_sink_probe
server=$E2E_SOURCE_DIR/tests/audio/server.sh
sounds=$E2E_SOURCE_DIR/assets/SOUND

start_display
start_game "$E2E_RUNTIME_DIR/tollvane"
wait_for_splash

# Lines of the probe's log since line $1.
since() { tail -n +"$(($1 + 1))" "$E2E_OUT/sound.log"; }
ends_since() { since "$1" | grep -c '^end' || true; }
have_ends() { (($(ends_since "$1") >= $2)); }

# expect_whole MARK WAV WHAT: the first sound since MARK is as long (±5 ms) and as loud (+5 %) as
# WAV, less up to 5 ms of its opening and that opening's energy (what PulseAudio's monitor misses
# when a corked stream starts: see tests/audio).
arrived_whole() {
    local got want
    got=$(since "$1" | grep -m1 '^end')
    want=$("$probe" --wav "$2")
    awk -v g="$got" -v w="$want" -v what="$3" 'BEGIN {
        split(g, a); split(w, b)
        dt = (a[3] - b[3]) / 44.1; de = (a[4] - b[4]) / b[4]
        printf "-- %s: %.1f ms against %.1f ms, energy %+.1f %%\n", what, a[3] / 44.1, b[3] / 44.1, 100 * de
        exit !(dt >= -5 && dt <= 5 && a[4] >= 0.97 * b[6] && de <= 0.05)
    }'
}
expect_whole() { arrived_whole "$@" || fail "$3 did not arrive whole"; }

# The splash sound comes by itself: nothing clicks or focuses the splash.
wait_until 10 have_ends "$SOUND_MARK" 1 || fail "no splash sound without a window manager"
expect_whole "$SOUND_MARK" "$sounds/26.WAV" "the splash sound"
mark=$(wc -l <"$E2E_OUT/sound.log")
# Asked for again while it played, it would have been heard longer above. Asked for just before
# its end, it would reach the sink within the bound the clicks below are held to (150 ms); the
# check after entering the game, from the same mark, catches a later one.
sleep 0.15
[[ $(since "$mark" | grep -c '^onset') == 0 ]] || fail "the splash sound played again"

# The arrow needs the pointer and a focused window without a window manager.
focus "$SPLASH"
enter_game
[[ $(since "$mark" | grep -c '^onset') == 0 ]] || fail "a sound played on entering the game"

mark=$(wc -l <"$E2E_OUT/sound.log")
focus "$BOARD"
deal
wait_until 5 have_ends "$mark" 1 || fail "no dealing sound"
expect_whole "$mark" "$sounds/DEALSOFT.WAV" "the deal"

stock_x=${STOCK_POINT%,*}
stock_y=$(board_points "$STOCK_POINT")
stock_y=${stock_y#*,}
# stock_click: clicks the stock through XTEST and prints the milliseconds from the X server's
# taking the click to the sound's first sample at the sink (each dated to within 3 ms).
stock_click() {
    local m t onset
    read_geometry "$BOARD"
    m=$(wc -l <"$E2E_OUT/sound.log")
    t=$("$E2E_XTEST_CLICK" "$((GEO_X + stock_x))" "$((GEO_Y + stock_y))")
    wait_until 5 have_ends "$m" 1 || fail "no sound for a stock card"
    onset=$(since "$m" | awk '$1 == "onset" { print $2; exit }')
    awk -v a="$onset" -v b="$t" 'BEGIN { printf "%.1f\n", (a - b) / 1e6 }'
}
sleep 5
late=$(stock_click)
note "click to sink after 5 s of silence: $late ms"
quick=()
for _ in 1 2 3 4 5 6; do
    quick+=("$(stock_click)")
    sleep 0.2
done
note "click to sink in quick play: ${quick[*]} ms"
# The 30 ms target is the bench's to measure (bench/README.md). Here: a bound that holds on two
# loaded cores and still fails a game that opens a stream for each sound (186 to 420 ms).
printf '%s\n' "$late" "${quick[@]}" | sort -g | awk '{ v[NR] = $1 } END {
    if (v[(NR + 1) / 2] > 150) { print "median " v[(NR + 1) / 2] " ms"; exit 1 } }' ||
    fail "cards' sounds came late after the click"

# The server goes away mid-game: the game goes on, silently.
"$server" stop "$XDG_RUNTIME_DIR"
note "sound server stopped"
for _ in 1 2 3; do
    before=$(pile_picture)
    click "$BOARD" "$stock_x" "$stock_y"
    wait_until 5 pile_differs_from "$before" || fail "the game stopped answering without a server"
done
game_running || fail "the game ended when the server went away"

# Back again: the next sound plays, without restarting the game.
"$server" start pulseaudio "$XDG_RUNTIME_DIR" >>"$E2E_OUT/sound-server.log" 2>&1 ||
    fail "the sound server did not start again"
mark=$(wc -l <"$E2E_OUT/sound.log")
"$probe" --device t.monitor >>"$E2E_OUT/sound.log" 2>&1 &
background_pids+=($!)
ready_since() { since "$1" | grep -q '^ready'; }
wait_until 10 ready_since "$mark" || fail "the sink probe did not start again"
mark=$(wc -l <"$E2E_OUT/sound.log")
click "$BOARD" "$stock_x" "$stock_y"
wait_until 5 have_ends "$mark" 1 || fail "no sound after the server came back"
expect_whole "$mark" "$sounds/DEALSOFT.WAV" "a stock card after the server came back"
menu_command "$BOARD" f e
wait_exit 10
[[ $EXIT_STATUS == 0 ]] || fail "the game ended with status $EXIT_STATUS"

# No server at all: the game starts, plays and says nothing.
"$server" stop "$XDG_RUNTIME_DIR"
start_game "$E2E_RUNTIME_DIR/tollvane"
wait_for_splash
# A message about the sound would come with the splash's sound, before the splash answers the
# click that enters the game: the check after the deal, which needs that click, proves none came.
[[ $(window_count) == 1 ]] || fail "a second window (a message?) came up without a server"
focus "$SPLASH"
enter_game
focus "$BOARD"
deal
[[ $(window_count) == 1 ]] || fail "a message came up without a server"
menu_command "$BOARD" f e
wait_exit 10
[[ $EXIT_STATUS == 0 ]] || fail "the game ended with status $EXIT_STATUS without a server"
[[ ! -s $E2E_OUT/app.log ]] || { sed 's/^/  game: /' "$E2E_OUT/app.log"; fail "the game printed something without a server"; }
note "sound server e2e passed"
