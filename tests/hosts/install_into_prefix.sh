#!/usr/bin/env bash
# Installs the build into a temporary prefix as `cmake --install` would for a
# user, then checks what landed there: the program, a desktop entry naming it
# and its icon, the LV2 bundle that an LV2 host (lv2ls) finds under lib/lv2
# and nowhere else, and the VST3 bundle under lib/vst3.
# Usage: install_into_prefix.sh <build folder> <plug-in URI>
set -u
build="$1"
uri="$2"

prefix=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$prefix" "$home"' EXIT
# A home of its own: a per-user install must leave the real one alone.
export HOME="$home" XDG_CACHE_HOME="$home/.cache"

fail() { echo "FAILED: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$home/install.log" 2>&1 || { cat "$home/install.log"; fail "cmake --install"; }

[ -x "$prefix/bin/Sorvane" ] || fail "no program at bin/Sorvane"
entry="$prefix/share/applications/sorvane.desktop"
[ -f "$entry" ] || fail "no desktop entry"
grep -qx "Exec=\"$prefix/bin/Sorvane\"" "$entry" || { cat "$entry"; fail "the desktop entry does not start the installed program"; }
grep -qx "Icon=sorvane" "$entry" || fail "the desktop entry names no icon"
[ -f "$prefix/share/icons/hicolor/scalable/apps/sorvane.svg" ] || fail "no scalable icon"
[ -f "$prefix/share/icons/hicolor/256x256/apps/sorvane.png" ] || fail "no 256 x 256 icon"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
fi

bundle="$prefix/lib/lv2/sorvane-midi.lv2"
[ -f "$bundle/manifest.ttl" ] || fail "no LV2 bundle at lib/lv2"
[ -f "$bundle/libSorvane MIDI.so" ] || fail "the LV2 bundle has no plug-in library"
[ ! -e "$home/.lv2" ] || fail "an install into another prefix linked the bundle into ~/.lv2"

vst3="$prefix/lib/vst3/Sorvane MIDI.vst3"
[ -f "$vst3/Contents/x86_64-linux/Sorvane MIDI.so" ] || [ -f "$vst3/Contents/$(uname -m)-linux/Sorvane MIDI.so" ] \
    || fail "no VST3 bundle with its library at lib/vst3"
[ ! -e "$home/.vst3" ] || fail "an install into another prefix linked the bundle into ~/.vst3"

found=$(LV2_PATH="$prefix/lib/lv2" lv2ls) || fail "lv2ls failed"
printf '%s\n' "$found" | grep -qxF "$uri" || { echo "lv2ls listed: $found"; fail "lv2ls does not list $uri"; }
echo "installed into $prefix and listed by lv2ls: $uri"
