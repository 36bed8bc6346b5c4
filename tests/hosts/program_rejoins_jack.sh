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

step "starting the JACK server"
start_jack_server

step "starting the program"
start_program
poll 120 program_joined || fail "the program's audio and MIDI ports did not appear in JACK"

step "the program is up; connecting a MIDI sequencer and monitor"
start_midi_clients 1
connect_midi_clients
poll 120 chord_out 1 || fail "no chord came out of the program's MIDI port"
# A connection of the musician's own to the program's audio, beside the ones JUCE makes.
bounded jack_connect "Sorvane:out_1" system:playback_2 || fail "could not connect the program's audio"
# The program keeps its connections twice a second: a few seconds is plenty.
sleep 3

stop_jack_server_and_clients
sleep 2
alive

step "starting the JACK server again, and the sequencer and monitor"
start_jack_server
start_midi_clients 2
poll 120 program_joined || fail "the program did not join the server again"
poll 120 connections_back || fail "the program's connections were not made again"
poll 120 chord_out 2 || fail "no chord came out of the program's MIDI port after it joined again"

quit_program
echo "the program said its audio device stopped, joined the server again with its connections, and played the notes $(notes_on 2 | tr '\n' ' ')(hex) for C3"
