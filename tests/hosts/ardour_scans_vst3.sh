#!/usr/bin/env bash
# Ardour's VST3 scanner, the program Ardour runs on each new bundle before it
# offers the plug-in, loads the bundle in a process of its own and writes
# what it found to its cache: Ardour then lists a MIDI effect, MIDI in and
# out and no audio. Skipped (77) where Ardour is not installed.
# Usage: ardour_scans_vst3.sh <bundle>
set -u
bundle="$1"

scanner=$(ls /usr/lib/ardour*/ardour-vst3-scanner 2> /dev/null | tail -n 1)
[ -n "$scanner" ] || { echo "Ardour's VST3 scanner is not installed"; exit 77; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() { echo "FAILED: $*"; cat "$home/scan.log"; exit 1; }

# The scanner keeps its cache under HOME; its libraries are Ardour's own.
HOME="$home" XDG_CACHE_HOME="$home/.cache" LD_LIBRARY_PATH="$(dirname "$scanner")" timeout 120 "$scanner" -f -v "$bundle" > "$home/scan.log" 2>&1 \
    || fail "the scanner could not load the bundle"

cache=$(find "$home" -name '*.v3i' | head -n 1)
[ -n "$cache" ] || fail "the scanner wrote no cache"
info=$(grep -o '<VST3Info [^>]*>' "$cache")
[ -n "$info" ] || fail "the scanner found no plug-in"
for expected in 'name="Sorvane MIDI"' 'vendor="Sorvane"' 'n_inputs="0"' 'n_outputs="0"' \
                'n_aux_inputs="0"' 'n_aux_outputs="0"' 'n_midi_inputs="1"' 'n_midi_outputs="1"'; do
    printf '%s\n' "$info" | grep -qF "$expected" || { echo "$info"; fail "Ardour's scanner did not find $expected"; }
done
echo "$info"
