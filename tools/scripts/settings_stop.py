#!/usr/bin/env python3
"""How fast the game answers a stop signal (SIGTERM) that comes while it reads a user.cfg at the
size limit (8 MiB of short keys): each run folder given is copied into a scratch folder with such
a user.cfg beside its game, and the game is started there headless, round after round, the folders
in turns (so a change in the machine's load falls on each alike). The signal is sent a set delay
after the start-up mark that comes just before the engine's start (which reads the settings), and
timed from the kill to the game's stop mark (its shutdown begins) and to its end; the delays are
chosen to land in the read. Where the game gives the settings marks (PELMO_TRACE_MARKS), each
round says whether the signal came during the read and how long the read went on after it.
Usage: settings_stop.py <run folder>[:<run folder>...] [rounds, default 5] [delays in ms, default 2,10,20]
Run the game where it should be measured (taskset -c 4,5 settings_stop.py ...). Exits 77 when a
run folder holds no game."""
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

LIMIT = 8 << 20


def settings_at_the_limit():
    lines, size, i = [], 0, 0
    while True:
        line = f"k{i}=1\n"
        if size + len(line) > LIMIT:
            return "".join(lines)
        lines.append(line)
        size += len(line)
        i += 1


def read_until(fd, want, deadline, seen):
    """Reads marks from the pipe until one of `want` shows; answers its time or None."""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            return None
        data = os.read(fd, 64)
        if not data:
            return None
        now = time.monotonic()
        for b in data.decode("latin-1"):
            seen.append((b, now))
            if b in want:
                return now
    return None


def one_round(folder, delay_ms):
    env = dict(os.environ, PELMO_BACKEND="headless", SDL_AUDIODRIVER="dummy", PELMO_TRACE_MARKS="1")
    marks_r, marks_w = os.pipe()
    stop_r, stop_w = os.pipe()
    env["PELMO_STARTUP_MARKS_FD"] = str(marks_w)
    env["PELMO_STOP_MARK_FD"] = str(stop_w)
    log = open(os.path.join(folder, "stderr.log"), "w+")
    game = subprocess.Popen([os.path.join(folder, "Pelmo")], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                            stderr=log, pass_fds=(marks_w, stop_w))
    os.close(marks_w)
    os.close(stop_w)
    seen = []
    result = {"delay": delay_ms}
    try:
        if read_until(marks_r, "L", time.monotonic() + 120, seen) is None:
            result["error"] = "no start-up mark"
            return result
        time.sleep(delay_ms / 1000.0)
        killed = time.monotonic()
        kill_wall = time.time()
        game.send_signal(signal.SIGTERM)
        stopped = read_until(stop_r, "S", killed + 60, [])
        game.wait(60)
        ended = time.monotonic()
        result["to_stop_mark"] = (stopped - killed) * 1000 if stopped else None
        result["to_exit"] = (ended - killed) * 1000
        log.seek(0)
        reading = read_mark = None
        for line in log:
            parts = line.split()
            if len(parts) >= 3 and parts[0] == "pelmo-mark":
                if parts[2] == "settings-reading":
                    reading = float(parts[1])
                elif parts[2] == "settings-read":
                    read_mark = float(parts[1])
        if reading is not None and read_mark is not None:
            result["during_read"] = reading <= kill_wall <= read_mark
            result["read_after_kill"] = max(0.0, (read_mark - kill_wall) * 1000)
        return result
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        os.close(marks_r)
        os.close(stop_r)
        log.close()


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    sources = sys.argv[1].split(":")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    delays = [int(d) for d in (sys.argv[3] if len(sys.argv) > 3 else "2,10,20").split(",")]
    text = settings_at_the_limit()
    scratch = tempfile.mkdtemp(prefix="settings_stop.")
    try:
        folders = []
        for n, source in enumerate(sources):
            if not os.path.exists(os.path.join(source, "Pelmo")):
                print(f"no game in {source}", file=sys.stderr)
                return 77
            folder = os.path.join(scratch, f"{n}-{os.path.basename(os.path.dirname(os.path.abspath(source)))}")
            shutil.copytree(source, folder, symlinks=True)
            folders.append(folder)
        results = {f: [] for f in folders}
        for r in range(rounds):
            for delay in delays:
                for folder in folders:
                    # The file as the player left it: a stop during the read leaves it alone, a
                    # finished read may write it back.
                    with open(os.path.join(folder, "user.cfg"), "w") as f:
                        f.write(text)
                    load = open("/proc/loadavg").read().split()[0]
                    res = one_round(folder, delay)
                    res["load"] = load
                    results[folder].append(res)
                    print(f"{os.path.basename(folder)} round {r + 1} {res}", flush=True)
        for folder in folders:
            for delay in delays:
                rows = [x for x in results[folder] if x["delay"] == delay and x.get("to_exit") is not None]
                exits = [x["to_exit"] for x in rows]
                stops = [x["to_stop_mark"] for x in rows if x.get("to_stop_mark") is not None]
                if not exits:
                    continue
                print(f"{os.path.basename(folder)} delay {delay} ms: kill to stop mark median {statistics.median(stops):.1f} ms"
                      f" (max {max(stops):.1f}), kill to exit median {statistics.median(exits):.1f} ms (max {max(exits):.1f}),"
                      f" loads {min(x['load'] for x in rows)}-{max(x['load'] for x in rows)}" if stops else "")
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
