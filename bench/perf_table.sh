#!/bin/sh
# The figures of the README's performance table for sprite batching and resident memory, on a
# quiet machine, from a Release build (cmake --preset release or scripts/build release):
#   bench/perf_table.sh [BUILD_DIR]        (default build/release; CORES=6,7 to choose cores)
# 1. bench/bunnymark/run_pairs.sh: the engine's bunnymark --snap, the plain OpenGL ES 2.0
#    batcher (the floor) and the 12-byte batcher in turn, 5 runs each, at 1,000 sprites (300
#    frames) and 10,000 and 30,000 (60 frames); compare.py prints the medians and the engine /
#    floor ratios of wall time and main-thread CPU.
# 2. The same with glibc keeping its heap (no page faults from memory handed back and taken
#    again): the engine's own work against the floor's.
# 3. Peak resident memory (GNU time's %M, KiB) of a game of 1,400 frames (bench/memory_play.txt,
#    1136x640, sound through OpenAL Soft's null backend) beside bench/clear_only's 1,400 cleared
#    frames of the same view.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/release}
cores=${CORES:-6,7}
for program in bench/bunnymark/bunnymark bench/peers/bunnymark_gles2 bench/peers/bunnymark_gles2_v12 \
    bench/clear_only/clear_only proj.linux/lanternfall; do
    if [ ! -x "$build/$program" ]; then
        echo "perf_table.sh: $build/$program is missing: build the Release tree first" >&2
        exit 1
    fi
done

echo "== sprite batching: engine / floor (taskset -c $cores)"
{
    taskset -c "$cores" "$here/bunnymark/run_pairs.sh" "$build" 300 5 1000
    taskset -c "$cores" "$here/bunnymark/run_pairs.sh" "$build" 60 5 10000 30000
} | python3 "$here/bunnymark/compare.py"

echo
echo "== the same with glibc keeping its heap (no page faults)"
{
    GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.top_pad=67108864:glibc.malloc.mmap_threshold=268435456
    export GLIBC_TUNABLES
    taskset -c "$cores" "$here/bunnymark/run_pairs.sh" "$build" 60 5 10000 30000
} | python3 "$here/bunnymark/compare.py"

echo
echo "== peak resident memory (KiB)"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
game=$(ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen /usr/bin/time -f %M -o "$data/game.rss" \
    "$build/proj.linux/lanternfall" --headless --fixed-dt --seed 1 --lang en --frames 1400 \
    --script "$here/memory_play.txt" --data-dir "$data/game" >/dev/null 2>&1 && cat "$data/game.rss")
clear=$(SDL_VIDEODRIVER=offscreen /usr/bin/time -f %M -o "$data/clear.rss" \
    "$build/bench/clear_only/clear_only" 1400 1136x640 >/dev/null 2>&1 && cat "$data/clear.rss")
echo "game of 1,400 frames: $game"
echo "clear-only program:   $clear"
echo "game above clear-only: $((game - clear))"
