#!/usr/bin/env bash
# The Debian package, as CI checks it. Three steps, each a CTest:
#   package_deb.sh build <build folder> <package folder> <version>
#       makes sorvane_<version>_amd64.deb with cpack from what is built (it
#       builds nothing) and checks its files and its declared dependencies;
#   package_deb.sh load <package folder> <version> <LV2 URI> <Lv2HostTest> <PluginHostTest>
#       unpacks it into a scratch root (dpkg -x) and loads the LV2 from there
#       with lilv and the VST3 with JUCE's hosting;
#   package_deb.sh lintian <package folder> <version>
#       fails on any error lintian reports, and on anything it says of the
#       manual page (77, a skip, without lintian).
set -u
mode="$1"
shift

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Nothing here may touch the real home folder.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
       XDG_CACHE_HOME="$scratch/home/.cache" XDG_STATE_HOME="$scratch/home/.local/state"
mkdir -p "$HOME"

fail() { echo "FAILED: $*"; exit 1; }

case "$mode" in
build)
    build="$1" out="$2" version="$3"
    deb="$out/sorvane_${version}_amd64.deb"
    rm -rf "$out" && mkdir -p "$out"
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" > "$out/cpack.log" 2>&1 \
        || { cat "$out/cpack.log"; fail "cpack -G DEB"; }
    [ -f "$deb" ] || { ls "$out"; fail "no $deb"; }

    dpkg-deb -c "$deb" > "$scratch/contents" || fail "dpkg-deb -c"
    for path in ./usr/bin/Sorvane ./usr/share/applications/sorvane.desktop \
                ./usr/share/icons/hicolor/scalable/apps/sorvane.svg ./usr/share/icons/hicolor/256x256/apps/sorvane.png \
                ./usr/lib/lv2/sorvane-midi.lv2/manifest.ttl "./usr/lib/lv2/sorvane-midi.lv2/libSorvane MIDI.so" \
                "./usr/lib/vst3/Sorvane MIDI.vst3/Contents/x86_64-linux/Sorvane MIDI.so" \
                ./usr/share/doc/sorvane/copyright ./usr/share/doc/sorvane/changelog.gz \
                ./usr/share/man/man1/Sorvane.1.gz; do
        grep -qF " $path" "$scratch/contents" || { cat "$scratch/contents"; fail "the package has no $path"; }
    done

    [ "$(dpkg-deb -f "$deb" Package)" = sorvane ] || fail "the package is not named sorvane"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
    depends=$(dpkg-deb -f "$deb" Depends)
    # The program links libc and the C++ library; JUCE opens the display
    # libraries itself, which dpkg-shlibdeps cannot see.
    for library in libc6 libstdc++6 libx11-6 libxext6 libxinerama1 libxrandr2 libxcursor1 libxrender1; do
        printf '%s\n' "$depends" | grep -q "\b$library\b" || fail "Depends ($depends) lacks $library"
    done
    echo "built $deb; depends: $depends"
    ;;
load)
    out="$1" version="$2" uri="$3" lv2host="$4" vst3host="$5"
    deb="$out/sorvane_${version}_amd64.deb"
    [ -f "$deb" ] || fail "no $deb (the package.builds_a_deb test makes it)"
    root="$scratch/root"
    dpkg -x "$deb" "$root" || fail "dpkg -x"

    grep -qx "Exec=\"/usr/bin/Sorvane\"" "$root/usr/share/applications/sorvane.desktop" \
        || fail "the desktop entry does not start /usr/bin/Sorvane"

    bundle="$root/usr/lib/lv2/sorvane-midi.lv2"
    listed=$(LV2_PATH="$root/usr/lib/lv2" lv2ls) || fail "lv2ls"
    printf '%s\n' "$listed" | grep -qxF "$uri" || fail "lv2ls does not list $uri from the package (it lists: $listed)"
    "$lv2host" --bundle="$bundle" \
        --gtest_filter='Lv2Host.bundleDescribesAMidiEffectWithState:Lv2Host.midiPassesThroughAtItsFrames:Lv2Host.theBundleTellsHostsItsVersion' \
        || fail "the packaged LV2 in lilv"

    "$vst3host" --vst3="$root/usr/lib/vst3/Sorvane MIDI.vst3" \
        --gtest_filter='Vst3Host.theBundleDescribesAMidiEffectNamedSorvaneMidi:Vst3Host.theTwoParametersAndNoOthersShowTheirDefaults' \
        || fail "the packaged VST3 in JUCE's hosting"
    echo "unpacked into a scratch root; both plug-ins load from there"
    ;;
lintian)
    out="$1" version="$2"
    deb="$out/sorvane_${version}_amd64.deb"
    command -v lintian > /dev/null || { echo "lintian is not installed"; exit 77; }
    [ -f "$deb" ] || fail "no $deb (the package.builds_a_deb test makes it)"
    # With its notes (-I), where it says more of the manual page.
    lintian --no-cfg -I "$deb" > "$scratch/lintian" 2>&1
    cat "$scratch/lintian"
    ! grep -q '^E: ' "$scratch/lintian" || fail "lintian reports errors"
    ! grep -qE '^[EWI]: .*(manpage|manual-page|groff)' "$scratch/lintian" || fail "lintian finds fault with the manual page"
    echo "lintian: no error, and nothing about the manual page"
    ;;
*)
    fail "usage: package_deb.sh build|load|lintian ..."
    ;;
esac
