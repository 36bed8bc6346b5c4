#!/usr/bin/env bash
# Starts the standalone program on a virtual display with a temporary home
# folder and no sound card, checks that it stays up, takes a screenshot of its
# window and asks it to quit as a user's Ctrl+C would; it must exit cleanly.
# Usage: program_under_xvfb.sh <program> <screenshot.png>
set -u
program="$1"
shot="$2"

# Its own virtual display, even on a desktop, so no window pops up there.
if [ -z "${SORVANE_INNER_XVFB:-}" ]; then
    export SORVANE_INNER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" TMPDIR="$home" XDG_CONFIG_HOME="$home/.config"
mkdir -p "$XDG_CONFIG_HOME"

run() {
    "$program" > "$home/program.log" 2>&1 &
    pid=$!
    sleep 4
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the program exited early:"; cat "$home/program.log"; return 1
    fi
    if command -v xwd >/dev/null; then
        if command -v convert >/dev/null; then
            xwd -root -silent | convert xwd:- "$shot" || true
        else
            xwd -root -silent > "${shot%.png}.xwd" || true
        fi
    fi
    kill -INT "$pid"
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the program did not quit"; kill -9 "$pid"; return 1
    fi
    wait "$pid"; status=$?
    if [ "$status" -ne 0 ]; then
        echo "the program exited with status $status:"; cat "$home/program.log"; return 1
    fi
    if grep -q "Assertion failure\|leaked" "$home/program.log"; then
        echo "the program reported problems on the way out:"; cat "$home/program.log"; return 1
    fi
    echo "started, stayed up and quit cleanly"
}

run
