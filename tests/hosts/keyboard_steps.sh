# Steps the keyboard tests of the program share. Sourced after
# own_display_and_home.sh, with $here, $settings, $home set and $pid the
# program once started.

# Debian's python3, as the C++ tests use: a version manager's shim first on
# the PATH costs about a second a call, and the loops call it often.
x() { /usr/bin/python3 "$here/xinput.py" "$@"; }
chords() { /usr/bin/python3 "$here/session_chords.py" "$settings"; }

fail() {
    echo "$1"
    if [ -n "${SORVANE_ROAD_SHOT:-}" ]; then xwd -root -silent | convert xwd:- "$SORVANE_ROAD_SHOT" || true; fi
    echo "--- the program's output:"; cat "$home/program.log"
    kill -9 "$pid" 2>/dev/null
    exit 1
}

# Waits until the shell test $1 holds; fails with $2 (and what the command
# $3, if given, prints then) after a limit only a hang reaches. Every two seconds the pointer is nudged: keys that a round
# trip of the program's own pulled into Xlib's queue wait there for the
# display's next event (as a user's next key or move would give it).
wait_until() {
    local deadline=$((SECONDS + 60)) next_nudge=$((SECONDS + 2))
    while [ "$SECONDS" -lt "$deadline" ]; do
        eval "$1" && return 0
        if [ "$SECONDS" -ge "$next_nudge" ]; then
            x nudge
            next_nudge=$((SECONDS + 2))
        fi
        sleep 0.2
    done
    fail "$2${3:+: $(eval "$3")}"
}

# Starts $program (its pid in $pid) and waits until its tour is on: the
# tour's marker is written right after it started.
start_with_tour() {
    "$program" > "$home/program.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do
        [ -f "$home/.config/Sorvane/.tour" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "the program exited"
        sleep 0.1
    done
    fail "the tour never started"
}
