#!/usr/bin/env bash
# CPack's .deb: the files of an installation under /usr with the launcher where Debian's games
# policy wants it, the libraries it needs declared, a changelog that agrees with the AppStream
# release, and nothing that Debian's lintian reports as an error or a warning.
source "$(dirname "$0")/lib.sh"
: "${E2E_BUILD_DIR:?E2E_BUILD_DIR names the build folder to package}"
require_tools cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian file hardening-check cmp \
    desktop-file-validate

cpack --config "$E2E_BUILD_DIR/CPackConfig.cmake" -B "$E2E_OUT" >"$E2E_OUT/cpack.log" 2>&1 ||
    { cat "$E2E_OUT/cpack.log"; fail "cpack failed"; }
debs=("$E2E_OUT"/tollvane_*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "cpack made no single tollvane .deb"
deb=${debs[0]}
note "built $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tollvane ]] || fail "package name $(field Package)"
[[ $(field Section) == games ]] || fail "section $(field Section)"
depends=$(field Depends)
note "Depends: $depends"
# What the program links, and Qt's X11 platform plugin, which comes with libqt6gui6. Debian 13
# names Qt's libraries with a "t64" suffix (64-bit time), which also provide the old names.
names=" $(sed 's/([^)]*)//g; s/[,|]/ /g' <<<"$depends" | tr -s ' ') "
for library in libqt6widgets6 libqt6gui6 libqt6core6 libpulse0 libstdc++6 libc6; do
    [[ $names == *" $library "* || $names == *" ${library}t64 "* ]] ||
        fail "$library is not among the dependencies"
done
[[ $(field Recommends) == *qt6-wayland* ]] || fail "qt6-wayland is not recommended: $(field Recommends)"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/lib/tollvane/tollvane ./usr/lib/tollvane/rules.txt ./usr/lib/tollvane/orvik.txt \
    ./usr/lib/tollvane/SOUND/26.WAV ./usr/lib/tollvane/SOUND/DEALSOFT.WAV \
    ./usr/lib/tollvane/SOUND/APPLAUS.WAV ./usr/lib/tollvane/SOUND/tollvane.ico \
    ./usr/share/applications/io.github.quillmark.Tollvane.desktop \
    ./usr/share/metainfo/io.github.quillmark.Tollvane.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/tollvane.png ./usr/share/doc/tollvane/copyright \
    ./usr/share/doc/tollvane/changelog.gz ./usr/share/man/man6/tollvane.6.gz; do
    grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done
grep -q ' ./usr/games/tollvane -> ../lib/tollvane/tollvane$' <<<"$contents" ||
    fail "the package has no launcher link in /usr/games"
! grep -q ' ./usr/bin/' <<<"$contents" || fail "the package still has /usr/bin"
grep -q '^-rwxr-xr-x .* ./usr/lib/tollvane/tollvane$' <<<"$contents" ||
    fail "the program is not executable in the package"
! grep -q ' ./usr/local\| ./home\| ./tmp' <<<"$contents" || fail "the package holds stray paths"
note "the package holds the program, its files, the launcher, the desktop entry and the icons"

# The changelog's latest entry, the package and the AppStream release name the same version, and
# the release the changelog's date.
unpacked="$E2E_TMP/unpacked"
dpkg-deb -x "$deb" "$unpacked"
gunzip -c "$unpacked/usr/share/doc/tollvane/changelog.gz" >"$E2E_TMP/changelog"
version=$(dpkg-parsechangelog -l "$E2E_TMP/changelog" -S Version)
date=$(date -u -d "$(dpkg-parsechangelog -l "$E2E_TMP/changelog" -S Date)" +%F)
[[ $version == "$(field Version)" ]] || fail "the changelog says $version, the package $(field Version)"
release=$(grep -o '<release [^>]*>' "$unpacked/usr/share/metainfo/io.github.quillmark.Tollvane.metainfo.xml" |
    head -n 1)
[[ $release == *"version=\"$version\""* && $release == *"date=\"$date\""* ]] ||
    fail "the latest AppStream release ($release) is not the changelog's $version of $date"
note "changelog, package and AppStream release agree: $version of $date"

# The desktop finds the game without /usr/games on its PATH.
entry="$unpacked/usr/share/applications/io.github.quillmark.Tollvane.desktop"
grep -qx 'Exec=/usr/games/tollvane' "$entry" ||
    fail "the desktop entry does not run /usr/games/tollvane: $(grep '^Exec=' "$entry")"
desktop-file-validate "$entry" || fail "the packaged desktop entry does not validate"
note "the desktop entry runs /usr/games/tollvane"

# Errors and warnings fail; informational tags stay in the log.
lintian --display-info --fail-on error,warning "$deb" >"$E2E_OUT/lintian.log" 2>&1 ||
    { cat "$E2E_OUT/lintian.log"; fail "lintian reports errors or warnings, or did not run"; }
note "lintian reports no error and no warning; $(grep -c '^I: ' "$E2E_OUT/lintian.log") informational tags"

# Debian's hardening on the packaged program. Control-flow protection is not in Debian 12's set,
# and gold, which links the program, drops the note that would record it; Debian 13's check
# counts that note a second time, as branch protection.
hardening=(--nocfprotection)
# (Its --help exits with 1.)
[[ $(hardening-check --help 2>&1 || true) == *--nobranchprotection* ]] && hardening+=(--nobranchprotection)
hardening-check "${hardening[@]}" "$unpacked/usr/lib/tollvane/tollvane" >"$E2E_OUT/hardening.log" 2>&1 ||
    { cat "$E2E_OUT/hardening.log"; fail "hardening-check finds protections missing"; }
note "hardening-check: $(grep -c ': yes' "$E2E_OUT/hardening.log") protections found, none missing"

# The same build packaged again, later, gives the same bytes.
sleep 1
cpack --config "$E2E_BUILD_DIR/CPackConfig.cmake" -B "$E2E_OUT/again" >"$E2E_OUT/cpack-again.log" 2>&1 ||
    { cat "$E2E_OUT/cpack-again.log"; fail "the second cpack failed"; }
cmp "$deb" "$E2E_OUT/again/$(basename "$deb")" || fail "packaging twice gave two different .deb files"
note "packaged twice: the same $(stat -c %s "$deb") bytes, sha256 $(sha256sum <"$deb" | cut -c1-16)"
