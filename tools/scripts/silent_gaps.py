#!/usr/bin/env python3
# Counts the silent gaps in a raw recording (16-bit little-endian stereo at 44,100 Hz): runs of at
# least MIN_MS (default 5) of exact silence after the first sound. Exact zeros, not quiet: a dropout
# leaves the sink's silence, music and a tone never hold a zero sample that long. A dropout of one
# server cycle (10.7 ms) leaves 9.8 ms of zeros in a loud tone's recording and 10.1-10.3 ms in quiet
# music's (the resampler's ringing at the cut rounds to zero sooner in a quiet signal): a bound of
# 10 ms counted the one and not the other; 5 ms counts both.
# usage: silent_gaps.py RECORDING.raw [MIN_MS]
import array
import sys

path = sys.argv[1]
min_ms = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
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
