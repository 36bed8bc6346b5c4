#!/usr/bin/env bash
# A killed program keeps its session: started on a virtual display with a
# temporary home folder, a chord is added with the mouse as a user adds one
# ("+ Add to progression", found on the screen by its colour once the window
# has settled, and released once it shows itself pressed), the settings file is watched until it holds the new chord,
# and the program is killed (kill -9). Started again, it must restore what
# the file held at the kill: quitting it cleanly then stores what it
# restored, which must still be that.
# Usage: program_session_under_xvfb.sh <program>
set -u
program="$1"

. "$(dirname "$0")/own_display_and_home.sh"

here=$(cd "$(dirname "$0")" && pwd)
# Nothing shown once covers the window.
printf '1' > "$home/.config/Sorvane/.tour"
printf '1' > "$home/.config/Sorvane/.patternintro"
settings="$home/.config/Sorvane.settings"
background="#faf6ee" # the light theme's panels
addButton="#519160"  # the light theme's green: the picker's add button in the lower right
addButtonDown="#4b8658" # the same button drawn pressed (it has no colour of its own under the pointer)

chords() { /usr/bin/python3 "$here/session_chords.py" "$settings"; }

start() {
    "$program" > "$home/program-$1.log" 2>&1 &
    pid=$!
    if ! /usr/bin/python3 "$here/first_paint.py" "$(date +%s%N)" "$background" 0.05 120 > /dev/null; then
        echo "the program painted no window:"; cat "$home/program-$1.log"; kill -9 "$pid"; exit 1
    fi
}

# The add button's box "x y w h": the green in the lower right quarter of
# the screen, at rest or drawn pressed (a press whose release the window
# has not seen yet); nothing when it is not there.
find_add_button() {
    local box
    box=$(xwd -root -silent | convert xwd:- -crop 800x500+800+500 +repage -fill "$addButton" -opaque "$addButtonDown" \
              -fill black +opaque "$addButton" -fill white -opaque "$addButton" -format "%@" info:)
    if [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -ge 40 ]; then
        echo "$((800 + BASH_REMATCH[3])) $((500 + BASH_REMATCH[4])) ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
    fi
}

# A click on the button whose box is given: the button is released only
# once it drew itself pressed (a press the window has taken), and the
# pointer then leaves it, so that the next look finds it at rest. Fails
# when the press showed nothing within a limit only a hang reaches.
click() {
    /usr/bin/python3 "$here/xinput.py" press-and-release $(($1 + $3 / 2)) $(($2 + $4 / 2)) $(($1 + 3)) $(($2 + $4 / 2)) "$addButton" 20
}

# The add button once the window has settled: found at the same place on
# two looks a second apart. Fails after a limit only a hang reaches.
settled_add_button() {
    local last="" now
    for _ in $(seq 1 180); do
        now=$(find_add_button)
        if [ -n "$now" ] && [ "$now" = "$last" ]; then echo "$now"; return 0; fi
        last="$now"
        sleep 1
    done
    return 1
}

# Waits until the settings file holds the starting chords and at least the
# added one; fails after $1 seconds.
wait_for_added_chord() {
    local deadline=$((SECONDS + $1))
    while [ "$SECONDS" -lt "$deadline" ]; do
        case "$(chords)" in "C Am C"*) return 0 ;; esac
        sleep 0.2
    done
    return 1
}

fail() {
    echo "$1"
    echo "--- the program's output:"; cat "$home"/program-*.log
    kill -9 "$pid" 2>/dev/null
    exit 1
}

start first
# The picker's chord (C) follows the starting progression. A press the
# window did not take is made again; should a slow first click count after
# all, the progression has one more chord, which the comparison below allows.
added=0
for _ in 1 2 3; do
    button=$(settled_add_button) || fail "no add button on the screen"
    if ! click $button; then echo "the add button did not take the press; pressing again"; continue; fi
    if wait_for_added_chord 60; then added=1; break; fi
done
[ "$added" = 1 ] || fail "the settings file holds \"$(chords)\", not the added chord"
kill -9 "$pid"
wait "$pid" 2>/dev/null
# What the kill left is what a restart must bring back.
kept=$(chords)

start second
sleep 2
kill -INT "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    fail "the program did not quit"
fi
wait "$pid"
if [ "$(chords)" != "$kept" ]; then
    echo "started again, the program did not restore \"$kept\" (it stored \"$(chords)\")"; exit 1
fi
echo "killed after an edit, the program came back with the chords: $(chords)"
