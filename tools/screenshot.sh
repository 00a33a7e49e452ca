#!/bin/sh
# Takes a screenshot of the real program under a virtual X server, in a throw-away HOME (so the user's
# settings, library and index are never touched; fonts come from the machine, as on a first launch).
#
#   tools/screenshot.sh [output.png] [seconds] [appearance]
#
# output.png  where the picture goes (default: screenshot.png)
# seconds     how long the program runs before the picture is taken (default: 6)
# appearance  stored "appearance" choice: dark, light or empty (default: empty, follow the system)
#
# Needs xvfb (Debian package xvfb) and a build in $BUILD_DIR (default: build).
set -eu
out=${1:-screenshot.png}
seconds=${2:-6}
appearance=${3:-}
binary=$(realpath "${BUILD_DIR:-build}/src/glyphora")
here=$(dirname "$(realpath "$0")")

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT INT TERM
export HOME="$root/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$XDG_CONFIG_HOME/Sablewick" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$root/fb"
if [ -n "$appearance" ]; then
    printf '{"appearance": "%s"}\n' "$appearance" > "$XDG_CONFIG_HOME/Sablewick/Glyphora.json"
fi

xvfb-run -a -s "-screen 0 1440x900x24 -fbdir $root/fb" sh -c '
    "$1" & pid=$!
    sleep "$2"
    cp "$3/Xvfb_screen0" "$3/shot.xwd"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
' screenshot "$binary" "$seconds" "$root/fb"
/usr/bin/python3 "$here/xwd_to_png.py" "$root/fb/shot.xwd" "$out"
echo "$out"
