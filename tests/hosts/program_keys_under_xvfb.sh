#!/usr/bin/env bash
# The program worked from the keyboard alone, as a new user would on a first
# start (no window manager, no click anywhere): Escape ends the tour, Return
# adds the picker's chord, Space plays and stops, Ctrl+Z undoes, Ctrl+Y and
# Ctrl+Shift+Z redo, Left and Right move the selection and Delete removes
# the selected chord, and Tab moves a visible focus ring through the
# toolbar. Keys go through XTest; every outcome is waited for where it lasts:
# the session file for the document, the screen for the tour, the Play
# button's text and the ring.
# Usage: program_keys_under_xvfb.sh <program> [<screenshot.png>]
set -u
program="$1"
shot="${2:-}"

. "$(dirname "$0")/own_display_and_home.sh"

here=$(cd "$(dirname "$0")" && pwd)
# A first start: the tour comes; only the pattern introduction is not wanted here.
printf '1' > "$home/.config/Sorvane/.patternintro"
settings="$home/.config/Sorvane.settings"
background="#faf6ee" # the light theme's panels
green="#519160"      # the light theme's green: Play, and the picker's add button
onGreen="#ffffff"    # text on it
ring="#5194d5"       # the light theme's focus ring

x() { python3 "$here/xinput.py" "$@"; }
chords() { python3 "$here/session_chords.py" "$settings"; }

fail() {
    echo "$1"
    echo "--- the program's output:"; cat "$home/program.log"
    kill -9 "$pid" 2>/dev/null
    exit 1
}

# Waits until the session file holds exactly the chords $1; fails after a
# limit only a hang reaches. Every two seconds the pointer is nudged: keys
# that a round trip of the program's own pulled into Xlib's queue wait there
# for the display's next event (as a user's next key or move would give it).
expect_chords() {
    local deadline=$((SECONDS + 60)) next_nudge=$((SECONDS + 2))
    while [ "$SECONDS" -lt "$deadline" ]; do
        [ "$(chords)" = "$1" ] && return 0
        if [ "$SECONDS" -ge "$next_nudge" ]; then
            x nudge
            next_nudge=$((SECONDS + 2))
        fi
        sleep 0.2
    done
    fail "$2: the session holds \"$(chords)\", not \"$1\""
}

# The share of the screen in the panels' background: a dimmed window (the
# tour) shows almost none of it.
undimmed() { python3 "$here/first_paint.py" "$(date +%s%N)" "$background" 0.05 "$1" > /dev/null; }

"$program" > "$home/program.log" 2>&1 &
pid=$!

# The tour is on when its marker is written (right after it started).
for _ in $(seq 1 600); do
    [ -f "$home/.config/Sorvane/.tour" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program exited"
    sleep 0.1
done
[ -f "$home/.config/Sorvane/.tour" ] || fail "the tour never started"

# Escape ends it, once the window has taken the keyboard focus, which it
# does by itself when it opens: a key sent before the window was mapped
# found no window to go to, so it is sent again until the tour is gone.
gone=0
for _ in $(seq 1 20); do
    x keys Escape
    if undimmed 3; then gone=1; break; fi
done
[ "$gone" = 1 ] || fail "Escape did not end the tour"
echo "Escape ended the tour"

# The session holds the starting progression once the program kept it.
for _ in $(seq 1 300); do [ -n "$(chords)" ] && break; sleep 0.2; done
start=$(chords)
[ -n "$start" ] || fail "the program kept no session"

x keys Return
expect_chords "$start C" "Return"
echo "Return added the picker's chord: $(chords)"

# The Play button: the green in the upper part of the screen (the add
# button is the green in the lower part). "Playing" shows more text on it.
box=$(x box "$green" 0 0 1600 300)
[ -n "$box" ] || fail "no Play button on the screen"
read -r bx by bw bh <<< "$box"
text_on_play() { x count "$onGreen" "$bx" "$by" "$bw" "$bh"; }
resting=$(text_on_play)
wait_for_play_text() { # $1: "more" or "resting"
    local deadline=$((SECONDS + 60)) now
    local next_nudge=$((SECONDS + 2))
    while [ "$SECONDS" -lt "$deadline" ]; do
        now=$(text_on_play)
        if [ "$1" = more ] && [ "$now" -gt $((resting + resting / 5)) ]; then return 0; fi
        if [ "$1" = resting ] && [ "$now" -eq "$resting" ]; then return 0; fi
        if [ "$SECONDS" -ge "$next_nudge" ]; then
            x nudge
            next_nudge=$((SECONDS + 2))
        fi
        sleep 0.2
    done
    return 1
}
x keys space
wait_for_play_text more || fail "Space did not start playing (text on Play: $(text_on_play), at rest $resting)"
x keys space
wait_for_play_text resting || fail "Space did not stop playing"
echo "Space played and stopped"

x keys ctrl+z
expect_chords "$start" "Ctrl+Z"
x keys ctrl+y
expect_chords "$start C" "Ctrl+Y"
x keys ctrl+z
expect_chords "$start" "Ctrl+Z again"
x keys ctrl+shift+z
expect_chords "$start C" "Ctrl+Shift+Z"
echo "Ctrl+Z undid, Ctrl+Y and Ctrl+Shift+Z redid"

# Right selects the first chord, Right the second, Left the first again,
# which Delete removes: only the moves in that order remove the first.
x keys Right Right Left Delete
expected=$(echo "$start C" | cut -d' ' -f2-)
expect_chords "$expected" "Right, Right, Left, Delete"
echo "Left/Right moved the selection and Delete removed the first chord: $(chords)"

# Tab: a ring in the theme around the focused toolbar control, none before.
band_y=$((by - 12)); band_h=$((bh + 24))
before=$(x count "$ring" 0 "$band_y" 1600 "$band_h")
[ "$before" -eq 0 ] || fail "a focus ring before any Tab ($before pixels)"
x keys Tab Tab Tab
shown=0
deadline=$((SECONDS + 60)); next_nudge=$((SECONDS + 2))
while [ "$SECONDS" -lt "$deadline" ]; do
    now=$(x count "$ring" 0 "$band_y" 1600 "$band_h")
    if [ "$now" -gt 40 ]; then shown=1; break; fi
    if [ "$SECONDS" -ge "$next_nudge" ]; then
        x nudge
        next_nudge=$((SECONDS + 2))
    fi
    sleep 0.2
done
[ "$shown" = 1 ] || fail "Tab showed no focus ring in the toolbar"
if [ -n "$shot" ]; then xwd -root -silent | convert xwd:- "$shot" || true; fi
echo "Tab showed the focus ring in the toolbar ($now pixels)"

kill -INT "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not quit"
wait "$pid"; status=$?
[ "$status" -eq 0 ] || fail "the program exited with status $status"
if grep -q "Assertion failure\|leaked" "$home/program.log"; then
    fail "the program reported problems"
fi
echo "worked from the keyboard alone and quit cleanly"
