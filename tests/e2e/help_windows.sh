#!/usr/bin/env bash
# The Help menu's three windows open over the board with their titles and sizes, show what they
# should, and close; the board's close button then ends the game.
source "$(dirname "$0")/lib.sh"

start_display
start_window_manager
start_game "$E2E_RUNTIME_DIR/tollvane"
wait_for_splash
enter_game

# open_and_measure_help KEY: opens the help window and checks its size and place.
open_and_measure_help() {
    open_help "$1"
    expect_client_size "$HELP" "help window ($1)" 441 305
    expect_centred "$HELP" "help window ($1)"
}

close_with_ok() {
    close_help
    [[ $(game_windows) == "$BOARD" ]] || fail "windows left besides the board: $(game_windows)"
}

open_and_measure_help r
rules=$(shot "$HELP" help-rules)
expect_help_text "$rules" "$E2E_RUNTIME_DIR/rules.txt" rules
close_with_ok

open_and_measure_help a
about=$(shot "$HELP" help-about)
expect_help_text "$about" "$E2E_RUNTIME_DIR/orvik.txt" about
close_with_ok
note "Help, Rules and Help, About: \"Quillmark - Help\" 441x305 with the right text; OK closes it"

menu_command "$BOARD" h e
EXAMPLE=$(wait_for_window Example)
expect_client_size "$EXAMPLE" example 349 316
expect_centred "$EXAMPLE" example
shot "$EXAMPLE" example >/dev/null
[[ $(managed_windows | sort) == $(printf '%s\n' "$BOARD" "$EXAMPLE" | sort) ]] ||
    fail "unexpected windows with the example open: $(managed_windows)"
focus "$EXAMPLE"
xdotool key alt+F4 # the window manager's close, as the title bar's close button
wait_until 5 window_gone "$EXAMPLE" || fail "the example viewer did not close"
note "Help, Example: \"Example\" 349x316; the window manager's close closes it"

focus "$BOARD"
xdotool key alt+F4
wait_exit 10
[[ $EXIT_STATUS == 0 ]] || fail "closing the board ended the game with status $EXIT_STATUS"
[[ -z $(managed_windows) ]] || fail "windows left after closing the board: $(managed_windows)"
note "closing the board: status 0, no window left"
