#!/bin/sh
# Runs the engine's bunnymark and its SDL2 peer in turn, REPEATS times per N, so both see
# the same machine load; prints one line per run. Usage: run_pairs.sh BUILD_DIR FRAMES REPEATS N...
set -eu
build=$1
frames=$2
repeats=$3
shift 3
for n in "$@"; do
    i=0
    while [ "$i" -lt "$repeats" ]; do
        "$build/bench/bunnymark/bunnymark" "$n" "$frames" 2>/dev/null | grep '^bunnymark'
        "$build/bench/peers/bunnymark_sdl2" "$n" "$frames" 2>/dev/null | grep '^bunnymark'
        i=$((i + 1))
    done
done
