#!/bin/sh
# The real program against a hostile Google Fonts stand-in (bench/hostile_google_server.py) under a
# virtual X server: its resident memory while the Google Fonts pane shows the families' cards, and how its
# requests end. Not part of `make bench`: it needs Xvfb, openbox and xdotool, and takes a few minutes.
#
#   bench/google_hostile_memory.sh [server options ...]      e.g. --font-bytes 125829120, or --trickle
#
# Environment: BUILD_DIR (default build), DISPLAY_NUMBER (default 64), SECONDS_SHOWN (default 90: how long
# the pane is scrolled), SCREEN (default 2560x1600), SHOT (a PNG of the screen at the end, with scrot),
# CLICK (x,y: a click there before the scrolling, such as a card's "Installer"), SCROLL (0: no scrolling).
# Prints the peak and final resident size, the number of families whose preview the program asked for
# (cards shown), and the server's requests by kind: how many were sent whole or dropped by the program, and
# the longest each took.
set -eu
binary=$(realpath "${BUILD_DIR:-build}/src/glyphora")
display=":${DISPLAY_NUMBER:-64}"
shown=${SECONDS_SHOWN:-90}
screen=${SCREEN:-2560x1600}
here=$(cd "$(dirname "$0")/.." && pwd)

root=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$root"
}
trap cleanup EXIT INT TERM

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$here/bench/hostile_google_server.py" "$port" --base-font "$here/tests/fixtures/fonts/plain-regular.ttf" \
    "$@" 2> "$root/server.log" &
pids="$pids $!"

export HOME="$root/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state" XDG_RUNTIME_DIR="$root/runtime"
mkdir -p "$XDG_CONFIG_HOME/Sablewick" "$XDG_DATA_HOME/fonts" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Only the fixture fonts and DejaVu for the interface: the library loads in a moment and the pane is what
# is measured.
cat > "$root/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$here/tests/fixtures/fonts</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>$XDG_DATA_HOME/fonts</dir>
  <cachedir>$root/fontconfig-cache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE="$root/fonts.conf" XDG_DATA_DIRS="$root/data-dirs"
export GLYPHORA_GOOGLE_FONTS_SITE="http://127.0.0.1:$port" GLYPHORA_GOOGLE_FONTS_CSS_API="http://127.0.0.1:$port"

Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp 2>/dev/null &
pids="$pids $!"
sleep 1
DISPLAY=$display openbox 2>/dev/null &
pids="$pids $!"
sleep 1
DISPLAY=$display "$binary" --capture-fenetre "$root/shot.png" --section google 2> "$root/program.log" &
program=$!
pids="$program $pids"

peak=0
sample() {
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$program/status" 2>/dev/null || echo 0)
    [ "${rss:-0}" -gt "$peak" ] && peak=$rss
    return 0
}
# The window as large as the screen, then the grid scrolled a notch every half second.
tries=0
while [ $tries -lt 60 ]; do
    window=$(DISPLAY=$display xdotool search --pid "$program" --onlyvisible 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.5
    tries=$((tries + 1))
done
width=${screen%x*}
height=${screen#*x}
DISPLAY=$display xdotool windowsize "$window" "$width" "$height" windowmove "$window" 0 0
sleep 5
if [ -n "${CLICK:-}" ]; then
    DISPLAY=$display xdotool mousemove "${CLICK%,*}" "${CLICK#*,}" sleep 0.5 click 1
fi
start=$(date +%s)
while [ $(( $(date +%s) - start )) -lt "$shown" ]; do
    sample
    if [ "${SCROLL:-1}" != 0 ]; then
        DISPLAY=$display xdotool mousemove $((width / 2)) $((height / 2)) click 5 2>/dev/null || true
    fi
    sleep 0.5
done
sample
if [ -n "${SHOT:-}" ]; then
    DISPLAY=$display scrot -o "$SHOT"
fi
final=$(awk '/^VmRSS/ { print $2 }' "/proc/$program/status")
echo "resident: peak $((peak / 1024)) MB, at the end $((final / 1024)) MB"
echo "families asked for their preview (cards shown): $(grep -c ' /css2' "$root/server.log" || true)"
echo "subset cache: $(du -sm "$XDG_CACHE_HOME" | cut -f1) MB"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "requests by kind and outcome (count, longest in seconds):"
LC_ALL=C awk '{ split($4, parts, "?"); kind = parts[1]; sub(/\/font\/.*/, "/font/*", kind); key = kind " " $3;
       count[key]++; if ($1 > longest[key]) longest[key] = $1 }
     END { for (key in count) printf "  %-24s %5d  %7.1f\n", key, count[key], longest[key] }' "$root/server.log" | sort
