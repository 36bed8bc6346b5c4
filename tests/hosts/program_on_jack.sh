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
start_program
ports_up() {
    alive
    has_port "Sorvane:out_1" && has_port "Sorvane:out_2" && has_port "Sorvane MIDI:in" && has_port "Sorvane MIDI:out"
}
if ! poll 120 ports_up; then
    bounded jack_lsp > "$work/ports.log" 2>&1
    fail "the program's audio and MIDI ports did not appear in JACK"
fi

step "the program's ports are up; starting a MIDI sequencer and monitor"
start_midi_clients 1
connect_midi_clients

step "connected; waiting for the chord"
poll 120 chord_out 1 || fail "no chord came out of the program's MIDI port"
chord=$(notes_on 1 | tr '\n' ' ')

# The chords sound on the built-in synthesizer too: its output, recorded
# while the sequencer plays on, is not silent on either side.
if command -v jack_rec > /dev/null && command -v sox > /dev/null; then
    step "recording the program's audio"
    bounded jack_rec -f "$work/out.wav" -d 3 -b 16 Sorvane:out_1 Sorvane:out_2 > "$work/rec.log" 2>&1 \
        || fail "could not record the program's audio"
    for channel in 1 2; do
        peak=$(sox "$work/out.wav" -n remix "$channel" stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
        awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.01) }' \
            || fail "the program's audio output $channel was silent (peak ${peak:-none})"
    done
    echo "the program's synthesizer sounded on both outputs"
fi

quit_program
echo "the program joined JACK (audio Sorvane:out_1/2, MIDI Sorvane MIDI:in/out) and played the notes $chord(hex) for C3"
