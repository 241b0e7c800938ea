#!/usr/bin/env python3
# Counts the silent gaps in a raw recording (16-bit little-endian stereo at 44,100 Hz): runs of at
# least MIN_MS of exact silence after the first sound. Exact zeros, not quiet: a dropout leaves the
# sink's silence, music and a tone never hold a zero sample that long.
# usage: silent_gaps.py RECORDING.raw [MIN_MS]
import array
import sys

path = sys.argv[1]
min_ms = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
data = open(path, "rb").read()
samples = array.array("h")
samples.frombytes(data[: len(data) // 4 * 4])
rate = 44100
frames = len(samples) // 2
shortest = int(rate * min_ms / 1000)
first = 0
while first < frames and samples[2 * first] == 0 and samples[2 * first + 1] == 0:
    first += 1
gaps, run = [], 0
for i in range(first, frames):
    if samples[2 * i] == 0 and samples[2 * i + 1] == 0:
        run += 1
    else:
        if run >= shortest:
            gaps.append(run)
        run = 0
seconds = (frames - first) / rate
per_minute = len(gaps) * 60 / seconds if seconds else 0.0
longest = sorted(int(g * 1000 / rate) for g in gaps)[-8:]
print(f"{path}: {seconds:.1f} s after the first sound, {len(gaps)} gaps of {min_ms:g} ms or more, "
      f"{per_minute:.1f} a minute; the longest (ms): {longest}")
