#!/usr/bin/env bash
# The program worked from the keyboard alone, as a new user would on a first
# start (no window manager, no click anywhere): Escape ends the tour, Return
# adds the picker's chord, Space plays and stops, Ctrl+Z undoes, Ctrl+Y and
# Ctrl+Shift+Z redo, Left and Right move the selection and Delete removes
# the selected chord, and Tab moves a visible focus ring through the
# toolbar. Then the dialogs and the recording panel hold the keys: Tab
# cycles the save dialog's own fields, Return there saves a new entry under
# a new name and updates the loaded one under its own, Escape closes it;
# Escape ends a pattern recording and Return does nothing behind it; the
# chord picker's roots are reached and picked by keys; on a strip of 70
# chords the selected card stays in sight. Keys go through
# XTest; every outcome is waited for where it lasts: the session file for
# the document, the library file, the screen for the tour, the dialogs, the
# recording panel, the Play button's text and the ring.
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
header="#fde8d8"     # the light theme's dialog header band
capture="#5b3b99"    # the light theme's recording panel text and frame
library="$home/.config/Sorvane/saved_progressions.xml"

. "$here/keyboard_steps.sh"

# Waits until the session file holds exactly the chords $1.
expect_chords() {
    wait_until "[ \"\$(chords)\" = \"$1\" ]" "the session does not hold \"$1\"" 'echo "it holds \"$(chords)\""' 
}

# The share of the screen in the panels' background: a dimmed window (the
# tour) shows almost none of it.
undimmed() { /usr/bin/python3 "$here/first_paint.py" "$(date +%s%N)" "$background" 0.05 "$1" > /dev/null; }

start_with_tour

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

dialog_up() { [ "$(x count "$header" 0 0 1600 1000)" -gt 1000 ]; }
recording_up() { [ "$(x count "$capture" 0 0 1600 1000)" -gt 200 ]; }
entries_named() { grep -o "name=\"$1\"" "$library" 2>/dev/null | wc -l; }
type_text() { x keys $(echo "$1" | sed 's/./& /g'); }

# The save dialog holds the keys. Its Tab stops are the folder and name
# fields and Cancel (Save waits for both fields): twelve Tabs from the name
# field, which has the focus when it opens, come round to it again, where
# the name typed lands. Had the focus left the dialog, the letters would
# reach nothing and Return would add a chord behind it.
x keys ctrl+s
wait_until dialog_up "Ctrl+S showed no save dialog"
x keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
x keys shift+Tab
type_text keys
x keys Tab
type_text first
x keys Return
wait_until "! dialog_up" "Return did not close the save dialog"
wait_until '[ "$(entries_named first)" -eq 1 ]' "Return did not save the entry \"first\""
echo "Tab stayed in the save dialog and Return saved \"first\""

# Escape closes it, saving nothing.
x keys ctrl+s
wait_until dialog_up "Ctrl+S showed no save dialog the second time"
x keys Escape
wait_until "! dialog_up" "Escape did not close the save dialog"

# With "first" loaded: a new name and Return saves a new entry, leaving
# "first" as it was; the loaded entry's own name and Return updates it.
x keys ctrl+s
wait_until dialog_up "Ctrl+S showed no save dialog the third time"
x keys ctrl+a
type_text second
x keys Return
wait_until '[ "$(entries_named second)" -eq 1 ]' "Return under a new name did not save a new entry"
[ "$(entries_named first)" -eq 1 ] || fail "Return under a new name renamed the loaded entry"
wait_until "! dialog_up" "the save dialog stayed after saving \"second\""
x keys ctrl+s
wait_until dialog_up "Ctrl+S showed no save dialog over \"second\""
x keys Return
wait_until "! dialog_up" "Return did not update \"second\""
[ "$(entries_named second)" -eq 1 ] || fail "Return under the loaded name saved another entry"
echo "Return saved a new entry under a new name and updated the loaded one under its own"

# The pattern button: from the window, Tab reaches the undo arrow (there is
# an edit to undo), passes over the greyed redo arrow, then MIDI Listen,
# then the pattern button. Return opens Create Pattern (the introduction
# was seen), whose Return records; while the panel shows, Return does
# nothing behind it and Escape ends the take. Only then does Return add a
# chord: one, where a Return taken behind the panel would have added two.
before=$(chords)
x keys Tab Tab Tab Return
wait_until dialog_up "Tab, Tab, Tab, Return did not open Create Pattern"
x keys Return
wait_until recording_up "Return in Create Pattern did not start recording"
x keys Return Escape
wait_until "! recording_up" "Escape did not end the recording"
x keys Return
expect_chords "$before C" "Return after the recording"
echo "Escape ended the recording and Return did nothing behind it"

# The chord picker by keys: from the window, Shift+Tab goes back from the
# last control (Lower Structure) to the tensions, the qualities and the
# roots, each one Tab stop; Right twice is D, Return picks it, Shift+Tab
# is the add button, Return adds D.
before=$(chords)
x keys shift+Tab shift+Tab shift+Tab shift+Tab Right Right Return shift+Tab Return
expect_chords "$before D" "picking D by keys and adding it"
echo "the picker's roots were reached, walked and picked by keys: $(chords)"

# A strip of 70 chords runs far past the window. The selected card (filled
# in the dialog header's colour, while no dialog is up) shows on the screen
# wherever the keys take the selection: Right to the first card, then,
# with none selected, Left to the last, which Backspace then deletes.
selected_shown() { [ "$(x count "$header" 0 0 1600 1000)" -gt 1000 ]; }
count=$(chords | wc -w)
x keys $(for _ in $(seq "$count" 69); do printf 'Return '; done)
wait_until '[ "$(chords | wc -w)" -eq 70 ]' "Return did not add chords up to 70"
x keys Right
wait_until selected_shown "Right selected the first card out of sight"
x keys Escape
wait_until "! selected_shown" "Escape did not end the selection"
x keys Left
wait_until selected_shown "Left selected the last card out of sight"
x keys BackSpace
wait_until '[ "$(chords | wc -w)" -eq 69 ]' "Backspace did not delete the last chord"
echo "the strip kept the selected card in sight at either end"

kill -INT "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not quit"
wait "$pid"; status=$?
[ "$status" -eq 0 ] || fail "the program exited with status $status"
if grep -q "Assertion failure\|leaked" "$home/program.log"; then
    fail "the program reported problems"
fi
echo "worked from the keyboard alone and quit cleanly"
