#!/usr/bin/env bash
# Runs a command on a busy machine: the command and LOOPS endless shell loops share the cores named,
# so every timing bound of a test meets the load a loaded CI runner gives it. The loops end with the
# script (by their own process ids), whatever ends it.
# Usage: busy_cores.sh CORES LOOPS [WRITERS] -- COMMAND...
#   CORES   a taskset list ("6,7"); LOOPS endless loops of the shell (each keeps one process
#   runnable, so the load average rises by about one each); WRITERS (default 0) of them write 64 MB
#   over and over with direct I/O instead, so the disk is busy too.
set -u
CORES=${1:?usage: busy_cores.sh CORES LOOPS [WRITERS] -- COMMAND...}
LOOPS=${2:?usage: busy_cores.sh CORES LOOPS [WRITERS] -- COMMAND...}
shift 2
WRITERS=0
if [ "${1:-}" != "--" ]; then
  WRITERS=$1
  shift
fi
[ "${1:-}" = "--" ] || { echo "usage: busy_cores.sh CORES LOOPS [WRITERS] -- COMMAND..." >&2; exit 2; }
shift
SCRATCH=$(mktemp -d)
PIDS=()
end_loops() {
  local p
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$SCRATCH"
}
trap end_loops EXIT
trap 'exit 1' INT TERM HUP
for i in $(seq "$LOOPS"); do
  if [ "$i" -le "$WRITERS" ]; then
    taskset -c "$CORES" sh -c "while :; do dd if=/dev/zero of='$SCRATCH/w$i' bs=1M count=64 oflag=direct status=none; done" &
  else
    taskset -c "$CORES" sh -c 'while :; do :; done' &
  fi
  PIDS+=($!)
done
taskset -c "$CORES" "$@"
