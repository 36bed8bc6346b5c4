#!/usr/bin/env bash
# Starts the standalone program on a virtual display with a temporary home
# folder and no sound card, once in the light and once in the dark theme;
# each time measures the time from the launch to the first painted frame and
# prints it, checks that it stays up, takes a screenshot of its window, checks
# that the editor painted it in the theme's background, and asks it to quit
# as a user's Ctrl+C would; it must exit cleanly.
# Usage: program_under_xvfb.sh <program> <screenshot.png>
# The screenshots go to <screenshot>-light.png and <screenshot>-dark.png.
set -u
program="$1"
shot="$2"

. "$(dirname "$0")/own_display_and_home.sh"

# A fresh home for each run: the theme comes from the preferences file, and
# the things shown once (tour, pattern introduction) count as shown so that
# nothing covers the window.
prepare_home() {
    rm -rf "${home:?}/"* "$home"/.[!.]* 2>/dev/null
    mkdir -p "$home/.config/Sorvane"
    printf '1' > "$home/.config/Sorvane/.tour"
    printf '1' > "$home/.config/Sorvane/.patternintro"
    cat > "$home/.config/Sorvane.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="darkMode" val="$1"/>
</PROPERTIES>
XML
}

# The share of the screenshot's pixels in exactly the given colour.
share_of_colour() {
    convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format "%[fx:mean]" info: 2>/dev/null
}

run() {
    local theme="$1" dark="$2" background="$3"
    local picture="${shot%.png}-$theme.png"
    prepare_home "$dark"

    launched=$(date +%s%N)
    "$program" > "$home/program.log" 2>&1 &
    pid=$!
    # Start-up: from the launch to the first frame that shows the editor's
    # background over a good part of the screen (target: under a second).
    if ! painted_after=$(/usr/bin/python3 "$(dirname "$0")/first_paint.py" "$launched" "$background" 0.05 60); then
        echo "$theme: the program painted no window within a minute:"; cat "$home/program.log"
        kill -9 "$pid"; return 1
    fi
    echo "$theme: start-up: first painted frame ${painted_after} ms after launch (target under 1000 ms)"
    sleep 4
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "$theme: the program exited early:"; cat "$home/program.log"; return 1
    fi
    if command -v xwd >/dev/null && command -v convert >/dev/null; then
        xwd -root -silent | convert xwd:- "$picture" || true
        # The window is 1280 x 860 on a 1600 x 1000 screen: the editor's
        # background shows between and around the panels.
        share=$(share_of_colour "$picture" "$background")
        if [ -z "$share" ] || awk "BEGIN { exit !($share < 0.05) }"; then
            echo "$theme: the screenshot shows too little of the editor's background $background (${share:-none})"
            kill -9 "$pid"; return 1
        fi
    fi
    kill -INT "$pid"
    # A minute: quitting takes a moment on a loaded machine; only a hang takes longer.
    for _ in $(seq 1 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "$theme: the program did not quit"; kill -9 "$pid"; return 1
    fi
    wait "$pid"; status=$?
    if [ "$status" -ne 0 ]; then
        echo "$theme: the program exited with status $status:"; cat "$home/program.log"; return 1
    fi
    if grep -q "Assertion failure\|leaked" "$home/program.log"; then
        echo "$theme: the program reported problems on the way out:"; cat "$home/program.log"; return 1
    fi
    echo "$theme: started, showed the editor, stayed up and quit cleanly"
}

run light 0 "#faf6ee" && run dark 1 "#22242e"
