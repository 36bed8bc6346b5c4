#!/usr/bin/env bash
# A killed program keeps its session: started on a virtual display with a
# temporary home folder, a chord is added with the mouse as a user adds one
# ("+ Add to progression", found on the screen by its colour), the settings
# file is watched until it holds the new chord, and the program is killed
# (kill -9). Started again, it must restore those chords: quitting it
# cleanly then stores what it restored, which must still be them.
# Usage: program_session_under_xvfb.sh <program>
set -u
program="$1"

# Its own virtual display, even on a desktop, so no window pops up there.
if [ -z "${SORVANE_INNER_XVFB:-}" ]; then
    export SORVANE_INNER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" TMPDIR="$home" XDG_CONFIG_HOME="$home/.config"
mkdir -p "$home/.config/Sorvane"
# Nothing shown once covers the window.
printf '1' > "$home/.config/Sorvane/.tour"
printf '1' > "$home/.config/Sorvane/.patternintro"
settings="$home/.config/Sorvane.settings"
background="#faf6ee" # the light theme's panels
addButton="#519160"  # the light theme's green: the picker's add button in the lower right

chords() { python3 "$here/session_chords.py" "$settings"; }

start() {
    "$program" > "$home/program-$1.log" 2>&1 &
    pid=$!
    if ! python3 "$here/first_paint.py" "$(date +%s%N)" "$background" 0.05 120 > /dev/null; then
        echo "the program painted no window:"; cat "$home/program-$1.log"; kill -9 "$pid"; exit 1
    fi
}

click() {
    python3 - "$1" "$2" <<'PY'
import ctypes, sys, time
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x11.XOpenDisplay(None))
xtst.XTestFakeMotionEvent(display, -1, int(sys.argv[1]), int(sys.argv[2]), 0)
x11.XFlush(display); time.sleep(0.3)
for down in (1, 0):
    xtst.XTestFakeButtonEvent(display, 1, down, 0)
    x11.XFlush(display); time.sleep(0.1)
x11.XCloseDisplay(display)
PY
}

# Polls `chords` until it prints $1; fails after a limit only a hang reaches.
wait_for_chords() {
    for _ in $(seq 1 600); do
        [ "$(chords)" = "$1" ] && return 0
        sleep 0.1
    done
    echo "the settings file holds \"$(chords)\", not \"$1\""; return 1
}

start first
sleep 2
# The add button: the green in the lower right quarter of the screen.
box=$(xwd -root -silent | convert xwd:- -crop 800x500+800+500 +repage \
          -fill black +opaque "$addButton" -fill white -opaque "$addButton" -format "%@" info:)
if ! [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || [ "${BASH_REMATCH[1]}" -lt 40 ]; then
    echo "no add button on the screen (found \"$box\")"; kill -9 "$pid"; exit 1
fi
click $((800 + BASH_REMATCH[3] + BASH_REMATCH[1] / 2)) $((500 + BASH_REMATCH[4] + BASH_REMATCH[2] / 2))

# The picker's chord (C) follows the starting progression.
wait_for_chords "C Am C" || { kill -9 "$pid"; exit 1; }
kill -9 "$pid"
wait "$pid" 2>/dev/null

start second
sleep 2
kill -INT "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not quit"; kill -9 "$pid"; exit 1
fi
wait "$pid"
if [ "$(chords)" != "C Am C" ]; then
    echo "started again, the program did not restore the chords (it stored \"$(chords)\")"; exit 1
fi
echo "killed after an edit, the program came back with the chords: $(chords)"
