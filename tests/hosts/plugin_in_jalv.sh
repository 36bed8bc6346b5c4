#!/usr/bin/env bash
# Runs the plug-in with its editor in a real LV2 host: Debian's jalv (its GTK 3
# front end, which shows the plug-in's X11 editor through suil) on a JACK
# server with the dummy driver, on a virtual display with a temporary home.
# Checks that the editor's window appears at the editor's size inside the
# host's window, takes a screenshot of it, sends MIDI notes through the plug-in
# (a JACK sequencer into its input, a JACK MIDI monitor on its output), and
# closes the host as a user's Ctrl+C would: it must exit cleanly, with no
# crash, assertion or leak report.
# Every wait polls with a generous limit, so a loaded machine only makes it
# slower. Runs on one machine take turns (JACK's registry of servers is
# machine-wide).
# Usage: plugin_in_jalv.sh <folder holding the bundle> <plug-in URI> <screenshot.png> [<screen> <editor>]
#   On a 1600 x 1000 display the editor opens at 1280 x 860; given a screen
#   and the editor's size (1366x768 1280x706), on that display at that size.
# Exits 77 (a skip for CTest) when jalv, JACK or the X tools are not installed.
set -u
bundles=$(cd "$1" && pwd) || exit 1 # LV2 paths must be absolute
uri="$2"
shot="$3"
screen="${4:-1600x1000}"
editor="${5:-1280x860}"
width="${editor%x*}"
height="${editor#*x}"

here=$(cd "$(dirname "$0")" && pwd)
. "$here/jack_dummy_server.sh"
need_tools "packages jalv, jackd2, x11-utils, x11-apps, imagemagick" jalv.gtk3 jackd jack_wait jack_lsp jack_connect jack_midiseq jack_midi_dump xwininfo xwd convert

on_own_display_with_own_home "$@"
export LV2_PATH="$bundles"


step "starting the JACK server"
start_jack_server

step "starting jalv"

jalv.gtk3 "$uri" > "$work/jalv.log" 2>&1 &
jalv=$!
pids+=($jalv)

alive() { kill -0 "$jalv" 2> /dev/null || fail "the host ended early"; }
ports_up() { alive; bounded jack_lsp 2> /dev/null | grep -qx "Sorvane MIDI:in" && bounded jack_lsp 2> /dev/null | grep -qx "Sorvane MIDI:out"; }
poll 90 ports_up || fail "the plug-in's MIDI ports did not appear in JACK"

step "the plug-in's ports are up; waiting for its editor"
# The host's window is named after the plug-in; the editor is a window of the
# editor's size somewhere inside it (suil puts it in a socket of its own).
editor_in_host() {
    alive
    bounded xwininfo -root -tree 2> /dev/null | awk -v size="${width}x${height}" '
        /"Sorvane MIDI": \("jalv/ { host = 1; depth = index ($0, "0x"); id = $1; next }
        host && index ($0, "0x") > 0 && index ($0, "0x") <= depth { host = 0 }
        host && $0 ~ (" " size "\\+") { print id; found = 1; exit }
        END { exit !found }' > "$work/host-window"
}
if ! poll 90 editor_in_host; then
    xwininfo -root -tree > "$work/windows.log" 2>&1
    fail "no ${width} x ${height} editor window inside the host's window"
fi
host_window=$(cat "$work/host-window")

# The screenshot is taken once the editor has painted its light background
# over most of its window (the toolbar, sidebar and panels show it around them).
painted() {
    alive
    bounded xwd -id "$host_window" -silent 2> /dev/null | bounded convert xwd:- "$shot" 2> /dev/null || return 1
    local share
    share=$(bounded convert "$shot" -fill black +opaque "#faf6ee" -fill white -opaque "#faf6ee" -format "%[fx:mean]" info: 2> /dev/null)
    [ -n "$share" ] && awk "BEGIN { exit !($share > 0.05) }"
}
poll 60 painted || fail "the editor did not paint its background (screenshot: $shot)"

step "the editor painted; starting a MIDI sequencer and monitor"
# MIDI through the plug-in: a note every half second into its input, and
# what comes out of its output read by a MIDI monitor.
stdbuf -oL jack_midi_dump sorvane-monitor > "$work/monitor.log" 2>&1 &
pids+=($!)
jack_midiseq sorvane-sequencer 24000 0 60 8000 > "$work/sequencer.log" 2>&1 &
pids+=($!)
monitor_up() { bounded jack_lsp 2> /dev/null | grep -qx "sorvane-monitor:input" && bounded jack_lsp 2> /dev/null | grep -qx "sorvane-sequencer:out"; }
poll 30 monitor_up || fail "the MIDI sequencer and monitor did not start"
bounded jack_connect sorvane-sequencer:out "Sorvane MIDI:in" || fail "could not connect the sequencer to the plug-in"
bounded jack_connect "Sorvane MIDI:out" sorvane-monitor:input || fail "could not connect the plug-in to the monitor"
notes_out() { grep -q "90 3c" "$work/monitor.log" && grep -q "80 3c" "$work/monitor.log"; }
poll 60 notes_out || fail "the notes sent to the plug-in did not come out of it"

step "quitting the host"
kill -INT "$jalv"
poll 60 eval '! kill -0 '"$jalv"' 2> /dev/null' || fail "the host did not quit"
wait "$jalv"
status=$?
[ "$status" -eq 0 ] || fail "the host exited with status $status"
if grep -qiE "assertion failure|leaked|segmentation|AddressSanitizer|runtime error" "$work/jalv.log"; then
    fail "the host reported problems on the way out"
fi
echo "jalv showed the ${width} x ${height} editor (screenshot: $shot), passed MIDI through the plug-in and quit cleanly"
