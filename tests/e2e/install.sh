#!/usr/bin/env bash
# cmake --install puts the program and its files in one folder with a launcher, a desktop entry,
# icons, AppStream data, a manual page and a changelog; the launcher starts the game, also from a
# folder the player cannot write, where a missing text file shows as an empty text box.
source "$(dirname "$0")/lib.sh"
: "${E2E_BUILD_DIR:?E2E_BUILD_DIR names the build folder to install from}"
require_tools cmake desktop-file-validate appstreamcli identify cmp man

# A space and a non-ASCII letter: the desktop entry quotes the launcher's path.
prefix="$E2E_TMP/pre fix é"
cmake --install "$E2E_BUILD_DIR" --prefix "$prefix" >"$E2E_OUT/install.log"
game="$prefix/lib/tollvane"

for file in SOUND/26.WAV SOUND/DEALSOFT.WAV SOUND/APPLAUS.WAV SOUND/tollvane.ico rules.txt orvik.txt; do
    cmp -s "$E2E_SOURCE_DIR/assets/$file" "$game/$file" || fail "$game/$file is missing or differs"
done
[[ -x $game/tollvane && ! -L $game/tollvane ]] || fail "no program in $game"
[[ -L $prefix/bin/tollvane ]] || fail "$prefix/bin/tollvane is not a link"
[[ $(readlink -f "$prefix/bin/tollvane") == "$(readlink -f "$game/tollvane")" ]] ||
    fail "the launcher points to $(readlink "$prefix/bin/tollvane")"
for size in 16 32 48 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tollvane.png"
    [[ $(identify -format '%wx%h' "$icon" 2>/dev/null) == "${size}x${size}" ]] ||
        fail "no ${size}x${size} icon at $icon"
done
for doc in share/doc/tollvane/copyright share/doc/tollvane/changelog.gz share/man/man6/tollvane.6.gz; do
    [[ -f $prefix/$doc ]] || fail "no $doc"
done
# The manual page renders without a complaint from groff.
warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/share/man/man6/tollvane.6.gz" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "the manual page: $warnings"
note "installed: $(cd "$prefix" && find . -type f -o -type l | sort | tr '\n' ' ')"

desktop="$prefix/share/applications/io.github.quillmark.Tollvane.desktop"
metainfo="$prefix/share/metainfo/io.github.quillmark.tollvane.metainfo.xml"
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
# Not even a pedantic hint.
appstreamcli validate --pedantic --no-net "$metainfo" >"$E2E_OUT/appstream.log" 2>&1 ||
    { cat "$E2E_OUT/appstream.log"; fail "the AppStream metainfo does not validate"; }
hints=$(grep '^[EWIP]: ' "$E2E_OUT/appstream.log" || true)
[[ -z $hints ]] || { cat "$E2E_OUT/appstream.log"; fail "appstreamcli validate --pedantic: $hints"; }
# The desktop runs the launcher by its full path, whatever its PATH: Exec= after the value's
# own unescaping (\\ is one backslash) is quoted as a shell quotes.
exec_value=$(sed -n 's/^Exec=//p' "$desktop")
exec_value=${exec_value//\\\\/\\}
eval "entry_command=($exec_value)"
[[ ${#entry_command[@]} == 1 && ${entry_command[0]} -ef $prefix/bin/tollvane &&
    ${entry_command[0]} == /* ]] ||
    fail "the desktop entry does not run the launcher by its full path: Exec=$exec_value"
grep -qx 'Icon=tollvane' "$desktop" || fail "the desktop entry names another icon"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
    fail "the metainfo does not name the desktop entry"
note "desktop entry and AppStream metainfo validate"

start_display
start_window_manager

# Through the launcher, as the desktop entry runs it: the link must lead to the files.
start_game "${entry_command[0]}"
wait_for_splash
wait_until 10 sound_was_played || fail "no splash sound through the launcher"
enter_game
open_help r
expect_help_text "$(shot "$HELP" installed-rules)" "$game/rules.txt" rules
close_help
menu_command "$BOARD" f e
wait_exit 10
[[ $EXIT_STATUS == 0 ]] || fail "the installed game ended with status $EXIT_STATUS"
note "the launcher starts the installed game, which finds its sound and its rules"

# A folder the player cannot write, without rules.txt.
rm "$game/rules.txt"
chmod -R a-w "$game"
runner=()
if [[ $(id -u) == 0 ]]; then
    # Root writes anywhere; the player here is nobody.
    require_tools setpriv
    player_runtime="$E2E_TMP/nobody-runtime"
    mkdir -m 700 "$player_runtime"
    chown nobody "$player_runtime"
    runner=(setpriv --reuid=nobody --regid=nogroup --clear-groups
        env HOME=/nonexistent XDG_RUNTIME_DIR="$player_runtime")
    note "running the game as nobody"
fi
start_game "$prefix/bin/tollvane" "${runner[@]}"
wait_for_splash
player=$(ps -o user= -p "$APP_PID")
[[ ${#runner[@]} == 0 || $player == nobody ]] || fail "the game runs as $player, not nobody"
enter_game
open_help r
expect_empty_help_text "$(shot "$HELP" read-only-rules)" rules
close_help
open_help a
expect_help_text "$(shot "$HELP" read-only-about)" "$game/orvik.txt" about
close_help
menu_command "$BOARD" f e
wait_exit 10
[[ $EXIT_STATUS == 0 ]] || fail "the game in a read-only folder ended with status $EXIT_STATUS"
[[ ! -e $game/rules.txt ]] || fail "rules.txt appeared in the read-only folder"
note "read-only folder without rules.txt: empty rules, the about text, Exit with status 0"
