#!/usr/bin/env bash
# The game finds its files beside itself wherever its folder is: a folder whose path has spaces
# and non-ASCII letters, and a copy without its SOUND folder, where it plays silently.
source "$(dirname "$0")/lib.sh"

start_display
start_window_manager

# play_a_little: deals, turns a stock card and tries the bottom cards; the board must follow.
play_a_little() {
    deal
    local dealt_shot faces
    dealt_shot=$(board_shot dealt)
    faces=$(classify "$dealt_shot" $(all_slot_points) | grep -c '^face$' || true)
    [[ $faces == 35 ]] || fail "$faces of the 35 slots show a card after Deal"
    turn_and_press
    game_running || fail "the game ended while playing"
}

exit_game() {
    menu_command "$BOARD" f e
    wait_exit 10
    [[ $EXIT_STATUS == 0 ]] || fail "File, Exit ended the game with status $EXIT_STATUS"
}

# openbox gives a window without an icon of its own its default one; the splash has none.
icon_of() { xprop -id "$1" _NET_WM_ICON | md5sum; }

# Spaces, accented Latin letters, a dash and CJK in one path.
odd="$E2E_TMP/Jeux de cartes/Tollvane – Ærøskøbing ü 遊戲"
mkdir -p "$odd"
cp -R "$E2E_RUNTIME_DIR/." "$odd/"
start_game "$odd/tollvane"
wait_for_splash
wait_until 10 sound_was_played || fail "no splash sound from $odd/SOUND"
no_icon=$(icon_of "$SPLASH")
enter_game
[[ $(icon_of "$BOARD") != "$no_icon" ]] || fail "the board has no icon: SOUND/tollvane.ico was not read"
menu_command "$BOARD" h r
HELP=$(wait_for_window "Quillmark - Help")
expect_help_text "$(shot "$HELP" odd-path-rules)" "$odd/rules.txt" rules
click "$HELP" 363 281
wait_until 5 window_gone "$HELP" || fail "OK did not close the help window"
play_a_little
board_shot odd-path-played >/dev/null
exit_game
note "from \"$odd\": sound, icon, rules text, play and Exit"

silent="$E2E_TMP/no sound"
mkdir -p "$silent"
cp -R "$E2E_RUNTIME_DIR/." "$silent/"
rm -rf "$silent/SOUND"
rm -f "$E2E_OUT/sound.raw"
start_game "$silent/tollvane"
wait_for_splash
no_icon=$(icon_of "$SPLASH")
enter_game
[[ $(icon_of "$BOARD") == "$no_icon" ]] || fail "the board has an icon although SOUND/tollvane.ico is gone"
play_a_little
board_shot silent-played >/dev/null
exit_game
sound_was_played && fail "a sound played without the SOUND folder"
note "without SOUND: no icon, silent, playable, Exit with status 0"
