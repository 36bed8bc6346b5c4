#!/usr/bin/env bash
# The program when its JACK server goes away and comes back: with a JACK
# server (dummy driver), the program on a virtual display with a temporary
# home whose settings choose JACK and hold a session with the key trigger
# on, and a MIDI sequencer and monitor connected to its MIDI ports, the
# server stops. The program must stay up and say that its audio device
# stopped. When a server of the same name starts again and the sequencer
# and monitor come back, the program must join it again on its own: its
# audio ports connected to the server's playback ports (with one more
# connection made by hand), its MIDI ports to the sequencer and monitor as
# before, and a note into its input must come out as a chord again. Then it must quit cleanly on Ctrl+C.
# Usage: program_rejoins_jack.sh <program> <file with a saved session, key trigger on (C3)>
# Exits 77 (a skip for CTest) when JACK or its example clients are not installed.
set -u
program="$1"
session="$2"

here=$(cd "$(dirname "$0")" && pwd)
. "$here/jack_dummy_server.sh"
need_tools "package jackd2" jackd jack_wait jack_lsp jack_connect jack_midiseq jack_midi_dump

on_own_display_with_own_home "$@"

program_settings_on_jack "$session"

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

step "starting the JACK server"
start_jack_server

step "starting the program"
"$program" > "$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
poll 120 program_joined || fail "the program's audio and MIDI ports did not appear in JACK"

step "the program is up; connecting a MIDI sequencer and monitor"
start_midi_clients 1
bounded jack_connect sorvane-sequencer:out "Sorvane MIDI:in" || fail "could not connect the sequencer to the program"
bounded jack_connect "Sorvane MIDI:out" sorvane-monitor:input || fail "could not connect the program to the monitor"
poll 120 chord_out 1 || fail "no chord came out of the program's MIDI port"
# A connection of the musician's own to the program's audio, beside the ones JUCE makes.
bounded jack_connect "Sorvane:out_1" system:playback_2 || fail "could not connect the program's audio"
# The program keeps its connections twice a second: a few seconds is plenty.
sleep 3

step "stopping the JACK server"
stop 10 "$jackd_pid"
stop 5 "${midi_pids[@]}"
stopped_told() { alive; grep -q "audio device stopped" "$work/program.log"; }
poll 60 stopped_told || fail "the program did not say that its audio device stopped"
sleep 2
alive

step "starting the JACK server again, and the sequencer and monitor"
start_jack_server
start_midi_clients 2
poll 120 program_joined || fail "the program did not join the server again"
poll 120 connections_back || fail "the program's connections were not made again"
poll 120 chord_out 2 || fail "no chord came out of the program's MIDI port after it joined again"

step "quitting the program"
kill -INT "$program_pid"
poll 60 eval '! kill -0 '"$program_pid"' 2> /dev/null' || fail "the program did not quit"
wait "$program_pid"
status=$?
[ "$status" -eq 0 ] || fail "the program exited with status $status"
echo "the program said its audio device stopped, joined the server again with its connections, and played the notes $(notes_on 2 | tr '\n' ' ')(hex) for C3"
