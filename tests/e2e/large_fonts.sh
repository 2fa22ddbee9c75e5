#!/usr/bin/env bash
# A display set to large fonts (Xft.dpi 120): the game shows its refusal and nothing else, and OK
# ends it.
source "$(dirname "$0")/lib.sh"
require_tools xrdb

readonly MESSAGE="Your video display is set to LARGE FONTS. This application requires a setting of Small Fonts. Right click on your desktop, select PROPERTIES,then SETTINGS. Change Fonts from Large to Small, then click on the APPLY button."

start_display
# Xvfb runs with -noreset, so the resource stays set while no client is connected.
echo 'Xft.dpi: 120' | xrdb -merge
[[ $(xrdb -query) == *"Xft.dpi:"*120* ]] || fail "xrdb did not take Xft.dpi"
start_window_manager
watch_client_list
start_game "$E2E_RUNTIME_DIR/tollvane"

wait_until 20 has_a_window || fail "no window appeared"
BOX=$(window_titled Tollvane) || fail "the first window is not titled \"Tollvane\": $(game_windows)"
[[ $(managed_windows) == "$BOX" ]] || fail "the message box is not the only window: $(managed_windows)"
read_geometry "$BOX"
note "message box ${GEO_W}x${GEO_H} titled \"Tollvane\""
seen=$(ocr "$(shot "$BOX" message)" --psm 6)
[[ $seen == *"$MESSAGE"* ]] || fail "the message box reads \"$seen\""
note "the message box shows the large-font text"

focus "$BOX"
xdotool key Return # OK is the only button
wait_exit 10
[[ $EXIT_STATUS == 0 ]] || fail "the game ended with status $EXIT_STATUS after OK"
note "OK ended the game with status 0"
[[ $(windows_ever_managed) == "$BOX" ]] ||
    fail "windows other than the message box were shown: $(windows_ever_managed)"
sound_was_played && fail "a sound played although the game refused to start"
note "no other window was ever shown and no sound played"
