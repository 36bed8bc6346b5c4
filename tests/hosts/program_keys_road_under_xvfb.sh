#!/usr/bin/env bash
# A musician's road through the program on a laptop's screen (1366 x 768,
# no window manager) with the keyboard alone: the key set from the KEY
# chooser (typed, confirmed, "Set Key") and saved; ii-V-I-vi entered as
# typed chord symbols in the picker and saved in that key; the export
# chooser opened from the main menu by a typed letter and closed with
# Escape, leaving no picture of itself, then opened again and a typed name
# exported. Keys go through XTest; each outcome is waited for where it
# lasts: the session file for the document, the library file, the exported
# file, the screen for the pop-ups.
# Usage: program_keys_road_under_xvfb.sh <program>
set -u
program="$1"
export SORVANE_SCREEN=1366x768

. "$(dirname "$0")/own_display_and_home.sh"

here=$(cd "$(dirname "$0")" && pwd)
printf '1' > "$home/.config/Sorvane/.patternintro"
settings="$home/.config/Sorvane.settings"
green="#519160"      # the light theme's green: Play
blue="#5194d5"       # the focus ring, and the key chooser's confirm button
header="#fde8d8"     # the light theme's dialog header band
file_dialog="#263238" # JUCE's own file dialog's background
library="$home/.config/Sorvane/saved_progressions.xml"
width=1366

. "$here/keyboard_steps.sh"
type_text() { x keys $(echo "$1" | sed 's/./& /g; s/\./period/g'); }
# In the open save dialog (the name field has the keys): the folder "keys"
# (Shift+Tab to its field), then the name $1, and Return.
save_as() {
    x keys shift+Tab ctrl+a
    type_text keys
    x keys Tab ctrl+a
    type_text "$1"
    x keys Return
}
dialog_up() { [ "$(x count "$header" 0 0 "$width" 768)" -gt 1000 ]; }
header_top() { x box "$header" 0 0 "$width" 768 | cut -d' ' -f2; }
file_dialog_up() { [ "$(x count "$file_dialog" 0 0 "$width" 768)" -gt 50000 ]; }
chooser_up() { [ "$(x count "$blue" 0 0 "$width" 768)" -gt 6000 ]; }
# The entry's opening tag, on one line (the writer wraps long tags).
entry() { tr '\n' ' ' < "$library" 2>/dev/null | grep -o "<SavedProgression [^>]*name=\"$1\"[^>]*>"; }

start_with_tour
# Escape ends it once the window has the keys: the Play button's green,
# dimmed under the tour, shows as it is.
play_shown() { [ -n "$(x box "$green" 0 0 "$width" 200)" ]; }
gone=0
for _ in $(seq 1 20); do
    x keys Escape
    for _ in $(seq 1 15); do play_shown && { gone=1; break; }; sleep 0.2; done
    [ "$gone" = 1 ] && break
done
[ "$gone" = 1 ] || fail "Escape did not end the tour"
for _ in $(seq 1 300); do [ -n "$(chords)" ] && break; sleep 0.2; done
start=$(chords)
[ -n "$start" ] || fail "the program kept no session"
echo "the tour ended; the session holds: $start"

# The toolbar's band: around the Play button.
box=$(x box "$green" 0 0 "$width" 200)
[ -n "$box" ] || fail "no Play button on the screen"
read -r _ by _ bh <<< "$box"
band_y=$((by - 12)); band_h=$((bh + 24))
# The focused control's box: the ring's, in the toolbar's band.
ring_box() { x box "$blue" 0 "$band_y" "$width" "$band_h"; }

# Tab until the ring is at the toolbar's right end (the menu button), then Return.
open_menu() {
    local found=0 r rx rw
    for _ in $(seq 1 40); do
        x keys Tab
        sleep 0.3
        r=$(ring_box)
        if [ -n "$r" ]; then
            read -r rx _ rw _ <<< "$r"
            if [ $((rx + rw)) -gt $((width - 60)) ]; then found=1; break; fi
        fi
    done
    [ "$found" = 1 ] || fail "Tab did not reach the main menu"
    x keys Return
    sleep 0.5
}

# Tab from the window walks the toolbar; the KEY chip is the first control
# there wider than three times its height (the arrows and buttons before it
# are square). Return opens its chooser; "g" and Return choose G major; the
# question whether to transpose the chords comes, and Return sets the key.
found=0
for _ in $(seq 1 12); do
    x keys Tab
    sleep 0.3
    r=$(ring_box)
    if [ -n "$r" ]; then
        read -r _ _ rw rh <<< "$r"
        if [ "$rw" -gt $((3 * rh)) ]; then found=1; break; fi
    fi
done
[ "$found" = 1 ] || fail "Tab did not reach the KEY chip"
x keys Return
wait_until chooser_up "Return on the KEY chip opened no chooser"
before=$(chords)
x keys g Return
wait_until "! chooser_up" "Return did not close the key chooser"
wait_until dialog_up "choosing G major over chords asked nothing"
[ "$(chords)" = "$before" ] || fail "keys in the chooser reached the strip: $(chords)"
x keys Return
wait_until "! dialog_up" "Return did not set the key"
x keys ctrl+s
wait_until dialog_up "Ctrl+S showed no save dialog"
save_as keyed
wait_until '[ -n "$(entry keyed)" ]' "the entry \"keyed\" was not saved"
entry keyed | grep -q 'keyRoot="G" *keyMode="major"' || fail "the key set by keys was not G major: $(entry keyed)"
wait_until "! dialog_up" "the save dialog stayed"
echo "the KEY chooser set G major by keys"

# The picker's chord field: Shift+Tab from the window goes back through the
# picker (Lower Structure, tensions, qualities, roots, add, the octave,
# inversion and spelling buttons) to it, and editing starts there. A symbol
# and Return set the chord; Return again adds it; a letter on the field
# starts the next symbol.
before=$(chords)
x keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
for symbol in am7 d7 gmaj7 em7; do
    type_text "$symbol"
    x keys Return Return
done
wait_until '[ "$(chords)" = "$before Am7 D7 Gmaj7 Em7" ]' "typed symbols did not add ii-V-I-vi: $(chords)"
typed=$(chords)
echo "typed symbols added: $typed"

# Saved under a new name, then exported from the main menu: Tab from the
# window until the ring is at the toolbar's right end (the menu button),
# Return, "e" for Export MIDI, Return; the name and Return in the chooser.
x keys ctrl+s
wait_until dialog_up "Ctrl+S showed no save dialog after harmonizing"
save_as road
wait_until '[ -n "$(entry road)" ]' "the entry \"road\" was not saved"
wait_until "! dialog_up" "the save dialog stayed after saving \"road\""
entry road | grep -q 'keyRoot="G" *keyMode="major"' || fail "\"road\" was not saved in G major: $(entry road)"
open_menu
x keys e Return
wait_until file_dialog_up "\"e\" and Return in the main menu opened no export chooser"
x keys Escape
wait_until '[ "$(x count "$file_dialog" 0 0 "$width" 768)" -eq 0 ]' "Escape left the export chooser (or its picture) on the screen"
[ "$(chords)" = "$typed" ] || fail "keys in the export chooser reached the strip: $(chords)"
echo "the export chooser opened from the menu by keys and closed with Escape, leaving no picture"

# Again, and this time a name and Return export the progression.
open_menu
x keys e Return
wait_until file_dialog_up "the main menu opened no export chooser the second time"
type_text road
x keys Return
wait_until '[ -s "$home/road.mid" ]' "the export wrote no road.mid: $(ls "$home")"
[ "$(head -c 4 "$home/road.mid")" = "MThd" ] || fail "road.mid is no MIDI file"
echo "a typed name and Return exported road.mid"


kill -INT "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not quit"
wait "$pid"; status=$?
[ "$status" -eq 0 ] || fail "the program exited with status $status"
grep -q "Assertion failure\|leaked" "$home/program.log" && fail "the program reported problems"
echo "the road was travelled by keys alone and the program quit cleanly"
