#!/usr/bin/env bash
# Starts the shared test server in the background and writes its address and key to info.json.
set -euo pipefail
server="$1"; dir="$2"; root="$3"
# A server left by an interrupted run; the pid is checked so a reused number is never hit.
if [ -f "$dir/pid" ]; then
  old="$(cat "$dir/pid")"
  if tr '\0' ' ' <"/proc/$old/cmdline" 2>/dev/null | grep -q "historias-server.*$dir/data"; then
    kill -TERM "$old" 2>/dev/null || true
  fi
fi
rm -rf "$dir"
mkdir -p "$dir"
mkdir -m 700 "$dir/data"
rules="$root/server/database.rules.json"
seed="$root/server/seed.json"
if [ ! -f "$rules" ]; then
  echo "backend fixture: $rules is missing" >&2
  exit 1
fi
# A fresh key each run, so nothing comes to depend on one built-in value.
key="AIza$(head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 35)"
args=(--port 0 --data "$dir/data" --rules "$rules" --settings "$root/server/settings.json" --api-key "$key"
      --log-requests)
if [ -f "$seed" ]; then args+=(--seed "$seed"); fi
setsid "$server" "${args[@]}" </dev/null >"$dir/server.out" 2>"$dir/server.err" &
pid=$!
echo "$pid" >"$dir/pid"
for _ in $(seq 1 300); do
  line="$(grep -m1 '^listening on ' "$dir/server.out" || true)"
  if [ -n "$line" ]; then
    address="${line#listening on }"
    umask 077
    cat >"$dir/info.json" <<JSON
{"baseUrl": "http://$address", "host": "${address%:*}", "port": ${address##*:}, "apiKey": "$key",
 "dataDir": "$dir/data", "seedPasswordsFile": "$dir/data/seed-passwords.json", "pid": $pid}
JSON
    echo "backend fixture: $line (pid $pid)"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "backend fixture: the server exited" >&2
    cat "$dir/server.err" >&2
    exit 1
  fi
  sleep 0.1
done
echo "backend fixture: the server did not start in 30 s" >&2
kill -KILL "$pid" 2>/dev/null || true
exit 1
