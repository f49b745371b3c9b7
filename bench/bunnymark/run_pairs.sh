#!/bin/sh
# Runs the engine's bunnymark in its plain-batcher mode ("--snap"), the plain OpenGL ES 2.0
# batcher and the same batcher with a 12-byte vertex in turn, REPEATS times per N, so all see
# the same machine load; prints one line per run (see bunny_workload.h). PEERS may add more
# programs, e.g. PEERS="sdl2". On a shared machine pin the runs to a few cores:
# taskset -c 6,7 run_pairs.sh ...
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
        "$build/bench/peers/bunnymark_gles2_v12" "$n" "$frames" 2>/dev/null | grep '^bunnymark'
        for peer in ${PEERS:-}; do
            "$build/bench/peers/bunnymark_$peer" --snap "$n" "$frames" 2>/dev/null | grep '^bunnymark'
        done
        i=$((i + 1))
    done
done
