#!/bin/sh
# Runs the engine's bunnymark in its plain-batcher mode ("--snap") and the plain OpenGL ES 2.0
# batcher in turn, REPEATS times per N, so both see the same machine load; prints one line per
# run (see bunny_workload.h). PEERS may add more programs, e.g. PEERS="sdl2".
# Usage: run_pairs.sh BUILD_DIR FRAMES REPEATS N...   (then: ... | compare.py)
set -eu
build=$1
frames=$2
repeats=$3
shift 3
for n in "$@"; do
    i=0
    while [ "$i" -lt "$repeats" ]; do
        "$build/bench/bunnymark/bunnymark" --snap "$n" "$frames" 2>/dev/null | grep '^bunnymark'
        "$build/bench/peers/bunnymark_gles2" "$n" "$frames" 2>/dev/null | grep '^bunnymark'
        for peer in ${PEERS:-}; do
            "$build/bench/peers/bunnymark_$peer" --snap "$n" "$frames" 2>/dev/null | grep '^bunnymark'
        done
        i=$((i + 1))
    done
done
