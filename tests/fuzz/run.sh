#!/bin/sh
# Runs every fuzz target built in $1 (tests/fuzz of a GLYPHORA_BUILD_FUZZ build), or those named after it,
# from its seeds, for at most $FUZZ_RUNS executions or $FUZZ_SECONDS seconds, and prints the executions
# of each. Fails on a crash, a sanitizer report or a timeout; the input is kept in $1/crashes/. Once the
# fault is mended, commit that input to the target's folder under corpus/: every test build replays it.
set -u
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
targets=${*:-$(sed -n 's/^\(Fuzz[A-Za-z]*\).*/\1/p' "$here/inputs.txt")}
tests=$(cd "$here/.." && pwd)
runs=${FUZZ_RUNS:-1000000}
seconds=${FUZZ_SECONDS:-600}
# A few Debian fonts of the kinds the fixtures lack (CFF, large cmap, colour bitmaps are in the fixtures).
debian_fonts="/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf /usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf /usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf"
mkdir -p "$build/crashes"
status=0
for target in $targets; do
    program="$build/tests/fuzz/$target"
    [ -x "$program" ] || { echo "$target: not built"; status=1; continue; }
    corpus="$build/corpus/$target"
    seeds="$build/seeds/$target"
    mkdir -p "$corpus" "$seeds"
    # The committed inputs (inputs.txt: the target, its max_len, then its folders under tests/).
    inputs=$(grep -E "^$target[[:space:]]" "$here/inputs.txt")
    [ -n "$inputs" ] || { echo "$target: no inputs in $here/inputs.txt"; status=1; continue; }
    set -- $inputs
    max_len=$2
    shift 2
    for folder in "$@"; do
        cp "$tests/$folder"/* "$seeds"/ 2>/dev/null
    done
    case $target in
    FuzzIndexer|FuzzFaceRenderer)
        for font in $debian_fonts; do [ -f "$font" ] && cp "$font" "$seeds"/; done ;;
    esac
    log="$build/$target.log"
    "$program" -runs="$runs" -max_total_time="$seconds" -max_len="$max_len" -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" "$corpus" "$seeds" >"$log" 2>&1
    code=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ $code -eq 0 ]; then
        echo "$target: ${executions:-?} executions, no crash"
    else
        echo "$target: FAILED after ${executions:-?} executions (exit $code); see $log and $build/crashes/"
        grep -m 5 -E "ERROR|SUMMARY|runtime error" "$log"
        status=1
    fi
done
exit $status
