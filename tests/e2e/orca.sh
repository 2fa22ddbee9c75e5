#!/usr/bin/env bash
# A short game by keys alone under the real screen reader, Orca: its debug output records every
# phrase it speaks (speech goes to speech-dispatcher's silent dummy voice). The game runs with a
# known deal; each key waits for the words Orca must say.
source "$(dirname "$0")/lib.sh"

readonly LAUNCHER=/usr/libexec/at-spi-bus-launcher PYTHON=/usr/bin/python3
require_tools orca script dbus-daemon gsettings speech-dispatcher
[[ -x $LAUNCHER ]] || fail "$LAUNCHER is missing (package at-spi2-core)"
: "${E2E_SCRIPTED_GAME:?E2E_SCRIPTED_GAME names the game with a known deal}"

start_display

# A private session bus for the accessibility bus, dconf, Orca and speech-dispatcher.
{ read -r DBUS_SESSION_BUS_ADDRESS; read -r bus_pid; } < <(dbus-daemon --session --fork \
    --print-address=1 --print-pid=1 2>"$E2E_OUT/dbus.log")
export DBUS_SESSION_BUS_ADDRESS
background_pids+=("$bus_pid")
# speech-dispatcher leaves the session when Orca spawns it: it is ended by its own pid file.
exit_hooks+=('kill "$(cat "$XDG_RUNTIME_DIR"/speech-dispatcher/pid/*.pid 2>/dev/null)" 2>/dev/null')

gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true
gsettings set org.gnome.desktop.interface toolkit-accessibility true
"$LAUNCHER" --launch-immediately >"$E2E_OUT/at-spi.log" 2>&1 &
background_pids+=("$!")
start_window_manager

mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$E2E_TMP/orca"
printf '%s\n' 'AddModule "dummy" "sd_dummy" ""' 'DefaultModule dummy' \
    >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
# Orca block-buffers a debug file: a pseudo-terminal passes each line on at once.
script -q -f -c "orca -u '$E2E_TMP/orca' --debug-file=/dev/tty" "$E2E_OUT/orca.log" \
    >/dev/null 2>&1 </dev/null &
background_pids+=("$!")
orca_ready() { grep -aq "SPEECH OUTPUT" "$E2E_OUT/orca.log" 2>/dev/null; }
wait_until 30 orca_ready || fail "Orca did not start speaking"
note "Orca up"

# What Orca has said since the mark, one phrase a line.
said() { tail -n +"$MARK" "$E2E_OUT/orca.log" | tr -d '\r' | sed -n "s/^.*SPEECH OUTPUT: '\(.*\)' *{.*/\1/p"; }
mark() { MARK=$(($(wc -l <"$E2E_OUT/orca.log") + 1)); }
# Not grep -q: its early exit would fail the pipeline while sed still writes.
heard() { said | grep -F -- "$1" >/dev/null; }
# expect KEYS WORDS...: sends the keys and waits until Orca has said each of the words.
expect() {
    local keys=$1 words
    shift
    mark
    [[ -z $keys ]] || xdotool key --delay 50 $keys
    for words in "$@"; do
        wait_until 10 heard "$words" ||
            fail "after '$keys' Orca did not say \"$words\"; it said: $(said | tr '\n' '|')"
    done
    printf '  %-22s %s\n' "${keys:-(start)}" "$(said | tr '\n' '|')"
}

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mark
start_game "$E2E_SCRIPTED_GAME"
wait_for_splash
expect "" "Start"
expect "Return" "Tollvane"
BOARD=$(wait_for_window Tollvane)
focus "$BOARD"
sleep 1
expect "alt+f" "File menu, Deal"
expect "d" "Ace of Spades on the pile, 16 cards in the stock"
expect "Tab" "2 of Spades" "fits on Ace of Spades"
expect "Right" "7 of Spades" "does not fit on Ace of Spades"
expect "space" "7 of Spades does not fit on Ace of Spades"
expect "Left space" "2 of Spades onto the pile, 3 of Spades free"
expect "Down Right space" "2 of Spades back on the board, Ace of Spades on the pile"
expect "Down Left space" "Ace of Diamonds on the pile, 15 cards left"
expect "alt+h" "Help menu, Rules"
expect "e" "The opening layout" "Scroll the example"
