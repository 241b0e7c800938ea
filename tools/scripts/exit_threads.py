#!/usr/bin/env python3
# Follows a process's threads until it is gone: every change of a thread's state and kernel wait
# channel, with the kernel stack of a thread in an uninterruptible wait, in milliseconds from the
# moment written into a file (seconds since the epoch), so a watcher sees which thread holds a
# process's end. Started ahead (an interpreter's start can take a second on a busy machine), it
# waits for that file.
# Usage: exit_threads.py PID START_FILE
import os, sys, time

pid, start_file = int(sys.argv[1]), sys.argv[2]
while not os.path.exists(start_file) or not open(start_file).read().strip():
    if not os.path.exists(f"/proc/{pid}"): sys.exit(1)
    time.sleep(0.002)
start = float(open(start_file).read())
seen = {}
def read(path):
    try:
        with open(path) as f: return f.read().strip()
    except OSError: return None
while os.path.exists(f"/proc/{pid}"):
    try: tids = os.listdir(f"/proc/{pid}/task")
    except OSError: tids = []
    now = (time.time() - start) * 1000
    for tid in tids:
        base = f"/proc/{pid}/task/{tid}"
        stat = read(f"{base}/stat")
        if not stat: continue
        state = stat[stat.rindex(")") + 2]
        key = (read(f"{base}/comm"), state, read(f"{base}/wchan"))
        if seen.get(tid) != key:
            seen[tid] = key
            stack = read(f"{base}/stack") if state == "D" else None
            print(f"{now:8.1f} ms  {tid} {key[0]} {state} {key[2]}" + (f"  [{' <- '.join(l.split()[-1] for l in stack.splitlines()[:8])}]" if stack else ""), flush=True)
    time.sleep(0.003)
print(f"{(time.time() - start) * 1000:8.1f} ms  gone", flush=True)
