# Sourced by the program's road tests, first thing: runs the calling script
# again on a virtual display of its own (even on a desktop, so that no window
# pops up there), then gives it a temporary home folder, $home, removed when
# it exits, with the program's settings folder in it.
if [ -z "${SORVANE_INNER_XVFB:-}" ]; then
    export SORVANE_INNER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" TMPDIR="$home" XDG_CONFIG_HOME="$home/.config"
mkdir -p "$home/.config/Sorvane"
