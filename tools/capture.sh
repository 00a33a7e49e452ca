#!/bin/sh
# Drives the real program under a virtual X server, in a throw-away HOME, through its window capture
# diagnostics, and waits for the files it writes. Nothing of the user's settings, library or index is read
# or written.
#
#   tools/capture.sh output.png [option value ...]
#
# The options are the program's own, passed as they are after "--capture-fenetre output.png":
#   --largeur 1200                   window width, in points
#   --reveler-depuis-google FAMILY   show the family in the library (after the Google Fonts section)
#   --section google|adobe|toutes    sidebar section      --affichage grid|list|waterfall|compare
#   --focaliser TEXT                 focus the text field with that placeholder
#   --touches-bas N                  press the down arrow N times (--clic-barre-laterale x: in the sidebar)
#   --descendre N                    step the selection N families down
#   --survol X,Y                     hover the point (points from the window's top-left corner) and
#                                    capture its help bubble
#   --journal-cible FILE             journal the host-application target, once a second
#
# Besides output.png the program writes side files named output.png.NAME: etat.txt (state after the
# capture), erreur.txt, focus.txt, trace.txt, bulle.txt, bulle.png, bulle-sck.png, position.txt. The
# script first removes those an earlier run left, then waits until etat.txt appears (the capture ran to its
# end) or erreur.txt does without etat.txt following (the capture stopped on an error), ends the program
# and lists the files. Exit status 0 when the files came while the program was running, 1 otherwise.
#
# Environment:
#   BUILD_DIR    the build folder (default: build)
#   FONTS        font folders separated by ":"; the program then sees only those fonts (default: the
#                machine's fonts, as on a first launch)
#   APPEARANCE   stored appearance: dark or light (default: follow the system)
#   LIMIT        at most this many seconds of waiting for the files (default: 120)
#
# Needs xvfb (Debian packages xvfb and xauth) and a build.
set -eu
if [ $# -lt 1 ]; then
    sed -n '2,/^# Needs/p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
out=$1
shift
binary=$(realpath "${BUILD_DIR:-build}/src/glyphora")
limit=${LIMIT:-120}
folder=$(dirname "$out")
if [ ! -d "$folder" ]; then
    echo "capture.sh: no folder $folder" >&2
    exit 2
fi

for name in etat.txt erreur.txt focus.txt trace.txt bulle.txt bulle.png bulle-sck.png position.txt \
    bulle.png.erreur.txt; do
    rm -f "$out.$name"
done
rm -f "$out"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT INT TERM
export HOME="$root/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state" XDG_RUNTIME_DIR="$root/runtime"
mkdir -p "$XDG_CONFIG_HOME/Sablewick" "$XDG_DATA_HOME/fonts" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
if [ -n "${APPEARANCE:-}" ]; then
    printf '{"appearance": "%s"}\n' "$APPEARANCE" > "$XDG_CONFIG_HOME/Sablewick/Glyphora.json"
fi
if [ -n "${FONTS:-}" ]; then
    # A fontconfig of its own that lists only these folders (and the user's, where activation links go).
    config="$root/fonts.conf"
    {
        echo '<?xml version="1.0"?>'
        echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
        echo '<fontconfig>'
        echo "$FONTS" | tr ':' '\n' | while IFS= read -r dir; do
            [ -n "$dir" ] && printf '  <dir>%s</dir>\n' "$(realpath "$dir" | sed 's/&/\&amp;/g; s/</\&lt;/g')"
        done
        printf '  <dir>%s</dir>\n' "$XDG_DATA_HOME/fonts"
        printf '  <cachedir>%s</cachedir>\n' "$root/fontconfig-cache"
        echo '</fontconfig>'
    } > "$config"
    export FONTCONFIG_FILE="$config" XDG_DATA_DIRS="$root/data-dirs"
fi

# Several captures may start at once (tests run in parallel): each looks for a free display from its own
# starting number, and xvfb-run moves on when another server took it first.
first=$(( 100 + $$ % 400 ))
status=0
xvfb-run -n "$first" -a -s "-screen 0 1440x900x24 -nolisten tcp" sh -c '
    out=$1 limit=$2 binary=$3
    shift 3
    "$binary" --capture-fenetre "$out" "$@" &
    pid=$!
    start=$(date +%s)
    status=1
    while :; do
        if [ -e "$out.etat.txt" ]; then
            status=0
            break
        fi
        if [ -e "$out.erreur.txt" ]; then
            # A failed capture is followed by etat.txt at once; an error that ends the capture is not.
            tries=0
            while [ ! -e "$out.etat.txt" ] && [ $tries -lt 10 ]; do
                sleep 0.1
                tries=$((tries + 1))
            done
            status=0
            break
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "capture.sh: glyphora ended before writing its files" >&2
            break
        fi
        if [ $(( $(date +%s) - start )) -ge "$limit" ]; then
            echo "capture.sh: no files after $limit seconds" >&2
            break
        fi
        sleep 0.2
    done
    if [ $status -eq 0 ] && ! kill -0 "$pid" 2>/dev/null; then
        echo "capture.sh: glyphora ended after writing its files" >&2
        status=1
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    exit $status
' capture "$out" "$limit" "$binary" "$@" || status=$?
for file in "$out" "$out".*; do
    [ -e "$file" ] && echo "$file"
done
exit $status
