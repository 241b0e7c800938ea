#!/usr/bin/env python3
# When the game's sound stopped after a stop signal and came back after the continue, from a
# recording of its sink whose every read was timed (sound_clicks.py record).
# usage: sound_stop.py OUT.raw STOP_TIME CONT_TIME   (wall clock seconds, as `date +%s.%N` says)
#
# The recording's clock is the earliest arrival against the frames so far, and a sink hands its
# monitor a block as it renders it, up to its latency ahead of the frames' own time: a frame's time
# read from the recording may be that much early. So a sound back within a block of the continue
# can read as back a few milliseconds before it, and the silence is taken whole, as the longest
# run of silence over the stopped stretch, never walked from the continue's frame (which may
# already hold the sound that came back).
import array
import sys

RATE = 44100
FRAME = 4
# Sound is looked for this long before the stop (the stop proves nothing where the game was
# already silent) and the continue's sound this long after it.
BEFORE_SECONDS = 0.3
AFTER_SECONDS = 1.0


def main():
    path, stop, cont = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    data = open(path, "rb").read()
    samples = array.array("h")
    samples.frombytes(data[: len(data) // FRAME * FRAME])
    frames = len(samples) // 2
    # The recording's clock: the earliest arrival against the frames so far (a late read only
    # arrives later, never earlier).
    offset = min(float(t) - int(n) / RATE for t, n in (line.split() for line in open(path + ".times")))

    def at(frame):
        return offset + frame / RATE

    def frame_at(when):
        return max(0, min(frames, int((when - offset) * RATE)))

    loud = lambda f: samples[2 * f] != 0 or samples[2 * f + 1] != 0
    first, last = frame_at(stop - BEFORE_SECONDS), frame_at(cont + AFTER_SECONDS)
    sounding = any(loud(f) for f in range(first, frame_at(stop)))
    # The longest run of silence that reaches into the stopped stretch.
    best, run_start = None, None
    for f in range(first, last + 1):
        if f < last and not loud(f):
            if run_start is None:
                run_start = f
            continue
        if run_start is not None:
            overlaps = at(run_start) < cont and at(f) > stop
            if overlaps and (best is None or f - run_start > best[1] - best[0]):
                best = (run_start, f)
            run_start = None
    head = "stop: " + ("sounding before it" if sounding else "already silent before it") + "; "
    if best is None:
        print(head + "never silent until the continue")
        return
    silent_from, silent_to = best
    silenced = (at(silent_from) - stop) * 1000
    span = (at(silent_to) - at(silent_from)) * 1000
    back = (at(silent_to) - cont) * 1000 if silent_to < last else None
    print(head + f"silent {silenced:.0f} ms after the stop (silent for {span:.0f} ms); "
          + (f"sound back {back:.0f} ms after the continue" if back is not None else "no sound after the continue"))


main()
