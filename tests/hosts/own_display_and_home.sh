# Sourced by the program's road tests, first thing: runs the calling script
# again on a virtual display of its own (even on a desktop, so that no window
# pops up there), then gives it a temporary home folder, $home, removed when
# it exits, with the program's settings folder in it. SORVANE_SCREEN sets the
# display's size (1600x1000 unless set).
if [ -z "${SORVANE_INNER_XVFB:-}" ]; then
    export SORVANE_INNER_XVFB=1
    exec xvfb-run -a -s "-screen 0 ${SORVANE_SCREEN:-1600x1000}x24" "$0" "$@"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" TMPDIR="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
mkdir -p "$home/.config/Sorvane"
