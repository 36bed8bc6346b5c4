#!/usr/bin/env bash
# Checks that each plug-in library exports exactly its entry points: any other
# exported symbol would bind to the same name in another library of ours that
# a host loads into the same process.
# Usage: exported_symbols.sh <library> "<entry point> ..." [<library> "<entry points>"]...
set -u
status=0
while [ $# -ge 2 ]; do
    library="$1"
    expected=$(printf '%s\n' $2 | sort)
    shift 2

    listing=$(nm -D --defined-only "$library") || { echo "FAILED: nm cannot read $library"; status=1; continue; }
    exported=$(printf '%s\n' "$listing" | awk 'NF >= 3 { print $3 }' | sort)
    if [ "$exported" != "$expected" ]; then
        echo "FAILED: $library exports other symbols than its entry points:"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$exported") | grep '^[<>]' | head -n 40
        echo "($(printf '%s\n' "$exported" | wc -l) exported)"
        status=1
    fi
    # GNU unique symbols bind across libraries even when not otherwise exported.
    unique=$(printf '%s\n' "$listing" | awk '$2 == "u"' | head -n 20)
    if [ -n "$unique" ]; then
        echo "FAILED: $library has GNU unique symbols:"
        printf '%s\n' "$unique"
        status=1
    fi
    [ $status -ne 0 ] || echo "$library: $(printf '%s\n' "$exported" | tr '\n' ' ')"
done
exit $status
