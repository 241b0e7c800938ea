#!/usr/bin/env python3
"""Watches one X window and one process: prints when the window was unmapped, when it was destroyed
(the X server's own UnmapNotify and DestroyNotify, not a poll that could miss or lag them) and when
the process ended, each as seconds of the wall clock. Xlib through ctypes, so nothing to install.
Usage: window_gone.py <window id> <pid> [seconds to wait at most, default 60]
Prints "ready" once the window is watched; the caller sends its input after that line."""
import ctypes
import ctypes.util
import os
import select
import sys
import time

STRUCTURE_NOTIFY_MASK = 1 << 17
UNMAP_NOTIFY, DESTROY_NOTIFY = 18, 17

x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XPending.argtypes = [ctypes.c_void_p]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XConnectionNumber.argtypes = [ctypes.c_void_p]
# A window that is already gone when the watch starts must not end this watcher.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore = ERROR_HANDLER(lambda display, event: 0)
x.XSetErrorHandler(ignore)


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    # A child that ended but is not yet reaped is a zombie: its work is done.
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def main():
    window, pid = int(sys.argv[1], 0), int(sys.argv[2])
    limit = time.time() + float(sys.argv[3] if len(sys.argv) > 3 else 60)
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("window_gone: no display")
    x.XSelectInput(display, window, STRUCTURE_NOTIFY_MASK)
    x.XSync(display, 0)
    print("ready", flush=True)
    fd = x.XConnectionNumber(display)
    event = ctypes.create_string_buffer(192)
    seen = {}
    while time.time() < limit:
        while x.XPending(display):
            x.XNextEvent(display, event)
            kind = ctypes.c_int.from_buffer(event).value
            if kind == UNMAP_NOTIFY:
                seen.setdefault("unmapped", time.time())
            elif kind == DESTROY_NOTIFY:
                seen.setdefault("destroyed", time.time())
        if "ended" not in seen and not alive(pid):
            seen["ended"] = time.time()
        if "ended" in seen and "destroyed" in seen:
            break
        select.select([fd], [], [], 0.002)
    for what in ("unmapped", "destroyed", "ended"):
        print(f"{what} {seen[what]:.6f}" if what in seen else f"{what} -", flush=True)


main()
