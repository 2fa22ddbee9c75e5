#!/usr/bin/env bash
# The real program with a FIFO where each sound and text file belongs, no writer ever coming:
# it starts, plays, shows the rules, the about text and the example, and ends on File, Exit in
# its normal time. Each FIFO read as a file would have waited for a writer for ever: the dealing
# sound's before any window showed, the splash sound's on the sound thread and then at exit,
# the texts' when their view opened. Run with the end-to-end tests' environment (E2E_*).
source "$E2E_SOURCE_DIR/tests/e2e/lib.sh"

start_display
start_window_manager

copy="$E2E_TMP/program with FIFOs"
mkdir -p "$copy"
cp -R "$E2E_RUNTIME_DIR/." "$copy/"
for file in SOUND/26.WAV SOUND/DEALSOFT.WAV SOUND/APPLAUS.WAV rules.txt orvik.txt; do
    rm -f "$copy/$file"
    mkfifo "$copy/$file"
done

start_game "$copy/tollvane"
started=$SECONDS
wait_for_splash
enter_game
note "splash and board up in $((SECONDS - started)) s"

deal
turn_and_press
input_handled "$BOARD"
note "dealt, turned a stock card and pressed every bottom card"

for view in r a; do
    open_help "$view"
    expect_empty_help_text "$(shot "$HELP" "help-$view")" "help ($view)"
    close_help
done
note "Help, Rules and Help, About: an empty text, as for a missing file"

menu_command "$BOARD" h e
EXAMPLE=$(wait_for_window Example)
focus "$EXAMPLE"
xdotool key alt+F4
wait_until 5 window_gone "$EXAMPLE" || fail "the example viewer did not close"
note "Help, Example opened and closed"

asked=$SECONDS
menu_command "$BOARD" f e
wait_exit 10
[[ $EXIT_STATUS == 0 ]] || fail "File, Exit ended the game with status $EXIT_STATUS"
sound_was_played && fail "a sound played from a FIFO"
note "File, Exit: status 0 after $((SECONDS - asked)) s; no sound played"
for file in SOUND/26.WAV SOUND/DEALSOFT.WAV SOUND/APPLAUS.WAV rules.txt orvik.txt; do
    [[ -p $copy/$file ]] || fail "$file is no longer the FIFO"
done
