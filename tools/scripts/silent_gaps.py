#!/usr/bin/env python3
# Counts the silent gaps in a raw recording (16-bit little-endian stereo at 44,100 Hz) in units of
# the sound server's cycle (its quantum), read from the server by the caller: a gap is a run of
# exact silence of at least half a cycle, counted from SKIP_S seconds after the first sound on, and
# its length is said in cycles (rounded up). Exact zeros, not quiet: a dropout leaves the sink's
# silence, music and a tone never hold a zero sample that long. A one-cycle dropout leaves a little
# less than a cycle of zeros (the resampler's ringing at the cut rounds to zero a little later or
# sooner), so a fixed bound in milliseconds counts one stream's dropouts and misses another's once
# the server shortens its cycle (PipeWire's fell to 5.3 ms beside a low-latency client); half the
# cycle counts every dropped cycle and nothing shorter. A dropout cuts a sound off; a run of zeros
# that the sound faded into and out of (within FADE_LEVEL of zero for FADE_MS either side) is the
# recording's own silence, as a song's end holds (the menu song's, 40 s in, a few such runs of 3 to
# 7 ms), and is said apart, not counted.
# usage: silent_gaps.py RECORDING.raw CYCLE_MS [SKIP_S]
import array
import math
import sys

path = sys.argv[1]
cycle_ms = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
skip_s = float(sys.argv[3]) if len(sys.argv) > 3 else 0.0
data = open(path, "rb").read()
samples = array.array("h")
samples.frombytes(data[: len(data) // 4 * 4])
rate = 44100
frames = len(samples) // 2
shortest = max(1, int(rate * cycle_ms / 2000))
first = 0
while first < frames and samples[2 * first] == 0 and samples[2 * first + 1] == 0:
    first += 1
start = min(frames, first + int(skip_s * rate))
# A cut's neighbourhood holds the sound it cut (a quiet song's ~-45 dBFS peaks in the hundreds);
# a fade's stays at the last bits.
FADE_LEVEL = 4
FADE_MS = 2.0
fade_frames = int(rate * FADE_MS / 1000)


def faded(first_zero, end):
    near = list(range(max(0, first_zero - fade_frames), first_zero)) + list(range(end, min(frames, end + fade_frames)))
    return all(abs(samples[2 * f]) <= FADE_LEVEL and abs(samples[2 * f + 1]) <= FADE_LEVEL for f in near)


gaps, own, run = [], 0, 0
for i in range(start, frames):
    if samples[2 * i] == 0 and samples[2 * i + 1] == 0:
        run += 1
    else:
        if run >= shortest:
            if faded(i - run, i):
                own += 1
            else:
                gaps.append(run)
        run = 0
seconds = (frames - start) / rate
per_minute = len(gaps) * 60 / seconds if seconds else 0.0
cycle_frames = rate * cycle_ms / 1000
cycles = sum(max(1, math.ceil(g / cycle_frames - 0.25)) for g in gaps)
longest = sorted(int(g * 1000 / rate) for g in gaps)[-8:]
print(f"{path}: {seconds:.1f} s after the first sound and {skip_s:g} s more, {len(gaps)} gaps of half a cycle "
      f"({cycle_ms:.2f} ms) or more, {per_minute:.1f} a minute, {cycles} cycles lost; the longest (ms): {longest}; "
      f"{own} of the recording's own silence (faded into), not counted")
