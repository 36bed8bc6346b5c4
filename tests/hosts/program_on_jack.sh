#!/usr/bin/env bash
# The program in a JACK graph: a JACK server with the dummy driver, the
# program on a virtual display with a temporary home whose settings choose
# JACK for audio and hold a session with the key trigger on. Its audio ports
# and its MIDI ports must appear in the graph; a note played into its MIDI
# input (a JACK sequencer) must come out of its MIDI output as a chord (a
# JACK MIDI monitor), and the program must quit cleanly as a user's Ctrl+C
# would make it.
# Usage: program_on_jack.sh <program> <file with a saved session, key trigger on (C3)>
# Exits 77 (a skip for CTest) when JACK or its example clients are not installed.
set -u
program="$1"
session="$2"

here=$(cd "$(dirname "$0")" && pwd)
. "$here/jack_dummy_server.sh"
need_tools "package jackd2" jackd jack_wait jack_lsp jack_connect jack_midiseq jack_midi_dump

on_own_display_with_own_home "$@"

program_settings_on_jack "$session"

step "starting the JACK server"
start_jack_server

step "starting the program"

"$program" > "$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

alive() { kill -0 "$program_pid" 2> /dev/null || fail "the program ended early"; }
has_port() { bounded jack_lsp 2> /dev/null | grep -qx "$1"; }
ports_up() {
    alive
    has_port "Sorvane:out_1" && has_port "Sorvane:out_2" && has_port "Sorvane MIDI:in" && has_port "Sorvane MIDI:out"
}
if ! poll 120 ports_up; then
    bounded jack_lsp > "$work/ports.log" 2>&1
    fail "the program's audio and MIDI ports did not appear in JACK"
fi

step "the program's ports are up; starting a MIDI sequencer and monitor"
# A note every half second into the program's MIDI input, and what comes out
# of its MIDI output read by a MIDI monitor.
stdbuf -oL jack_midi_dump sorvane-monitor > "$work/monitor.log" 2>&1 &
pids+=($!)
jack_midiseq sorvane-sequencer 24000 0 60 8000 > "$work/sequencer.log" 2>&1 &
pids+=($!)
monitor_up() { has_port "sorvane-monitor:input" && has_port "sorvane-sequencer:out"; }
poll 30 monitor_up || fail "the MIDI sequencer and monitor did not start"
bounded jack_connect sorvane-sequencer:out "Sorvane MIDI:in" || fail "could not connect the sequencer to the program"
bounded jack_connect "Sorvane MIDI:out" sorvane-monitor:input || fail "could not connect the program to the monitor"

step "connected; waiting for the chord"
# The key trigger takes C3 (60) and plays the first chord instead (C: 60 64
# 67): note-ons of three notes or more, where the note alone would be one.
notes_on() { grep -oiE '\b9[0-9a-f] [0-9a-f]{2} [0-9a-f]{2}' "$work/monitor.log" | awk '$3 != "00" { print tolower($2) }' | sort -u; }
chord_out() { alive; [ "$(notes_on | wc -l)" -ge 3 ]; }
poll 120 chord_out || fail "no chord came out of the program's MIDI port"
chord=$(notes_on | tr '\n' ' ')

step "quitting the program"
kill -INT "$program_pid"
poll 60 eval '! kill -0 '"$program_pid"' 2> /dev/null' || fail "the program did not quit"
wait "$program_pid"
status=$?
[ "$status" -eq 0 ] || fail "the program exited with status $status"
echo "the program joined JACK (audio Sorvane:out_1/2, MIDI Sorvane MIDI:in/out) and played the notes $chord(hex) for C3"
