#!/usr/bin/env bash
# A short game from the keyboard alone, on a known deal whose first free card fits: Enter on the
# splash, Alt+F D to deal, Tab and the arrows to move the focus (its mark checked on screen), Space
# to try the free cards until one fits, the undo button and the stock through keys, and Alt+F E to
# leave.
source "$(dirname "$0")/lib.sh"

start_display
start_window_manager
start_game "${E2E_SCRIPTED_GAME:?E2E_SCRIPTED_GAME names the game with a known deal}"
wait_for_splash
focus "$SPLASH"
xdotool key Return
BOARD=$(wait_for_window Tollvane)
wait_until 5 window_gone "$SPLASH" || fail "Enter did not close the splash"
read_geometry "$BOARD"
MENU_H=$((GEO_H - 405))
note "Enter on the splash opened the board"

deal
focus "$BOARD"

# The dark band of the focus mark lies in the two-pixel gap left of a column's cards.
mark_x() { echo $((40 + 74 * ($1 - 1) - 2)); }
marked() { [[ $(classify "$(board_shot "$2")" "$(mark_x "$1"),$3") == dark ]]; }
undo_shows() { [[ $(what_is undo "$UNDO_POINT") == dark ]]; }
pile_is() { [[ $(pile_picture) == "$1" ]]; }
counter_reads() { [[ $(counter_text "$(board_shot counter)") == "$1" ]]; }

marked 1 no-focus 215 && fail "a focus mark shows before any key moved the focus"
xdotool key Tab
wait_until 5 marked 1 tab 215 || fail "Tab put no mark around the first column's free card"
note "Tab: the mark shows around the first column's free card"
xdotool key Right
wait_until 5 marked 2 right 215 || fail "Right did not move the mark to the second column"
xdotool key Left
wait_until 5 marked 1 left 215 || fail "Left did not move the mark back"

# Space on each free card in turn, left to right; when none fits, Down, Space to turn a stock card
# and back up to the first column. A key after Space shows that Space has been handled: the mark
# moves, or the pile has changed.
column=1 played=
counter=16
for attempt in $(seq 1 200); do
    before=$(pile_picture)
    if ((column < 7)); then probe=Right next=$((column + 1)); else probe=Left next=6; fi
    xdotool key space "$probe"
    handled() { pile_differs_from "$before" || marked "$next" probe 215; }
    wait_until 5 handled || fail "neither a play nor a focus move after Space and $probe"
    if pile_differs_from "$before"; then
        played=$column
        break
    fi
    column=$next
    [[ $probe == Left ]] || continue
    ((counter > 0)) || break
    xdotool key Down space
    wait_until 5 pile_differs_from "$before" || fail "Space on the stock turned no card"
    counter=$((counter - 1))
    wait_until 5 counter_reads "$counter" || fail "the counter does not read $counter after a stock card"
    xdotool key Up Left Left Left Left Left Left
    column=1
    wait_until 5 marked 1 back 215 || fail "Up and Left did not bring the focus to the first column"
done
[[ -n $played ]] || fail "no card fitted in the known deal"
after_play=$(pile_picture)
wait_until 5 undo_shows || fail "the undo button did not show after a play"
note "Space played the free card of column $played; the undo button shows"
# The focus went to the card the play uncovered, or on to another column.
marked_somewhere() {
    local c y points=()
    for c in $(seq 1 7); do
        for y in 55 95 135 175 215; do points+=("$(mark_x "$c"),$y"); done
    done
    classify "$(board_shot after-play)" "${points[@]}" | grep -q dark
}
wait_until 5 marked_somewhere || fail "no focus mark after the play"

# Down lands on the stock or the undo button, Right then on the undo button.
xdotool key Down Right space
wait_until 5 pile_differs_from "$after_play" || fail "Space on the undo button took nothing back"
pile_is "$before" || fail "the undo left another card on the pile"
wait_until 5 marked "$played" undone 215 || fail "the focus did not go with the card taken back"
[[ $(what_is undo-gone "$UNDO_POINT") == background ]] || fail "the undo button stays after the undo"
note "Down, Right, Space took the play back; the mark is on the card again"

before=$(pile_picture)
xdotool key Down Left space
wait_until 5 pile_differs_from "$before" || fail "Space on the stock turned no card"
wait_until 5 counter_reads $((counter - 1)) || fail "the counter does not read $((counter - 1))"
note "Down, Left, Space turned a stock card: the counter reads $((counter - 1))"

menu_command "$BOARD" f e
wait_exit 10
[[ $EXIT_STATUS == 0 ]] || fail "File, Exit ended the game with status $EXIT_STATUS"
note "Alt+F, E left the game"
