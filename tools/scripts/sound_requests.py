#!/usr/bin/env python3
# How soon each client answered the sound server's requests for data, read from the debug log of
# PipeWire's PulseAudio service (its REQUEST and received-memblock lines): a stream whose answers
# come later than a cycle's spare time drops a cycle, so the tail of these times tells whose side
# is late where the underrun counts of one run are too few to compare.
# usage: sound_requests.py LOG NAME... : NAME for each playback stream in the order they started
# (sound_dropouts.sh starts the game first, then pacat); the times count from one second after
# the last of them started, so every stream is measured over the same stretch.
import re
import sys

REQUEST = re.compile(r"\[\w\]\[([\d.]+)\].*stream (0x[0-9a-f]+): REQUEST channel:\d+ (\d+)")
BLOCK = re.compile(r"\[\w\]\[([\d.]+)\].*client (0x[0-9a-f]+): received memblock .*size:(\d+)")


def events(path):
    found = []
    with open(path, errors="replace") as log:
        for line in log:
            for kind, pattern in (("request", REQUEST), ("block", BLOCK)):
                m = pattern.match(line)
                if m:
                    found.append((float(m.group(1)), kind, m.group(2), int(m.group(3))))
                    break
    return found


def in_order_of_start(found, kind):
    first = {}
    for t, k, who, _ in found:
        if k == kind:
            first.setdefault(who, t)
    return sorted(first, key=first.get), first


def main():
    path, names = sys.argv[1], sys.argv[2:]
    found = events(path)
    streams, started = in_order_of_start(found, "request")
    clients, _ = in_order_of_start(found, "block")
    if len(streams) < len(names) or len(clients) < len(names):
        print(f"requests: {len(streams)} streams and {len(clients)} clients in {path}, {len(names)} named")
        return
    since = max(started[s] for s in streams[: len(names)]) + 1.0
    for name, stream, client in zip(names, streams, clients):
        # A request for bytes is answered by the client's next block (a request of 0 asks nothing).
        asked, late = None, []
        for t, kind, who, size in found:
            if t < since:
                continue
            if kind == "request" and who == stream and size > 0 and asked is None:
                asked = t
            elif kind == "block" and who == client and asked is not None:
                late.append((t - asked) * 1000.0)
                asked = None
        if not late:
            print(f"requests {name}: none answered")
            continue
        late.sort()
        at = lambda f: late[min(len(late) - 1, int(f * len(late)))]
        over = lambda ms: sum(1 for x in late if x > ms)
        print(f"requests {name}: {len(late)} answered, ms median {at(0.5):.2f} p90 {at(0.9):.2f} "
              f"p99 {at(0.99):.2f} longest {late[-1]:.1f}; over 5/10/20 ms: {over(5)}/{over(10)}/{over(20)}")


if __name__ == "__main__":
    main()
