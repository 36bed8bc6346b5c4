#!/usr/bin/env bash
# The program started before its JACK server: on a virtual display with a
# temporary home whose settings choose JACK and hold a session with the key
# trigger on, the program starts while no server runs, then a server (dummy
# driver) starts. The program must join it within a few seconds on its own:
# its audio ports connected to the server's playback ports and its MIDI
# ports up, and a note into its MIDI input must come out as the key
# trigger's chord. Then the server stops and starts again, twice: each time
# the program must say that its audio device stopped, join the new server,
# and play the chord again. Then it must quit cleanly on Ctrl+C.
# Usage: program_joins_jack_late.sh <program> <file with a saved session, key trigger on (C3)>
# Exits 77 (a skip for CTest) when JACK or its example clients are not installed.
set -u
program="$1"
session="$2"

here=$(cd "$(dirname "$0")" && pwd)
. "$here/jack_dummy_server.sh"
need_tools "package jackd2" jackd jack_wait jack_lsp jack_connect jack_midiseq jack_midi_dump

on_own_display_with_own_home "$@"

program_settings_on_jack "$session"

step "starting the program while no JACK server runs"
start_program
# Its window up, it has looked for the server and not found it.
started() { alive; grep -q "Sorvane" <(bounded xwininfo -root -tree 2> /dev/null); }
poll 120 started || fail "the program's window did not appear"
sleep 2
alive
has_port "Sorvane MIDI:in" 2> /dev/null && fail "a JACK server was already running"

# join_round <round>: a server starts; the program joins it and plays the chord.
join_round() {
    local began
    step "starting the JACK server (round $1)"
    start_jack_server
    began=$SECONDS
    # The program looks for the server twice a second: a generous limit for a busy machine.
    poll 120 program_joined || fail "the program did not join the server that started after it (round $1)"
    step "joined after about $(( SECONDS - began )) s; connecting a MIDI sequencer and monitor"
    start_midi_clients "$1"
    connect_midi_clients
    poll 120 chord_out "$1" || fail "no chord came out of the program's MIDI port (round $1)"
    joined_after+=("$(( SECONDS - began ))")
}

joined_after=()
join_round 1
stop_jack_server_and_clients 1
join_round 2
stop_jack_server_and_clients 2
join_round 3

quit_program
echo "the program joined servers that started after it (after ${joined_after[*]} s, ports and chord included), said each stop, and played the notes $(notes_on 3 | tr '\n' ' ')(hex) for C3"
