#!/usr/bin/env python3
# Click to sound: how long after a mouse press its sound reaches the sound server, from a recording
# of the game's sink whose every read was timed, and the presses' own times.
#
#   sound_clicks.py record OUT.raw < parec's output
#       Copies the recording to OUT.raw and writes OUT.raw.times: per read, the wall clock at its
#       arrival and the frames received so far. The server hands the monitor a block as soon as it
#       takes it from the stream, so the earliest arrival against the frames so far fixes the
#       recording's clock; a read delayed by a busy core only arrives later, never earlier.
#   sound_clicks.py press OUT.presses X Y [HOLD] [AWAY_X AWAY_Y]
#       Presses the left button at screen point X,Y (xdotool), notes the time the press was sent,
#       holds it HOLD seconds (0.5), then lets go at AWAY_X,AWAY_Y (the screen's corner): off the
#       button, so the press sounds and nothing is chosen.
#   sound_clicks.py report OUT.raw OUT.presses [THRESHOLD] [MARKS]
#       Per press, the time from the press to the first sample louder than THRESHOLD (64) after it;
#       prints them and one "clicks" line: count, median, quartiles, worst, and how many had none
#       within a second. With MARKS, the game's stderr under PELMO_TRACE_MARKS=1, also a "parts"
#       line, medians of where each press's time went: to the game's dispatch of the press, from
#       there to the sound server's write that started the sound, what the server held ahead of
#       that write, and from the write to the sound's leaving the server.
import array
import os
import statistics
import subprocess
import sys
import time

RATE = 44100
FRAME = 4
# How far either side of a read the reads that set the recording's clock there may lie.
NEAR_SECONDS = 0.5


def record(path):
    src = sys.stdin.buffer.raw
    total = 0
    with open(path, "wb") as out, open(path + ".times", "w") as times:
        while True:
            chunk = src.read(65536)
            if not chunk:
                break
            now = time.time()
            out.write(chunk)
            total += len(chunk)
            times.write(f"{now:.6f} {total // FRAME}\n")


def press(path, x, y, hold, away_x, away_y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
    time.sleep(0.1)
    # The press leaves with xdotool's own exit: the time after it is when the server had it.
    subprocess.run(["xdotool", "mousedown", "1"], check=True)
    sent = time.time()
    with open(path, "a") as out:
        out.write(f"{sent:.6f}\n")
    time.sleep(hold)
    subprocess.run(["xdotool", "mousemove", str(away_x), str(away_y)], check=True)
    time.sleep(0.1)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)


def marks(path, what):
    found = []
    for line in open(path, errors="replace"):
        parts = line.split()
        if len(parts) == 4 and parts[0] == "pelmo-mark" and parts[2] == what:
            found.append((float(parts[1]), int(parts[3])))
    return found


def report(path, presses_path, threshold, marks_path=None):
    reads = [tuple(float(v) for v in line.split()) for line in open(path + ".times")]
    # The recording's clock: frame f left the server at about `offset + f / RATE`; the earliest read
    # around a moment sets it there, later ones were only delayed on their way. Around, not over
    # the whole recording: a monitor that loses a cycle now and then (PipeWire's, some 45 ms over
    # a minute) falls behind the wall clock, and one offset for the whole run would place later
    # sounds too early.
    offsets = [t - frames / RATE for t, frames in reads]

    def offset_near(i):
        lo, hi = i, i
        while lo > 0 and reads[i][0] - reads[lo - 1][0] <= NEAR_SECONDS:
            lo -= 1
        while hi + 1 < len(reads) and reads[hi + 1][0] - reads[i][0] <= NEAR_SECONDS:
            hi += 1
        return min(offsets[lo : hi + 1])
    sizes = sorted(b[1] - a[1] for a, b in zip(reads, reads[1:]))
    data = open(path, "rb").read()
    samples = array.array("h")
    samples.frombytes(data[: len(data) // FRAME * FRAME])
    frames = len(samples) // 2
    ends = [int(f) for _, f in reads]

    # Where the reads' frame counts keep pace with the wall clock (PulseAudio), the stream's clock
    # above places a frame to the block; a monitor that stops while its sink has nothing to play
    # (PipeWire's null sink between sounds) counts fewer frames than time passed, and then the read
    # that brought the sound, by its arrival, is the bound.
    starts = [0] + ends[:-1]
    dispatched = marks(marks_path, "dispatch-button-down") if marks_path else []
    written = marks(marks_path, "audio-play-written") if marks_path else []
    parts = []
    delays, missing = [], 0
    for line in open(presses_path):
        sent = float(line)
        at = None
        for i, ((arrived, _), start, end) in enumerate(zip(reads, starts, ends)):
            if arrived < sent or at is not None:
                continue
            if arrived - sent > 1.0:
                break
            for f in range(int(start), min(frames, int(end))):
                if abs(samples[2 * f]) > threshold or abs(samples[2 * f + 1]) > threshold:
                    clock = offset_near(i) + end / RATE
                    at = clock if sent <= clock <= arrived else arrived
                    break
        if at is None:
            missing += 1
            print(f"press at {sent:.3f}: no sound within a second")
            continue
        delays.append(1000 * (at - sent))
        print(f"press at {sent:.3f}: sound after {delays[-1]:.1f} ms")
        # The press's dispatch, then the first write after it that started a sound.
        d = next((t for t, _ in dispatched if sent <= t <= at), None)
        w = next(((t, ahead) for t, ahead in written if d is not None and d <= t <= at), None)
        if d is not None and w is not None:
            parts.append((1000 * (d - sent), 1000 * (w[0] - d), w[1] / 1000, 1000 * (at - w[0])))
    if not delays:
        print(f"clicks n=0 missing={missing}")
        return
    q = statistics.quantiles(delays, n=4) if len(delays) > 1 else delays * 3
    block = sizes[len(sizes) // 2] * 1000 / RATE if sizes else 0.0
    print(f"clicks n={len(delays)} median={statistics.median(delays):.1f}ms quartiles={q[0]:.1f}/{q[2]:.1f}ms "
          f"worst={max(delays):.1f}ms best={min(delays):.1f}ms over_50ms={sum(d > 50 for d in delays)} "
          f"missing={missing} recording_block={block:.1f}ms")
    if parts:
        med = [statistics.median(p[i] for p in parts) for i in range(4)]
        print(f"parts n={len(parts)} medians: to_dispatch={med[0]:.1f}ms dispatch_to_write={med[1]:.1f}ms "
              f"held_ahead={med[2]:.1f}ms write_to_sound={med[3]:.1f}ms")


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "record":
        record(sys.argv[2])
    elif what == "press":
        hold = float(sys.argv[5]) if len(sys.argv) > 5 else 0.5
        away = sys.argv[6:8] if len(sys.argv) > 7 else ["0", "0"]
        press(sys.argv[2], sys.argv[3], sys.argv[4], hold, away[0], away[1])
    elif what == "report":
        report(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 64,
               sys.argv[5] if len(sys.argv) > 5 else None)
    else:
        sys.exit(f"unknown step: {what}")
