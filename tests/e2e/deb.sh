#!/usr/bin/env bash
# CPack's .deb: the files of an installation under /usr, and the libraries it needs declared.
source "$(dirname "$0")/lib.sh"
: "${E2E_BUILD_DIR:?E2E_BUILD_DIR names the build folder to package}"
require_tools cpack dpkg-deb dpkg-shlibdeps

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
# What the program links, and Qt's X11 platform plugin, which comes with libqt6gui6.
for library in libqt6widgets6 libqt6gui6 libqt6core6 libsdl2-mixer-2.0-0 libstdc++6 libc6; do
    [[ $depends == *"$library "* || $depends == *"$library," || $depends == *"$library" ]] ||
        fail "$library is not among the dependencies"
done

contents=$(dpkg-deb -c "$deb")
for path in ./usr/lib/tollvane/tollvane ./usr/lib/tollvane/rules.txt ./usr/lib/tollvane/orvik.txt \
    ./usr/lib/tollvane/SOUND/26.WAV ./usr/lib/tollvane/SOUND/DEALSOFT.WAV \
    ./usr/lib/tollvane/SOUND/APPLAUS.WAV ./usr/lib/tollvane/SOUND/tollvane.ico \
    ./usr/share/applications/io.github.quillmark.Tollvane.desktop \
    ./usr/share/metainfo/io.github.quillmark.Tollvane.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/tollvane.png ./usr/share/doc/tollvane/copyright; do
    grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done
grep -q ' ./usr/bin/tollvane -> ../lib/tollvane/tollvane$' <<<"$contents" ||
    fail "the package has no launcher link"
grep -q '^-rwxr-xr-x .* ./usr/lib/tollvane/tollvane$' <<<"$contents" ||
    fail "the program is not executable in the package"
! grep -q ' ./usr/local\| ./home\| ./tmp' <<<"$contents" || fail "the package holds stray paths"
note "the package holds the program, its files, the launcher, the desktop entry and the icons"
