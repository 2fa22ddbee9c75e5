#!/usr/bin/env bash
# Installs the .deb into a fresh Debian root with nothing but its declared dependencies (no
# recommended packages) and plays the installed game from there on a private display. Needs
# root, debootstrap and the network, and takes a few minutes, so ctest does not run it:
#   sudo tests/e2e/deb_clean_root.sh build
# RELEASE names the root's release (default bookworm, or trixie); DEB installs that package file
# (one built on the other release) instead of packaging the build.
set -euo pipefail
build=$(realpath "${1:?usage: deb_clean_root.sh BUILD_FOLDER}")
release=${RELEASE:-bookworm}
export E2E_OUT="$build/tests/e2e/deb_clean_root-$release" E2E_RUNTIME_DIR="$build/bin" E2E_BUILD_DIR=$build
export E2E_CURSOR_PROBE="$build/tests/e2e/tollvane_cursor_probe"
E2E_SOURCE_DIR=$(realpath "$(dirname "$0")/../..")
export E2E_SOURCE_DIR
source "$(dirname "$0")/lib.sh"
[[ $(id -u) == 0 ]] || fail "debootstrap and chroot need root"
require_tools debootstrap chroot cpack

if [[ -n ${DEB:-} ]]; then
    deb=$(realpath "$DEB")
else
    cpack --config "$build/CPackConfig.cmake" -B "$E2E_OUT" >"$E2E_OUT/cpack.log" 2>&1 ||
        fail "cpack failed"
    deb=$(echo "$E2E_OUT"/tollvane_*.deb)
fi

root="$E2E_TMP/root"
note "debootstrap $release into $root"
debootstrap --variant=minbase "$release" "$root" http://deb.debian.org/debian \
    >"$E2E_OUT/debootstrap.log" 2>&1 || fail "debootstrap failed (see debootstrap.log)"
mount -t proc proc "$root/proc"
exit_hooks+=("umount '$root/proc'")
cp "$deb" "$root/tmp/"
note "apt install $(basename "$deb") --no-install-recommends"
chroot "$root" env DEBIAN_FRONTEND=noninteractive bash -c \
    "apt-get update -qq && apt-get install -y -q --no-install-recommends /tmp/$(basename "$deb")" \
    >"$E2E_OUT/apt.log" 2>&1 || {
    grep -A12 'unmet dependencies' "$E2E_OUT/apt.log" >&2
    fail "$(basename "$deb") did not install on $release (see apt.log)"
}
note "$(grep -c '^Setting up' "$E2E_OUT/apt.log") packages set up"

# The game connects to the X server through its abstract socket, which a chroot does not hide.
start_display
start_window_manager
start_game /usr/games/tollvane chroot "$root" env XDG_RUNTIME_DIR=/tmp
wait_for_splash
expect_client_size "$SPLASH" splash 410 311
enter_game
deal
faces=$(classify "$(board_shot dealt)" $(all_slot_points) | grep -c '^face$' || true)
[[ $faces == 35 ]] || fail "$faces of the 35 slots show a card after Deal"
open_help r
expect_help_text "$(shot "$HELP" rules)" "$root/usr/lib/tollvane/rules.txt" rules
close_help
menu_command "$BOARD" f e
wait_exit 10
[[ $EXIT_STATUS == 0 ]] || fail "the game ended with status $EXIT_STATUS"
note "installed in a clean $release root, the game starts, deals, shows its rules and exits"
