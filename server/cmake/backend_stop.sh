#!/usr/bin/env bash
# Stops the shared test server started by backend_start.sh; SIGKILL only if SIGTERM is ignored.
set -uo pipefail
dir="$1"
[ -f "$dir/pid" ] || exit 0
pid="$(cat "$dir/pid")"
# Only our server: the pid file may be stale and its number reused.
if ! tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "historias-server.*$dir/data"; then
  rm -f "$dir/pid"
  exit 0
fi
kill -TERM "$pid" 2>/dev/null || { rm -f "$dir/pid"; exit 0; }
for _ in $(seq 1 200); do
  # Gone, or a zombie waiting for init to reap it: either way it has stopped.
  state="$(ps -o stat= -p "$pid" 2>/dev/null || true)"
  if [ -z "$state" ] || [ "${state:0:1}" = "Z" ]; then rm -f "$dir/pid"; exit 0; fi
  sleep 0.05
done
echo "backend fixture: server $pid ignored SIGTERM; killing it" >&2
kill -KILL "$pid" 2>/dev/null
rm -f "$dir/pid"
exit 1
