#!/usr/bin/env bash
# Checks the LV2 bundle's metadata against the LV2 specifications with
# lv2_validate. Debian's lv2_validate passes its arguments unquoted, so the
# bundle ("Sorvane MIDI.lv2") is validated as a copy in a folder without spaces.
# Usage: validate_bundle.sh <bundle folder>
set -u
bundle="$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $*"; exit 1; }

cp -R "$bundle" "$work/bundle.lv2" || fail "could not copy $bundle"
for name in manifest.ttl dsp.ttl ui.ttl; do
    # A file the validator cannot open is skipped, not reported.
    [ -f "$work/bundle.lv2/$name" ] || fail "no $name in the bundle"
done

lv2_validate "$work"/bundle.lv2/*.ttl > "$work/report.txt" 2>&1
status=$?
cat "$work/report.txt"
[ $status -eq 0 ] || fail "lv2_validate exited with $status"
grep -q "^Found 0 errors" "$work/report.txt" || fail "lv2_validate found errors"
# A file it cannot parse is only mentioned ("error reading ..."), its triples
# left unchecked, and still counted as 0 errors.
! grep -q "^error" "$work/report.txt" || fail "lv2_validate could not read a file"
