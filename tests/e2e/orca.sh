#!/usr/bin/env bash
# A short game by keys alone under the real screen reader, Orca: its debug output records every
# phrase it speaks (speech goes to speech-dispatcher's silent dummy voice). The game runs with a
# known deal; each key waits for the words Orca must say.
source "$(dirname "$0")/lib.sh"

readonly LAUNCHER=/usr/libexec/at-spi-bus-launcher PYTHON=/usr/bin/python3
require_tools orca script dbus-daemon gsettings speech-dispatcher
[[ -x $LAUNCHER ]] || fail "$LAUNCHER is missing (package at-spi2-core)"
: "${E2E_SCRIPTED_GAME:?E2E_SCRIPTED_GAME names the game with a known deal}"

# The bound of each step. Each wait ends on what it waits for, so the bound costs nothing when
# the game answers; it is wide because every part of the chain (the game, the accessibility
# bus, Orca, speech-dispatcher) waits for a core on a loaded machine, and 8 s from a key to
# Orca's echo of it has been seen beside two builds.
readonly STEP=30

start_display

# A private session bus for the accessibility bus, dconf, Orca and speech-dispatcher.
{ read -r DBUS_SESSION_BUS_ADDRESS; read -r bus_pid; } < <(dbus-daemon --session --fork \
    --print-address=1 --print-pid=1 2>"$E2E_OUT/dbus.log")
export DBUS_SESSION_BUS_ADDRESS
background_pids+=("$bus_pid")
# speech-dispatcher leaves the session when Orca spawns it: it is ended by its pid file, or found
# by its socket in this test's own folder.
stop_speech() {
    local pid
    for pid in $(cat "$XDG_RUNTIME_DIR"/speech-dispatcher/pid/*.pid 2>/dev/null) \
        $(pgrep -f -- "--socket-path $XDG_RUNTIME_DIR/" 2>/dev/null); do
        kill "$pid" 2>/dev/null || true
    done
}
exit_hooks+=(stop_speech)

gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true
gsettings set org.gnome.desktop.interface toolkit-accessibility true
"$LAUNCHER" --launch-immediately >"$E2E_OUT/at-spi.log" 2>&1 &
background_pids+=("$!")
start_window_manager

mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$E2E_TMP/orca"
# libatspi gives up on a call to the game after 800 ms (15 s after the game first shows) and
# Orca drops what it was about to say. Beside a heavy job the game once took 2.2 s to focus its
# first button, where it takes 26 ms alone: that measures the machine. This Orca waits 10 s per
# call, so a phrase goes missing only when the game does not answer.
cat >"$E2E_TMP/orca/orca-customizations.py" <<'PY'
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
Atspi.set_timeout(10000, 60000)
PY
printf '%s\n' 'AddModule "dummy" "sd_dummy" ""' 'DefaultModule dummy' \
    >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
# Orca block-buffers a debug file: a pseudo-terminal passes each line on at once. Orca refuses to
# start while any process of the same user is named orca (pgrep), and other tests or people on
# the machine may run one: its check is given a pgrep that finds none.
mkdir -p "$E2E_TMP/bin"
printf '#!/bin/sh\nexit 1\n' >"$E2E_TMP/bin/pgrep"
chmod +x "$E2E_TMP/bin/pgrep"
# The dummy voice would play its message through the test's sound server; waiting on it there
# can stall Orca for seconds: speech-dispatcher gets no sound server at all.
script -q -f -c "echo \$\$ >'$E2E_TMP/orca.pid'; PATH='$E2E_TMP/bin':\$PATH PULSE_SERVER=unix:$E2E_TMP/none exec orca -u '$E2E_TMP/orca' --debug-file=/dev/tty" \
    "$E2E_OUT/orca.log" >/dev/null 2>&1 </dev/null &
background_pids+=("$!")
wait_until 10 test -s "$E2E_TMP/orca.pid" || fail "Orca did not start"
background_pids+=("$(cat "$E2E_TMP/orca.pid")")
orca_ready() { grep -aq "SPEECH OUTPUT" "$E2E_OUT/orca.log" 2>/dev/null; }
wait_until 30 orca_ready || fail "Orca did not start speaking"
grep -aq 'orca-customizations.*succeeded' "$E2E_OUT/orca.log" ||
    fail "Orca did not load the test's customizations (its calls' time limit)"
note "Orca up"

# What Orca has said since the mark, one phrase a line.
said() { tail -n +"$MARK" "$E2E_OUT/orca.log" | tr -d '\r' | sed -n "s/^.*SPEECH OUTPUT: '\(.*\)' *{.*/\1/p"; }
mark() { MARK=$(($(wc -l <"$E2E_OUT/orca.log") + 1)); }
# Not grep -q: its early exit would fail the pipeline while sed still writes. The words are an
# extended pattern; a push button is a "push button" to Orca 43 and a "button" to Orca 48.
heard() { said | grep -E -- "$1" >/dev/null; }
readonly BUTTON="(push )?button"
# The board's window: "Tollvane frame" to Orca 43, "Tollvane" to Orca 48.
readonly FRAME="^Tollvane( frame)?\.?$"
# open_menu KEYS WORDS: opens a menu and waits until its popup is there to take the next key, not
# only named: the name is said as the menu is about to show.
open_menu() {
    local before
    before=$(window_count)
    expect "$@"
    wait_until $STEP more_windows_than "$before" || fail "$1 opened no menu"
}
# keys_told PRESSED|RELEASED: the keys Orca was told of since the mark, one key name a line, from
# the line that opens its handling of each, which Orca 43 and 48 write alike.
keys_told() {
    tail -n +"$MARK" "$E2E_OUT/orca.log" | tr -d '\r' |
        sed -n "s/^vvvvv PROCESS ATSPI_KEY_$1_EVENT: '\(.*\)' ([0-9]*) vvvvv.*/\1/p"
}
# told_of PRESSED|RELEASED KEY [COUNT]
told_of() { [[ $(keys_told "$1" | grep -cx -- "$2") -ge ${3:-1} ]]; }
# press KEY: a key as a player types it. Qt holds each key until the screen reader has answered
# for it, and when an answer is late it lets every held key go at once, the Alt of a chord
# after the menu its letter opened: so Alt goes down alone, the letter once Orca has Alt. Qt
# never frees a key it still holds when the game quits, so a chord ends once Orca has its keys.
# With CLOSING set to a window, the key's release waits until that window is gone: Qt also never
# frees a held key whose widget was deleted before the answer came, as the release of a key that
# closed a dialog is. With HOLDING set, the key comes up once Orca has its press, as a player's
# key stays down for a moment: the game's own windows close on the release. A key held so does
# not repeat: a player's moment is shorter than the repeat delay, a wait for Orca on a loaded
# machine is not, and the repeats then reached the window the key had opened (Orca, busy with
# them, took the board's focus as known and never said "Board").
#
# Qt copies each key it holds for the screen reader and passes the copy to its window once the
# answer comes; a copy whose window is gone by then is never freed (88 bytes in libQt6Gui, which
# LeakSanitizer reports). Alt+F4 closes a window by the window manager, which has F4, while the
# game may still hold the Alt: so with CLOSING, F4 waits until the game has its Alt back (its
# presses are in app.log).
CLOSING=
HOLDING=
game_presses() { grep -c "^key press $1\$" "$E2E_OUT/app.log" || true; }
game_has() { (($(game_presses "$1") > $2)); }
press() {
    local key=${1#alt+} alts
    [[ $1 == alt+* ]] && {
        alts=$(game_presses 1000023)
        xdotool keydown alt
        wait_until $STEP told_of PRESSED Alt_L || fail "Orca was not told of Alt"
        [[ -z $CLOSING ]] || wait_until $STEP game_has 1000023 "$alts" ||
            fail "the game did not get its Alt back from Orca"
    }
    if [[ -n $CLOSING ]]; then
        xset r off
        xdotool keydown "$key"
        wait_until $STEP window_gone "$CLOSING" || fail "$1 did not close its window"
        xdotool keyup "$key"
        xset r on
    elif [[ -n $HOLDING ]]; then
        xset r off
        xdotool keydown "$key"
        wait_until $STEP told_of PRESSED "$key" || fail "Orca was not told of $1"
        xdotool keyup "$key"
        xset r on
    else
        xdotool key "$key"
    fi
    [[ $1 == alt+* ]] && {
        xdotool keyup alt
        wait_until $STEP told_of RELEASED Alt_L || fail "Orca was not told of Alt's release"
    }
    return 0
}
# expect KEYS WORDS...: sends the keys and waits until Orca has said each of the words.
expect() {
    local keys=$1 words key
    shift
    # Without keys: what was said since the last mark counts, as the game's start.
    if [[ -n $keys ]]; then
        mark
        for key in $keys; do press "$key"; done
    fi
    for words in "$@"; do
        wait_until $STEP heard "$words" ||
            fail "after '$keys' Orca did not say \"$words\"; it said: $(said | tr '\n' '|')"
    done
    printf '  %-22s %s\n' "${keys:-(start)}" "$(said | tr '\n' '|')"
}
# One of the game's windows has the window manager's focus.
game_active() { game_windows | grep -qx -- "$(xdotool getactivewindow 2>/dev/null)"; }
# closing WINDOW KEY WORDS...: as expect, for a key that closes WINDOW on its press. It returns
# once the window manager has given the focus back to one of the game's windows: Qt gives the
# board its focus, and Orca says it, before that, and a menu opened in between closed again as
# the board window was activated (seen on a loaded machine after the example window closed).
closing() {
    CLOSING=$1
    shift
    expect "$@"
    CLOSING=
    wait_until $STEP game_active || fail "no window of the game got the focus back"
}
# holding KEY WORDS...: as expect, for a key that acts on its release.
holding() {
    HOLDING=1
    expect "$@"
    HOLDING=
}

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The link's failure message is part of what Orca must say, so the game finds no browser:
# Qt counts a link as opened once xdg-open starts, whether or not a browser answers it. Its
# path keeps the sanitizers' symbolizer, which the leak suppressions need to name frames.
no_browser=$E2E_TMP/no-browser
mkdir -p "$no_browser"
symbolizer=$(command -v llvm-symbolizer || true)
[[ -n $symbolizer ]] && ln -s "$symbolizer" "$no_browser/"
mark
start_game "$E2E_SCRIPTED_GAME" env -u BROWSER -u DEFAULT_BROWSER PATH="$no_browser"
wait_for_splash
expect "" "Start"
# Once the board's focus is said, its activation is over and cannot close the menu opened next.
holding "Return" "$FRAME" "Board"
BOARD=$(wait_for_window Tollvane)
open_menu "alt+f" "File menu, Deal"
expect "d" "Ace of Spades on the pile, 16 cards in the stock"
expect "Tab" "2 of Spades" "fits on Ace of Spades"
expect "Right" "7 of Spades" "does not fit on Ace of Spades"
expect "space" "7 of Spades does not fit on Ace of Spades"
expect "Left space" "2 of Spades onto the pile, 3 of Spades free"
expect "Down Right space" "2 of Spades back on the board, Ace of Spades on the pile"
expect "Down Left space" "Ace of Diamonds on the pile, 15 cards left"
open_menu "alt+h" "Help menu, Rules"
expect "e" "The opening layout" "Scroll the example"
EXAMPLE=$(wait_for_window Example)

# A screen reader's user can press anything on the board and in its menus while a modal window
# is open: nothing may react.
press_all() {
    "$PYTHON" "$(dirname "$0")/press_all.py" "$@" >>"$E2E_OUT/presses.log" 2>&1 ||
        fail "$(tail -n 3 "$E2E_OUT/presses.log")"
}
press_all
note "with the example open, every press on the board and its menus did nothing"
closing "$EXAMPLE" "alt+F4" "Stock, 15 cards $BUTTON"

open_menu "alt+h" "Help menu, Rules"
expect "a" "OK $BUTTON"
HELP=$(wait_for_window "Quillmark - Help")
press_all
note "with the help window open, every press on the board and its menus did nothing"
expect "Tab Tab Tab" "quillmark.example link"
# No browser: the link's failure message comes up.
expect "space" "oops, unable to link you there"
MESSAGE=$(game_windows | grep -vx -e "$BOARD" -e "$HELP" | head -n 1 || true)
[[ -n $MESSAGE ]] || fail "the link's message is said but has no window"
press_all
press_all link
note "with the link's message open, no press got through, not even the link's own"
holding "Return" "quillmark.example link"
closing "$HELP" "alt+F4" "Stock, 15 cards $BUTTON"

# Help, Rules by Enter, which a menu acts on at its press: the help window and its focused OK
# are said all the same; OK closes it on Enter's release.
open_menu "alt+h" "Help menu, Rules"
expect "Return" "OK $BUTTON"
HELP=$(wait_for_window "Quillmark - Help")
holding "Return" "Stock, 15 cards $BUTTON"
# The next menu is counted among the game's windows: the help window must be gone first.
wait_until $STEP window_gone "$HELP" || fail "Enter on OK did not close the help window"

# The whole deal by keys; the last card is played with a held Enter, which plays it on its
# release. Qt does not mark every repeat as one when the screen reader holds its keys, so the
# card may go on an unmarked repeat's release instead, and the rest of the repeats reach the win
# window, which must not close.
open_menu "alt+f" "File menu, Deal"
expect "d" "Ace of Spades on the pile, 16 cards in the stock"
expect "Tab" "2 of Spades"
notifications() { said | grep -c '^notification' || true; }
# play KEYS...: each Space waits for its result to be said, as a player listening would.
play() {
    local key count
    for key in "$@"; do
        count=$(notifications)
        xdotool key "$key"
        [[ $key != space ]] || wait_until $STEP eval '(($(notifications) > count))' ||
            fail "no result said after a Space: $(said | tail -n 3 | tr '\n' '|')"
    done
}
mark
play space space space space space space space space space space space space \
    Down space Up Left space space space space space space space space space space space \
    space Down Left space Up space space space space space space space space space space
heard "Jack of Clubs onto the pile, Queen of Clubs free" ||
    fail "the deal was not played to its last card: $(said | tail -n 3 | tr '\n' '|')"
# Five repeats a second after 660 ms: a held key's repeats, fewer of them than at the server's
# 25 a second, which Qt and Orca on a loaded machine took longer to get through than a step's
# bound.
xset r rate 660 5
mark
xdotool keydown Return
wait_until $STEP told_of PRESSED Return 3 || fail "no repeats of the held Enter reached the game"
xdotool keyup Return
wait_until $STEP heard "Well Done! You have won the game." || fail "no win window: $(said | tr '\n' '|')"
win_window() { game_windows | grep -vx "$BOARD" | head -n 1 || true; }
WIN=$(win_window)
[[ -n $WIN ]] || fail "the held Enter closed the win window"
# press_all returns once the game has handled everything before its presses, the repeats too.
press_all
(($(window_count) == 2)) || fail "the held Enter closed the win window"
note "the win window stayed through a held Enter; no press got past it"
holding "Return" "$FRAME" "Board"

open_menu "alt+f" "File menu, Deal"
wait_until $STEP told_of RELEASED f || fail "Orca was not told of the release of F"
# File, Exit by the arrow key and Enter.
expect "Down" "Exit"
# The release only once the game has quit on the press: Qt never frees a key it still holds for
# the screen reader at exit, which LeakSanitizer reports against Qt in the sanitizer build. For
# the same reason the key does not repeat: a repeat that comes while the game is quitting is
# held for Orca's answer and never freed (88 bytes in libQt6Gui whenever quitting took longer
# than the repeat delay, as on a loaded machine).
xset r off
xdotool keydown Return
wait_exit 10
xdotool keyup Return
[[ $EXIT_STATUS == 0 ]] || fail "File, Exit ended the game with status $EXIT_STATUS"
note "Orca said every result; $(grep -ac "SPEECH OUTPUT" "$E2E_OUT/orca.log") phrases in all"
