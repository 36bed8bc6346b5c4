# Sourced by the host tests that need a JACK server: a server with the dummy
# driver, and the waits and stops around it. Every wait polls with a
# generous limit in seconds of real time (not in tries, which a loaded machine
# stretches), and every JACK tool runs under a time limit: a server that stops
# answering fails the test with its logs instead of hanging it.
#
# Runs on one machine take turns, always with the same server name: JACK's
# shared registry holds eight server names, and it frees the entry of a
# server that died only for a server of the same name.
#
# The sourcing script checks its tools with `need_tools`, sets `work` (a
# temporary folder, removed at the end, whose *.log files a failure prints),
# adds the processes it starts to `pids`, and calls `jack_take_turn` before
# starting the server.
export JACK_DEFAULT_SERVER="sorvane-test"
# No client may start a server of its own behind the test's back.
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
pids=()
jackd_pid=

# on_own_display_with_own_home "$@": runs the calling script again on a
# virtual display of its own (even on a desktop, so no window pops up there),
# of 1600 x 1000 or the size in $screen (such as 1366x768);
# then makes `work`, takes the server's turn, and gives the test a home of its
# own in `work` in which the things shown once (tour, pattern introduction)
# count as shown, so nothing covers the window.
on_own_display_with_own_home() {
    if [ -z "${SORVANE_INNER_XVFB:-}" ]; then
        export SORVANE_INNER_XVFB=1
        exec xvfb-run -a -s "-screen 0 ${screen:-1600x1000}x24" "$0" "$@"
    fi
    work=$(mktemp -d)
    jack_take_turn
    export HOME="$work/home" TMPDIR="$work" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
    mkdir -p "$HOME/.config/Sorvane"
    printf '1' > "$HOME/.config/Sorvane/.tour"
    printf '1' > "$HOME/.config/Sorvane/.patternintro"
}

# need_tools <what installs them> <tool...>: exits 77 (a skip for CTest) when one is missing.
need_tools() {
    local packages="$1" tool
    shift
    for tool in "$@"; do
        if ! command -v "$tool" > /dev/null; then
            echo "SKIPPED: $tool is not installed ($packages)"
            exit 77
        fi
    done
}

fail() {
    echo "FAILED: $*"
    for log in "$work"/*.log; do
        echo "--- $(basename "$log")"
        tail -n 40 "$log"
    done
    exit 1
}

any_alive() {
    local pid
    for pid in "$@"; do
        kill -0 "$pid" 2> /dev/null && return 0
    done
    return 1
}

none_alive() { ! any_alive "$@"; }

# stop <seconds> <pid...>: asks the processes to end, kills what is left after
# the given time (the JACK example clients do not all end on SIGTERM).
stop() {
    local seconds=$1 pid
    shift
    for pid in "$@"; do
        kill "$pid" 2> /dev/null
    done
    poll "$seconds" none_alive "$@"
    for pid in "$@"; do
        kill -KILL "$pid" 2> /dev/null
        wait "$pid" 2> /dev/null
    done
}

# poll <seconds> <command...>: runs the command every 0.2 s until it succeeds,
# for at most the given seconds of real time.
poll() {
    local end=$(( SECONDS + $1 ))
    shift
    while (( SECONDS < end )); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# bounded <command...>: a JACK tool, ended if the server keeps it waiting.
bounded() {
    timeout -k 5 30 "$@"
}

# step <what>: says where the test is, so a run stopped from outside shows how far it got.
step() {
    echo "[$(date +%T)] $*"
}

# The clients go first; the server, given time, leaves JACK's shared registry
# as it found it.
jack_cleanup() {
    [ ${#pids[@]} -gt 0 ] && stop 1 "${pids[@]}"
    [ -n "$jackd_pid" ] && stop 10 "$jackd_pid"
    rm -f /dev/shm/jack_sem.*_"$JACK_DEFAULT_SERVER"_* 2> /dev/null
    rm -rf "$work"
}

# The turn is waited for with a limit below the tests' own, so a run that
# cannot get it says so. A server of the tests' name still running once the
# turn is ours was left by a run stopped from outside (its clean-up never
# ran): it goes, or no server of that name could start.
jack_take_turn() {
    local pid
    exec 9> /dev/shm/sorvane-jalv-test.lock
    flock -w 400 9 || { echo "FAILED: another run of a JACK test kept the lock"; exit 1; }
    trap jack_cleanup EXIT
    for pid in $(pgrep -x jackd); do
        if tr '\0' '\n' < "/proc/$pid/environ" 2> /dev/null | grep -qx "JACK_DEFAULT_SERVER=$JACK_DEFAULT_SERVER"; then
            step "stopping the server $pid left by an earlier run"
            stop 10 "$pid"
        fi
    done
}

server_answers() {
    kill -0 "$jackd_pid" 2> /dev/null || return 2
    bounded jack_wait -c 2> /dev/null | grep -qx running
}

jack_server_once() {
    local end=$(( SECONDS + 60 )) answer
    jackd --no-realtime -d dummy -r 48000 -p 1024 > "$work/jackd.log" 2>&1 &
    jackd_pid=$!
    while (( SECONDS < end )); do
        server_answers
        answer=$?
        [ $answer -eq 0 ] && return 0
        [ $answer -eq 2 ] && return 1
        sleep 0.2
    done
    return 1
}

# Starts the server; fails as soon as it exits, or when it is not up in a minute.
start_jack_server() {
    jack_server_once && return 0
    # Servers killed before they could leave the registry fill it up; with no
    # server running on the machine, JACK's shared state is stale and goes.
    if grep -q "Too many servers already active" "$work/jackd.log" && ! pgrep -x jackd > /dev/null; then
        stop 10 "$jackd_pid"
        rm -rf /dev/shm/jack-shm-registry /dev/shm/jack-[0-9]* /dev/shm/jack_db-* /dev/shm/jack_sem.*
        jack_server_once && return 0
    fi
    fail "the JACK server did not start"
}

# program_settings_on_jack <file with a saved session>: the settings the
# program keeps between runs, in the temporary home: JACK's audio through the
# server's playback ports ("system"), and the session to restore.
program_settings_on_jack() {
    local state
    state=$(cat "$1") || fail "no saved session in $1"
    cat > "$HOME/.config/Sorvane.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                 audioDeviceRate="48000" audioDeviceBufferSize="1024"/>
  </VALUE>
  <VALUE name="filterState" val="$state"/>
</PROPERTIES>
XML
}

# What the tests of the program on JACK share. The program runs as
# `program_pid`; `alive` fails the test once it has ended.
alive() { kill -0 "$program_pid" 2> /dev/null || fail "the program ended early"; }
has_port() { bounded jack_lsp 2> /dev/null | grep -qx "$1"; }
# connected <output port> <input port>, as jack_lsp -c lists them.
connected() {
    bounded jack_lsp -c 2> /dev/null | awk -v from="$1" -v to="$2" '
        /^[^ \t]/ { port = $0 }
        /^[ \t]/ { sub (/^[ \t]+/, ""); if (port == from && $0 == to) found = 1 }
        END { exit !found }'
}
program_joined() {
    alive
    connected "Sorvane:out_1" "system:playback_1" && connected "Sorvane:out_2" "system:playback_2" \
        && has_port "Sorvane MIDI:in" && has_port "Sorvane MIDI:out"
}
connections_back() {
    alive
    connected "sorvane-sequencer:out" "Sorvane MIDI:in" && connected "Sorvane MIDI:out" "sorvane-monitor:input" \
        && connected "Sorvane:out_1" "system:playback_2"
}

# start_midi_clients <round>: a note every half second into the program's
# MIDI input, and what comes out of its MIDI output read by a monitor.
start_midi_clients() {
    stdbuf -oL jack_midi_dump sorvane-monitor > "$work/monitor-$1.log" 2>&1 &
    midi_pids=($!)
    jack_midiseq sorvane-sequencer 24000 0 60 8000 > "$work/sequencer-$1.log" 2>&1 &
    midi_pids+=($!)
    pids+=("${midi_pids[@]}")
    monitor_up() { has_port "sorvane-monitor:input" && has_port "sorvane-sequencer:out"; }
    poll 30 monitor_up || fail "the MIDI sequencer and monitor did not start"
}

# The key trigger takes C3 (60) and plays the first chord instead (C: 60 64
# 67): note-ons of three notes or more, where the note alone would be one.
notes_on() { grep -oiE '\b9[0-9a-f] [0-9a-f]{2} [0-9a-f]{2}' "$work/monitor-$1.log" | awk '$3 != "00" { print tolower($2) }' | sort -u; }
chord_out() { alive; [ "$(notes_on "$1" | wc -l)" -ge 3 ]; }

# start_program: starts the program (its path in `program`), its output in program.log.
start_program() {
    "$program" > "$work/program.log" 2>&1 &
    program_pid=$!
    pids+=($program_pid)
}

# connect_midi_clients: the sequencer into the program's MIDI input, its output into the monitor.
# A program that joined a server again may have made them already, as it kept them.
connect_midi_clients() {
    link_ports sorvane-sequencer:out "Sorvane MIDI:in" || fail "could not connect the sequencer to the program"
    link_ports "Sorvane MIDI:out" sorvane-monitor:input || fail "could not connect the program to the monitor"
}
link_ports() { connected "$1" "$2" || bounded jack_connect "$1" "$2" || connected "$1" "$2"; }

# quit_program: Ctrl+C, as a user would; the program must end cleanly.
quit_program() {
    local status
    step "quitting the program"
    kill -INT "$program_pid"
    poll 60 eval '! kill -0 '"$program_pid"' 2> /dev/null' || fail "the program did not quit"
    wait "$program_pid"
    status=$?
    [ "$status" -eq 0 ] || fail "the program exited with status $status"
}

# stop_jack_server_and_clients: the server goes, with the sequencer and
# monitor; the program must stay up and say that its audio device stopped.
stop_jack_server_and_clients() {
    step "stopping the JACK server"
    stop 10 "$jackd_pid"
    stop 5 "${midi_pids[@]}"
    stopped_told() { alive; [ "$(grep -c "audio device stopped" "$work/program.log")" -ge "$1" ]; }
    poll 60 stopped_told "${1:-1}" || fail "the program did not say that its audio device stopped"
}
