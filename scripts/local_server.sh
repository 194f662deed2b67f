# Sourced by scripts/run: starts the local server for the app, or finds it already running, and
# says in one line what stops it when something does (the whole story stays in its log).
#
#   start_local_server BIN PORT DATA_DIR ROOT
#
# Sets server_pid (empty when a server that was already running is used, so the caller leaves
# it alone) and returns 0 once the port answers; returns 1 after one line on stderr otherwise.
# HISTORIAS_SERVER_WAIT: seconds to wait for the server to listen (default 10).

# What answers on 127.0.0.1:PORT: "free" (nothing listens), "ours" (the realtime database's
# challenge list as a JSON object), "foreign" (an answer, but not that), "silent" (a connection,
# no answer within 3 s).
probe_local_server() {
  python3 - "$1" <<'PY'
import http.client, json, socket, sys
port = int(sys.argv[1])
try:
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=3)
    conn.request("GET", "/temas/.json")
    answer = conn.getresponse()
    body = answer.read(1 << 20)
except ConnectionRefusedError:
    print("free"); sys.exit()
except (socket.timeout, TimeoutError):
    print("silent"); sys.exit()
except (OSError, http.client.HTTPException):
    print("foreign"); sys.exit()
try:
    ours = answer.status == 200 and isinstance(json.loads(body), dict)
except ValueError:
    ours = False
print("ours" if ours else "foreign")
PY
}

start_local_server() {
  local bin="$1" port="$2" data="$3" root="$4"
  local seconds="${HISTORIAS_SERVER_WAIT:-10}" log="$3/server.log" state reason
  server_pid=""
  state="$(probe_local_server "$port")"
  case "$state" in
    ours)
      echo "run: a local server already answers on port $port; the app uses it" >&2
      return 0 ;;
    foreign)
      echo "run: another program answers on port $port, not the local server; stop it or set serverPort in config/local.json" >&2
      return 1 ;;
    silent)
      echo "run: something on port $port takes connections but does not answer (a stuck server?); stop it or set serverPort in config/local.json" >&2
      return 1 ;;
  esac
  mkdir -p -m 700 "$data"
  "$bin" --port "$port" --data "$data" \
      --rules "$root/server/database.rules.json" --seed "$root/server/seed.json" >"$log" 2>&1 &
  server_pid=$!
  echo "run: local server log: $log" >&2
  # The app's first request comes at once; wait until the server accepts connections.
  local tries=$((seconds * 10))
  for _ in $(seq 1 "$tries"); do
    grep -q '^listening on ' "$log" 2>/dev/null && return 0
    if ! kill -0 "$server_pid" 2>/dev/null; then
      reason="$(grep -v '^[[:space:]]*$' "$log" 2>/dev/null | tail -n 1 || true)"
      echo "run: the local server could not start on port $port: ${reason:-it stopped without a word} (details in $log)" >&2
      server_pid=""
      return 1
    fi
    sleep 0.1
  done
  echo "run: the local server is running but not listening on port $port after ${seconds} s; stopped it (details in $log)" >&2
  kill -TERM "$server_pid" 2>/dev/null || true
  for _ in $(seq 1 20); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  return 1
}
