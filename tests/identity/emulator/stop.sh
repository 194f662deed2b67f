#!/usr/bin/env bash
# Fixture cleanup: stops the emulator that start.sh launched (its own process group only).
set -uo pipefail
state="${1:?usage: stop.sh STATE_DIR}"
[[ -f "$state/pid" ]] || exit 0
pid=$(cat "$state/pid")
rm -f "$state/pid"
[[ "$pid" =~ ^[0-9]+$ ]] || exit 0
kill -TERM -- "-$pid" 2>/dev/null || exit 0
for _ in $(seq 1 20); do
  kill -0 -- "-$pid" 2>/dev/null || exit 0
  sleep 0.5
done
kill -KILL -- "-$pid" 2>/dev/null
exit 0
