#!/usr/bin/env bash
# A musician's road through the program on a laptop's screen (1366 x 768,
# no window manager) with the keyboard alone: the key set from the KEY
# chooser (typed, confirmed, "Set Key") and saved; ii-V-I-vi entered as
# typed chord symbols in the picker and saved in that key; the export
# chooser opened from the main menu by a typed letter and closed with
# Escape, leaving no picture of itself, then opened again and a typed name
# exported. Then a MIDI file imported twice, its path typed in the import
# chooser: from the main menu into Detect Chords, whose every stop shows the
# focus ring, with its key and detection mode changed before it runs; and
# with Ctrl+O into Harmonize Melody, run as it opens. Keys go through XTest;
# each outcome is waited for where it lasts: the session file for the
# document, the library file, the exported file, the screen for the pop-ups
# and the rings. With SORVANE_ROAD_SHOTS set to a folder, the dialogs
# reached are kept there as pictures.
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
# Each character as the key that types it on a US layout.
type_text() {
    local keys=() c i
    for ((i = 0; i < ${#1}; i++)); do
        c=${1:i:1}
        case "$c" in
            .) keys+=(period) ;;
            /) keys+=(slash) ;;
            -) keys+=(minus) ;;
            _) keys+=(shift+minus) ;;
            [A-Z]) keys+=("shift+${c,,}") ;;
            [a-z0-9]) keys+=("$c") ;;
            *) fail "no key types \"$c\" (in $1)" ;;
        esac
    done
    x keys "${keys[@]}"
}
shot() { [ -n "${SORVANE_ROAD_SHOTS:-}" ] && xwd -root -silent | convert xwd:- "$SORVANE_ROAD_SHOTS/$1.png"; return 0; }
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

# Tab from the window, at most $2 times, until the toolbar's ring passes
# the test $1 on its box ($rx $ry $rw $rh); fails with $3. A Tab from a
# toolbar control is looked at once its ring has moved (a slow repaint read
# as the old ring would send the next Tab past the control). Meanwhile the
# pointer is nudged, as every wait does, so a Tab held in Xlib's queue is
# taken; one still unseen after 30 s is taken as lost. (Sent again sooner,
# a Tab only slow to show on a loaded machine would move the focus twice,
# and the ring read between the two could be on a control the focus had
# already left.) Outside the toolbar no ring shows there, and a third of a
# second is given.
tab_in_toolbar_until() {
    local r was until
    for _ in $(seq 1 "$2"); do
        was=$(ring_box)
        x keys Tab
        if [ -n "$was" ]; then until=$((SECONDS + 30)); else until=0; fi
        sleep 0.3
        r=$(ring_box)
        while [ "$SECONDS" -lt "$until" ] && [ "$r" = "$was" ]; do
            x nudge
            sleep 0.1
            r=$(ring_box)
        done
        if [ -n "$r" ]; then
            read -r rx ry rw rh <<< "$r"
            eval "$1" && return 0
        fi
    done
    fail "$3"
}

# The main menu is open: its pale outline's two upright edges, each some
# 300 pixels, at the screen's right (closed, one divider there shows 400).
menu_up() { [ "$(x count "#e1ddd6" $((width - 300)) 40 300 400)" -gt 900 ]; }
# Tab until the ring is at the toolbar's right end (the menu button), then
# Return, and wait until the menu shows: a letter typed before it opens
# would reach the window behind it.
open_menu() {
    tab_in_toolbar_until '[ $((rx + rw)) -gt $((width - 60)) ]' 40 "Tab did not reach the main menu"
    x keys Return
    wait_until menu_up "Return on the menu button opened no menu"
}

# Tab from the window walks the toolbar; the KEY chip is the first control
# there wider than three times its height (the arrows and buttons before it
# are square). Return opens its chooser; "g" and Return choose G major; the
# question whether to transpose the chords comes, and Return sets the key.
tab_in_toolbar_until '[ "$rw" -gt $((3 * rh)) ]' 12 "Tab did not reach the KEY chip"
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

# The import road. The fixtures are copied into the home folder, whose path
# the chooser's name field takes typed.
mkdir -p "$home/tunes"
cp "$here/data/chords.mid" "$here/data/melody.mid" "$home/tunes/"
# The open dialog's panel: the header band's box ("x y w h"), read into
# $panel once the dialog is up.
panel_box() { x box "$header" 0 0 "$width" 768; }
# The ring in the panel below $panel's header: its box, or nothing.
dialog_ring() {
    local hx hy hw
    read -r hx hy hw _ <<< "$panel"
    x box "$blue" "$hx" "$hy" "$hw" $((768 - hy))
}
# Whether two rings' boxes ("x y w h") overlap once each is taken in by the
# ring's gap: rings of controls side by side may touch, never more.
rings_meet() {
    local ax ay aw ah bx by bw bh g=3
    read -r ax ay aw ah <<< "$1"
    read -r bx by bw bh <<< "$2"
    [ $((ax + g)) -lt $((bx + bw - g)) ] && [ $((bx + g)) -lt $((ax + aw - g)) ] \
        && [ $((ay + g)) -lt $((by + bh - g)) ] && [ $((by + g)) -lt $((ay + ah - g)) ]
}
# Tab in the open dialog, then wait until its ring stands on another stop
# than $ring (none before the first): a repaint caught half way, which
# shows both rings or neither, is waited past. The new ring's box in $ring.
tab_in_dialog() {
    local was="$ring"
    x keys Tab
    wait_until 'ring=$(dialog_ring); [ -n "$ring" ] && { [ -z "$was" ] || ! rings_meet "$ring" "$was"; }' "$1"
}
# The import chooser is up: the path typed and Return choose the file; the
# import choice comes (the header's top: it is the shortest of the dialogs).
choose_file() {
    wait_until file_dialog_up "$2 opened no import chooser"
    shot "import-chooser"
    type_text "$1"
    x keys Return
    wait_until dialog_up "a typed path and one Return in the import chooser asked nothing: $1"
    choice_top=$(header_top)
    panel=$(panel_box)
    shot "import-choice"
}
# Walks the import choice's row of buttons with the arrows until the ring
# is on button $1 (0 Harmonize Melody, 1 Detect Chords, 2 Cancel; from the
# dialog itself Left goes to Detect Chords). The ring is looked at after
# each key; a key taken late is corrected by the next look.
choose_in_row() {
    local hx hw rx rw at
    read -r hx _ hw _ <<< "$panel"
    for _ in $(seq 1 40); do
        ring=$(dialog_ring)
        if [ -z "$ring" ]; then
            x keys Left
        else
            read -r rx _ rw _ <<< "$ring"
            at=$(((rx + rw / 2 - hx) * 3 / hw))
            [ "$at" = "$1" ] && return 0
            if [ "$at" -gt "$1" ]; then x keys Left; else x keys Right; fi
        fi
        # A key the window never heard (it had not the display's keys back
        # yet) is sent again on the next round.
        local until=$((SECONDS + 5))
        while [ "$SECONDS" -lt "$until" ] && [ "$(dialog_ring)" = "$ring" ]; do
            x nudge
            sleep 0.2
        done
        [ "$(dialog_ring)" = "$ring" ] && echo "an arrow in the import choice moved nothing in 5 s: sent again" >&2
    done
    fail "the arrows did not reach $2 in the import choice"
}
# A dialog that has just opened: its panel, and no ring yet.
dialog_opened() {
    panel=$(panel_box)
    ring=""
}
# From the dialog's first stop, Tab through every stop until the ring is
# back on it: each stop shows the ring. Counts them in $stops; the first
# stop's ring in $first_ring.
walk_stops() {
    stops=0
    tab_in_dialog "Tab showed no ring in the $1 dialog"
    first_ring=$ring
    for _ in $(seq 1 20); do
        tab_in_dialog "a stop of the $1 dialog showed no ring (after $((stops + 1)) Tabs; the last ring: $ring)"
        stops=$((stops + 1))
        rings_meet "$ring" "$first_ring" && return 0
    done
    fail "Tab never came back to the first stop of the $1 dialog"
}
# Tab until the ring is on the dialog's action, the rightmost button.
tab_to_action() {
    local hx hw rx rw
    read -r hx _ hw _ <<< "$panel"
    for _ in $(seq 1 20); do
        tab_in_dialog "a stop of the $1 dialog showed no ring"
        read -r rx _ rw _ <<< "$ring"
        [ $((rx + rw)) -gt $((hx + hw - 40)) ] && return 0
    done
    fail "Tab did not reach the action of the $1 dialog"
}
# The Replace Progression question: Return overwrites.
overwrite() {
    wait_until '[ "$(header_top)" = "$choice_top" ]' "running $1 asked nothing about the progression"
    x keys Return
    wait_until "! dialog_up" "Return did not overwrite the progression"
}

# From the main menu: "i" is Import MIDI.
open_menu
x keys i Return
choose_file "$home/tunes/chords.mid" "\"i\" and Return in the main menu"
# The choice's default (Return) is Cancel; Left goes to Detect Chords,
# the middle of the three, and the ring shows it there.
choose_in_row 1 "Detect Chords"
shot "import-choice-detect"
x keys Return
wait_until '[ -n "$(header_top)" ] && [ "$(header_top)" -lt $((choice_top - 150)) ]' "Return on Detect Chords opened no Detect Chords dialog"
dialog_opened
shot "detect-chords"
walk_stops "Detect Chords"
echo "Tab walks the $stops stops of Detect Chords, each with its ring"
# The ring is back on the key: Return opens its chooser, "a" "m" choose A
# minor and Return sets it; two Tabs on (past BPM) the detection mode,
# where Right makes it Fixed; Tab to the harmonic rhythm its note values
# now set, and Right twice from the whole note is a half: a chord every
# half bar, where detection would find one a bar. Then Tab to Detect and
# Return.
before=$(chords)
x keys Return
wait_until chooser_up "Return on the Detect Chords key opened no key chooser"
shot "detect-chords-key"
x keys a m Return
wait_until "! chooser_up" "Return did not close the key chooser of Detect Chords"
wait_until 'ring=$(dialog_ring); [ -n "$ring" ] && rings_meet "$ring" "$first_ring"' "the focus did not come back to the key of Detect Chords"
tab_in_dialog "Tab from the key showed no ring"
tab_in_dialog "Tab from BPM showed no ring"
x keys Right
tab_in_dialog "Tab from the detection mode showed no ring"
x keys Right Right
shot "detect-chords-fixed"
tab_to_action "Detect Chords"
x keys Return
overwrite "Detect Chords"
wait_until '[ "$(chords)" = "C C F F G7 G7 C C" ]' "Detect Chords did not put the file's chords, a half bar each, in the strip" 'echo "it holds $(chords)"'
[ "$before" != "$(chords)" ] || fail "the strip did not change"
x keys ctrl+s
wait_until dialog_up "Ctrl+S showed no save dialog after detecting"
save_as detected
wait_until '[ -n "$(entry detected)" ]' "the entry \"detected\" was not saved"
wait_until "! dialog_up" "the save dialog stayed after saving \"detected\""
entry detected | grep -q 'keyRoot="A" *keyMode="minor"' || fail "the key chosen in Detect Chords was not A minor: $(entry detected)"
echo "Detect Chords, opened from the menu by keys, ran in A minor with a fixed half-bar rhythm: $(chords)"

# With Ctrl+O, the import command's key: Left twice reaches Harmonize
# Melody; its dialog runs as it opens (Tab to Harmonize, Return).
x keys ctrl+o
choose_file "$home/tunes/melody.mid" "Ctrl+O"
choose_in_row 0 "Harmonize Melody"
x keys Return
wait_until '[ -n "$(header_top)" ] && [ "$(header_top)" -lt $((choice_top - 50)) ]' "Return on Harmonize Melody opened no Harmonize Melody dialog"
dialog_opened
shot "harmonize-melody"
walk_stops "Harmonize Melody"
echo "Tab walks the $stops stops of Harmonize Melody, each with its ring"
tab_to_action "Harmonize Melody"
x keys Return
overwrite "Harmonize Melody"
wait_until '[ "$(chords)" = "- - - -" ]' "Harmonize Melody did not lay a placeholder a bar" 'echo "it holds $(chords)"'
echo "Harmonize Melody, opened with Ctrl+O, laid a placeholder a bar under the melody"

# "Fill placeholders", shown in the strip's header while placeholders are
# there, is a Tab stop of the window: Tab until the ring is round it,
# Return, and each placeholder takes the chord that fits its melody.
fill="#263238" # the light theme's dark pill
read -r fx fy fw fh <<< "$(x box "$fill" 0 "$((band_y + band_h))" "$width" 100)"
[ -n "$fx" ] || fail "no \"Fill placeholders\" after harmonizing"
# The ring anywhere in the window, read until two looks agree: a repaint
# caught half way is not taken for where the focus is.
window_ring() {
    local a b
    b=$(x box "$blue" 0 0 "$width" 768)
    for _ in $(seq 1 50); do
        a=$b
        sleep 0.1
        b=$(x box "$blue" 0 0 "$width" 768)
        [ "$a" = "$b" ] && break
    done
    echo "$b"
}
found=0
ring=$(window_ring)
for _ in $(seq 1 60); do
    was=$ring
    x keys Tab
    wait_until 'ring=$(window_ring); [ -n "$ring" ] && [ "$ring" != "$was" ]' "Tab showed the ring nowhere new (it was at $was)"
    read -r rx ry rw _ <<< "$ring"
    if [ "$rx" -lt "$fx" ] && [ $((rx + rw)) -gt $((fx + fw)) ] && [ "$ry" -lt "$fy" ] && [ $((ry + 12)) -gt "$fy" ]; then found=1; break; fi
done
[ "$found" = 1 ] || fail "Tab did not reach \"Fill placeholders\""
shot "fill-placeholders"
x keys Return
wait_until '[ "$(chords | wc -w)" = 4 ] && ! chords | grep -qw -- -' "Return on \"Fill placeholders\" did not fill them" 'echo "the session holds $(chords)"'
shot "harmonized"
echo "\"Fill placeholders\", reached by Tab, harmonized the melody: $(chords)"


kill -INT "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not quit"
wait "$pid"; status=$?
[ "$status" -eq 0 ] || fail "the program exited with status $status"
grep -q "Assertion failure\|leaked" "$home/program.log" && fail "the program reported problems"
echo "the road was travelled by keys alone and the program quit cleanly"
