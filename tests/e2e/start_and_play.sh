#!/usr/bin/env bash
# From the splash to the board, a deal, the stock turned to the end, a play taken back with the
# undo button, and File, Exit; the sounds are checked at a sound server's output.
source "$(dirname "$0")/lib.sh"

# The sound goes to a private sound server whose one output is a null sink, recorded from its
# monitor: the test hears what reached the output, whichever way the program talks to the server.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    -L "module-null-sink sink_name=e2e rate=44100 channels=1" -L module-native-protocol-unix \
    >"$E2E_OUT/pulseaudio.log" 2>&1 &
background_pids+=($!)
wait_until 10 pactl info >/dev/null 2>&1 || fail "the private sound server did not start"
parec -d e2e.monitor --format=s16le --rate=44100 --channels=1 --latency-msec=20 \
    >"$E2E_OUT/heard.raw" 2>"$E2E_OUT/parec.log" &
background_pids+=($!)

# heard_mark: how much has been recorded so far, for sounds_heard_since.
heard_mark() { echo $(($(stat -c %s "$E2E_OUT/heard.raw") / 2 * 2)); }
# sounds_heard_since MARK: one line per separate sound recorded after MARK, its length in
# milliseconds; 50 ms below -40 dB part two sounds.
sounds_heard_since() {
    tail -c +$(($1 + 1)) "$E2E_OUT/heard.raw" | od -An -v -t d2 -w2 | awk '
        function close_sound() { if (on) print int((last - first + 1) / 44.1); on = 0 }
        { n++; v = $1 < 0 ? -$1 : $1
          if (v > 328) { if (!on) first = n; on = 1; last = n }
          else if (on && n - last > 2205) close_sound() }
        END { close_sound() }'
}
heard_something_since() { [[ -n $(sounds_heard_since "$1") ]]; }

start_display
start_window_manager
watch_client_list
"$E2E_RUNTIME_DIR/tollvane" >"$E2E_OUT/app.log" 2>&1 &
APP_PID=$!
note "game started with the private sound server (pid $APP_PID)"

wait_for_splash
expect_client_size "$SPLASH" splash 410 311
expect_centred "$SPLASH" splash
[[ $(managed_windows) == "$SPLASH" ]] || fail "the splash is not the only window: $(managed_windows)"
shot "$SPLASH" splash >/dev/null
wait_until 10 heard_something_since 0 || fail "the splash played no sound"

# The program sets the pointer's shape once it has handled the motion: each wait below ends on a
# change of shape, which also proves every input sent before the motion was handled.
is_hand() { [[ $(cursor_shape) == "32x32 hot 12,9 "* ]]; }
pointer_over "$SPLASH" "$ARROW_X" "$ARROW_Y"
wait_until 10 is_hand || fail "the pointer over the arrow is not the 32x32 hand: $(cursor_shape)"
hand=$(cursor_shape)
# Just left of the hot spot.
pointer_over "$SPLASH" 340 272
wait_until 10 cursor_is_not "$hand" || fail "the hand stays outside the arrow's hot spot"
normal=$(cursor_shape)
note "pointer on the splash: $normal; over the arrow: $hand"

click "$SPLASH" 100 100
pointer_over "$SPLASH" "$ARROW_X" "$ARROW_Y"
wait_until 10 cursor_is "$hand"
window_gone "$SPLASH" && fail "a click beside the arrow closed the splash"
cursor_is "$hand" || fail "after a click beside the arrow the splash no longer answers the pointer"
[[ $(windows_ever_managed) == "$SPLASH" ]] || fail "another window mapped while the splash showed"

sound_over() {
    local mark
    mark=$(heard_mark)
    sleep 0.2
    [[ -z $(sounds_heard_since "$mark") ]]
}

enter_game
expect_client_size "$BOARD" "board with its menu bar" 605 $((405 + MENU_H))
((MENU_H >= 10 && MENU_H <= 60)) || fail "implausible menu bar height $MENU_H"
expect_centred "$BOARD" board
[[ $(managed_windows) == "$BOARD" ]] || fail "the board is not the only window: $(managed_windows)"
actions=$(xprop -id "$BOARD" _NET_WM_ALLOWED_ACTIONS)
[[ $actions != *RESIZE* && $actions != *MAXIMIZE* ]] || fail "the board can be resized: $actions"

start=$(board_shot board-start)
# The background's dark top edge is the first row below the menu bar.
read -r r g b < <(pixels "$start" "300,$MENU_H")
((r + g + b < 300)) || fail "the board's background does not start right below the menu bar"
read -r r g b < <(pixels "$start" "300,$((MENU_H - 1))")
((r + g + b >= 300)) || fail "the board's background starts above row $MENU_H"
[[ $(classify "$start" $(all_slot_points) | sort -u) == background ]] ||
    fail "slots show something before the first deal"
[[ $(classify "$start" "$STOCK_POINT" "$PILE_POINT" "$UNDO_POINT" | tr '\n' ' ') == "other background background " ]] ||
    fail "at start the stock must show its back, the pile and the undo button nothing"
[[ $(counter_text "$start") == 52 ]] || fail "the counter reads \"$(counter_text "$start")\" at start"
note "client area 605x405 below a $MENU_H px menu bar; background, empty slots, the stock's back, \"52\""

# Let the splash's sound end, so that whatever is heard from here on is the deal's.
wait_until 10 sound_over || fail "the splash's sound never ended"
mark=$(heard_mark)
deal
wait_until 5 heard_something_since "$mark" || fail "the deal played no sound"
dealt_shot=$(board_shot board-dealt)
faces=$(classify "$dealt_shot" $(all_slot_points) | grep -c '^face$' || true)
[[ $faces == 35 ]] || fail "$faces of the 35 slots show a card after Deal"
[[ $(classify "$dealt_shot" "$UNDO_POINT") == background ]] || fail "the undo button shows after Deal"
[[ $(counter_text "$dealt_shot") == 16 ]] || fail "the counter reads \"$(counter_text "$dealt_shot")\" after Deal"
note "Deal: 35 cards, the stock, the discard pile and \"16\" show"

stock_x=${STOCK_POINT%,*} stock_y=$((${STOCK_POINT#*,} + MENU_H))
wait_until 5 sound_over || fail "the deal's sound never ended"
mark=$(heard_mark)
for turn in $(seq 1 16); do
    before=$(pile_picture)
    turn_mark=$(heard_mark)
    click "$BOARD" "$stock_x" "$stock_y"
    wait_until 5 pile_differs_from "$before" || fail "stock click $turn turned no card"
    # One voice: the next card's sound cuts this one, also before any of it is out, which on a
    # loaded machine can take longer than the card takes to show. So each is heard out first.
    wait_until 5 heard_something_since "$turn_mark" || fail "stock click $turn played no sound"
    wait_until 5 sound_over || fail "the sound of stock click $turn never ended"
    if ((turn == 15)); then
        [[ $(what_is stock-15 "$STOCK_POINT") == other ]] || fail "the stock went after 15 cards"
    fi
done
stock_gone() { [[ $(what_is stock-16 "$STOCK_POINT") == background ]]; }
wait_until 5 stock_gone || fail "the stock still shows after sixteen cards"
before=$(pile_picture)
click "$BOARD" "$stock_x" "$stock_y"
input_handled "$BOARD"
[[ $(pile_picture) == "$before" ]] || fail "a click where the stock was turned a card"
note "sixteen stock clicks turned sixteen cards and the stock disappeared"
# Each card turned played the short dealing sound (under 0.1 s), none of the long ones (a second
# and more); a stall of the sound stream may split one in two, so more is allowed, fewer not.
heard=$(sounds_heard_since "$mark" | tr '\n' ' ')
note "sounds heard while turning the stock (ms): $heard"
(($(wc -w <<<"$heard") >= 16)) || fail "sixteen cards turned but only these sounds were heard: $heard"
for ms in $heard; do
    ((ms <= 300)) || fail "a sound of $ms ms while turning the stock is not the dealing sound"
done

# A new game, played until some bottom card fits the pile, so that the undo button shows.
deal
undo_shown=
for round in $(seq 0 16); do
    bottoms_before=$(classify "$(board_shot round-$round)" $(for c in $(seq 1 7); do bottom_point "$c"; done) | grep -c face || true)
    for c in $(seq 1 7); do
        p=$(bottom_point "$c")
        click "$BOARD" "${p%,*}" $((${p#*,} + MENU_H))
    done
    input_handled "$BOARD"
    after=$(board_shot round-$round-played)
    if [[ $(classify "$after" "$UNDO_POINT") == dark ]]; then
        undo_shown=1
        break
    fi
    before=$(pile_picture)
    click "$BOARD" "$stock_x" "$stock_y"
    wait_until 5 pile_differs_from "$before" || fail "the stock turned no card"
done
[[ -n $undo_shown ]] || fail "no card could be played in a whole game, or the undo button never showed"
bottoms_after=$(classify "$after" $(for c in $(seq 1 7); do bottom_point "$c"; done) | grep -c face || true)
((bottoms_after < bottoms_before)) || fail "the undo button shows but no bottom card left its column"
note "played $((bottoms_before - bottoms_after)) card(s) in round $round; the undo button shows"

undo_x=${UNDO_POINT%,*} undo_y=$((${UNDO_POINT#*,} + MENU_H))
pointer_over "$BOARD" 150 $((330 + MENU_H))
wait_until 10 cursor_is "$normal" || fail "the pointer on the board is not the normal one: $(cursor_shape)"
pointer_over "$BOARD" "$undo_x" "$undo_y"
wait_until 10 cursor_is "$hand" ||
    fail "the pointer over the undo button is not the splash's hand: $(cursor_shape)"
note "pointer on the board: the normal one; over the undo button: the hand"

click "$BOARD" "$undo_x" "$undo_y"
undone_ok() {
    local file
    file=$(board_shot undone)
    [[ $(classify "$file" "$UNDO_POINT") == background ]] &&
        [[ $(classify "$file" $(for c in $(seq 1 7); do bottom_point "$c"; done) | grep -c face) == $((bottoms_after + 1)) ]]
}
wait_until 5 undone_ok || fail "undo did not put the card back and hide its button"
note "undo put the last card back and hid its button"

menu_command "$BOARD" f e
wait_exit 10
[[ $EXIT_STATUS == 0 ]] || fail "File, Exit ended the game with status $EXIT_STATUS"
[[ -z $(managed_windows) ]] || fail "windows left after Exit: $(managed_windows)"
note "File, Exit: status 0, no window left"
