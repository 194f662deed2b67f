#!/usr/bin/env bash
# scripts/local_server.sh (how scripts/run starts the local server) against stand-ins on a free
# loopback port: nothing there, our server already there, another program, a program that takes
# connections and never answers, a server that dies, one that never listens. Each failure is one
# line on stderr, and nothing started is left running.
#   local_server_test.sh <scripts/local_server.sh>
set -uo pipefail
lib="$1"
# shellcheck source=../../scripts/local_server.sh
source "$lib"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# A stand-in listening on PORT: "ours" answers /temas/.json with a JSON object, "foreign" with a
# page, "mute" accepts and never answers. Returns once the port takes connections.
stand_in() {
  local kind="$1" port="$2"
  python3 - "$kind" "$port" <<'PY' &
import http.server, socket, sys, time
kind, port = sys.argv[1], int(sys.argv[2])
if kind == "mute":
    s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port)); s.listen(8)
    held = []
    while True:
        held.append(s.accept()[0])
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b'{"-Nh1": {"name": "Playa"}}' if kind == "ours" else b"<html>hola</html>"
        self.send_response(200); self.send_header("Content-Length", str(len(body))); self.end_headers()
        self.wfile.write(body)
    def log_message(self, *a): pass
http.server.HTTPServer(("127.0.0.1", port), Handler).serve_forever()
PY
  pids+=($!)
  disown $!
  for _ in $(seq 1 50); do
    python3 -c 'import socket,sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' "$port" 2>/dev/null && return
    sleep 0.1
  done
  fail "stand-in $kind did not listen"
}

# A server binary stand-in: prints SCRIPT's output the way historias-server would.
fake_server() {
  local name="$1" body="$2"
  printf '#!/usr/bin/env bash\n%s\n' "$body" >"$work/$name"
  chmod +x "$work/$name"
  echo "$work/$name"
}

# Runs start_local_server; sets rc, out (its stderr) and started (the pid it left, if any).
start() {
  local bin="$1" port="$2"
  server_pid=""
  out="$(start_local_server "$bin" "$port" "$work/data-$port" "$work" 2>&1 >/dev/null; echo "rc=$?"; echo "pid=$server_pid")"
  rc="$(sed -n 's/^rc=//p' <<<"$out")"
  started="$(sed -n 's/^pid=//p' <<<"$out")"
  out="$(grep -v '^rc=\|^pid=' <<<"$out")"
}
expect_line() {  # case, pattern: exactly one "run:" failure line, matching
  local what="$1" pattern="$2"
  [ "$rc" = 1 ] || fail "$what: exit $rc, wanted 1"
  [ "$(grep -c '' <<<"$(grep -v '^run: local server log:' <<<"$out")")" = 1 ] || fail "$what: not one line: $out"
  grep -q "$pattern" <<<"$out" || fail "$what: '$out' does not say '$pattern'"
}

# Nothing on the port: our (stand-in) server starts and listens.
port="$(free_port)"
start "$(fake_server listens "echo \"listening on 127.0.0.1:\$2\"; exec sleep 30")" "$port"
[ "$rc" = 0 ] && [ -n "$started" ] || fail "a free port: exit $rc, pid '$started': $out"
[ -n "$started" ] && pids+=("$started")

# Our server already answering: used as it is, nothing started.
port="$(free_port)"; stand_in ours "$port"
start "$(fake_server never-run 'touch "$0.ran"; exit 3')" "$port"
[ "$rc" = 0 ] || fail "our server already there: exit $rc: $out"
[ -z "$started" ] && [ ! -e "$work/never-run.ran" ] || fail "our server already there: another one was started"
grep -q "already answers on port $port" <<<"$out" || fail "our server already there: '$out'"

# Another program on the port: refused in one line, nothing started.
port="$(free_port)"; stand_in foreign "$port"
start "$work/never-run" "$port"
expect_line "another program" "another program answers on port $port"
[ ! -e "$work/never-run.ran" ] || fail "another program: the server was started anyway"

# A connection taken and never answered.
port="$(free_port)"; stand_in mute "$port"
start "$work/never-run" "$port"
expect_line "a mute program" "takes connections but does not answer"

# The server dies before listening: its last log line.
port="$(free_port)"
start "$(fake_server dies 'echo "seed: the seed file is broken" >&2; exit 1')" "$port"
expect_line "a dying server" "could not start on port $port: seed: the seed file is broken"

# The server stays alive but never listens: stopped after the wait.
port="$(free_port)"
HISTORIAS_SERVER_WAIT=1 start "$(fake_server stuck 'echo "$$" >"$0.pid"; exec sleep 30')" "$port"
expect_line "a stuck server" "running but not listening on port $port after 1 s"
if [ -f "$work/stuck.pid" ] && kill -0 "$(cat "$work/stuck.pid")" 2>/dev/null; then
  fail "a stuck server: left running"
  pids+=("$(cat "$work/stuck.pid")")
fi

[ "$failures" -eq 0 ] && echo "local server start-up: all cases passed"
exit $((failures > 0))
