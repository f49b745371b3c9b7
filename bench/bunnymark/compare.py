#!/usr/bin/env python3
"""Medians of run_pairs.sh lines (standard input) per program and N, the engine's ratios to the
plain OpenGL ES 2.0 batcher and the 12-byte batcher's to it. Also says when they drew different
last frames."""
import statistics
import sys
from collections import defaultdict

FIELDS = ["wall_s", "wall_ms", "cpu_ms", "main_us", "main_kernel", "main_faults", "faults", "heap_growth"]

runs = defaultdict(list)
checksums = defaultdict(set)
for line in sys.stdin:
    parts = line.split()
    if len(parts) != 12 or not parts[0].startswith("bunnymark"):
        continue
    name, n = parts[0], int(parts[1])
    runs[(name, n)].append(dict(zip(FIELDS, map(float, parts[3:11]))))
    checksums[n].add((name, parts[11]))

def median(name, n, field):
    return statistics.median(run[field] for run in runs[(name, n)])

print(f"{'program':24} {'N':>6} {'runs':>4} {'wall ms':>9} {'main us/sprite':>15} {'kernel':>7} "
      f"{'faults/frame':>13} {'heap growth':>12}")
for name, n in sorted(runs, key=lambda k: (k[1], k[0])):
    print(f"{name:24} {n:6d} {len(runs[(name, n)]):4d} {median(name, n, 'wall_ms'):9.2f} "
          f"{median(name, n, 'main_us'):15.4f} {median(name, n, 'main_kernel'):7.3f} "
          f"{median(name, n, 'faults'):13.1f} {median(name, n, 'heap_growth'):12.0f}")

print()
for n in sorted({n for _, n in runs}):
    plain = ("bunnymark-gles2", n)
    for label, other in (("engine", "bunnymark-engine-snap"), ("12-byte batcher", "bunnymark-gles2-v12")):
        if (other, n) in runs and plain in runs:
            wall = median(other, n, "wall_ms") / median(*plain, "wall_ms")
            cpu = median(other, n, "main_us") / median(*plain, "main_us")
            print(f"N={n}: {label} / plain GLES2: wall {wall:.3f}x, main-thread CPU per sprite {cpu:.3f}x")
    names = ("bunnymark-engine-snap", "bunnymark-gles2", "bunnymark-gles2-v12")
    pictures = {checksum for name, checksum in checksums[n] if name in names}
    if len(pictures) > 1:
        print(f"N={n}: the engine and the plain batchers drew different last frames")
