#!/usr/bin/env bash
# Starts the printer simulator in the background, waits for its ready line
# and prints its PID on standard output (the ready line and the log file
# name go to standard error).
#
#   usage: start-sim.sh PRINTER-SIM-ARGUMENTS...
#   e.g.   pid=$(tests/support/printer-sim/start-sim.sh --state tests/data/printer/ready.state)
#
# Environment:
#   PRINTER_SIM          the simulator (default: build/bin/printer-sim of this checkout)
#   PRINTER_SIM_LOG      file for its output (default: a new temporary file)
#   PRINTER_SIM_TIMEOUT  seconds to wait for the ready line (default: 10)
#
# Stop it with: kill "$pid" (SIGTERM ends it cleanly).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
sim=${PRINTER_SIM:-$here/../../../build/bin/printer-sim}
log=${PRINTER_SIM_LOG:-$(mktemp "${TMPDIR:-/tmp}/printer-sim.XXXXXX")}
timeout=${PRINTER_SIM_TIMEOUT:-10}

if [ ! -x "$sim" ]; then
  echo "start-sim: $sim is not built" >&2
  exit 1
fi

"$sim" "$@" >"$log" 2>&1 </dev/null &
pid=$!

deadline=$((SECONDS + timeout))
until grep -q '^printer-sim ready ' "$log"; do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "start-sim: printer-sim ended before it was ready:" >&2
    cat "$log" >&2
    exit 1
  fi
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "start-sim: no ready line within ${timeout} s; stopping it" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
  fi
  sleep 0.1
done

grep -m1 '^printer-sim ready ' "$log" >&2
echo "start-sim: log in $log" >&2
echo "$pid"
