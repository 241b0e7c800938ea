#!/usr/bin/env python3
# When the game's sound stopped after a stop signal and came back after the continue, from a
# recording of its sink whose every read was timed (sound_clicks.py record).
# usage: sound_stop.py OUT.raw STOP_TIME CONT_TIME   (wall clock seconds, as `date +%s.%N` says)
import array
import sys

RATE = 44100
FRAME = 4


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
    # Silence from the last sound between the stop and the continue on.
    f = frame_at(cont)
    while f > frame_at(stop) and not loud(f - 1):
        f -= 1
    silenced = (at(f) - stop) * 1000
    silent_span = (cont - at(f)) * 1000
    g = frame_at(cont)
    while g < frames and not loud(g):
        g += 1
    back = (at(g) - cont) * 1000 if g < frames else None
    print(f"stop: silent {silenced:.0f} ms after the stop (silent for {silent_span:.0f} ms until the continue); "
          + (f"sound back {back:.0f} ms after the continue" if back is not None else "no sound after the continue"))


main()
