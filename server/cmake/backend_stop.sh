#!/usr/bin/env bash
# Stops the shared test server started by backend_start.sh; SIGKILL only if SIGTERM is ignored.
set -uo pipefail
dir="$1"
[ -f "$dir/pid" ] || exit 0
pid="$(cat "$dir/pid")"
kill -TERM "$pid" 2>/dev/null || { rm -f "$dir/pid"; exit 0; }
for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then rm -f "$dir/pid"; exit 0; fi
  sleep 0.1
done
echo "backend fixture: server $pid ignored SIGTERM; killing it" >&2
kill -KILL "$pid" 2>/dev/null
rm -f "$dir/pid"
exit 1
