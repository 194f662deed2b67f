#!/usr/bin/env bash
# Fixture setup: starts the identity emulator on free loopback ports and writes STATE/info.json
# with its address. When the emulator cannot run here, info.json says why and the tests skip.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
state="${1:?usage: start.sh STATE_DIR}"
mkdir -p "$state"
info="$state/info.json"
rm -f "$info"

unavailable() {
  local why=${1//\\/\\\\}
  why=${why//\"/\\\"}
  why=$(printf '%s' "$why" | tr '\n\t' '  ')
  printf '{"unavailable": "%s"}\n' "$why" > "$info"
  echo "identity emulator unavailable: $1" >&2
  exit 0
}

bash "$here/stop.sh" "$state" >/dev/null 2>&1

command -v node >/dev/null || unavailable "Node.js is not installed"
if ! bash "$here/install.sh" > "$state/install.log" 2>&1; then
  unavailable "npm ci failed: $(tail -n 3 "$state/install.log")"
fi

# Three free ports: the auth emulator, the emulator hub and its logging endpoint. They are drawn
# below the kernel's ephemeral range, so the other tests' port-0 sockets cannot take them in the
# seconds the emulator needs to start; a start that still loses a port is tried again.
pick_ports() {
  node -e '
    const net = require("net");
    const free = p => new Promise(ok => { const s = net.createServer(); s.once("error", () => ok(false));
      s.listen(p, "127.0.0.1", () => s.close(() => ok(true))); });
    (async () => { const out = [];
      while (out.length < 3) { const p = 20000 + Math.floor(Math.random() * 12000);
        if (!out.includes(p) && await free(p)) out.push(p); }
      console.log(out.join(" ")); })();'
}

probe='require("http").get(process.argv[1], r => process.exit(0)).on("error", () => process.exit(1))'
why=""
cd "$state"
for attempt in 1 2 3; do
  ports=$(pick_ports) || unavailable "no free port"
  read -r auth_port hub_port log_port <<<"$ports"
  cat > "$state/firebase.json" <<JSON
{
  "emulators": {
    "auth": {"host": "127.0.0.1", "port": $auth_port},
    "hub": {"host": "127.0.0.1", "port": $hub_port},
    "logging": {"host": "127.0.0.1", "port": $log_port},
    "ui": {"enabled": false},
    "singleProjectMode": true
  }
}
JSON
  NO_UPDATE_NOTIFIER=1 setsid npx --prefix "$here" --no firebase emulators:start --only auth \
    --project demo-historias --config "$state/firebase.json" > "$state/emulator.log" 2>&1 < /dev/null &
  echo $! > "$state/pid"
  for _ in $(seq 1 180); do
    if ! kill -0 "$(cat "$state/pid")" 2>/dev/null; then
      why="the emulator exited: $(tail -n 5 "$state/emulator.log")"
      break
    fi
    if node -e "$probe" "http://127.0.0.1:$auth_port/" 2>/dev/null; then
      printf '{"baseUrl": "http://127.0.0.1:%s", "apiKey": "emulator-accepts-any-key"}\n' "$auth_port" > "$info"
      echo "identity emulator on 127.0.0.1:$auth_port"
      exit 0
    fi
    sleep 1
    why="the emulator did not answer within 3 minutes: $(tail -n 5 "$state/emulator.log")"
  done
  bash "$here/stop.sh" "$state" >/dev/null 2>&1
  echo "identity emulator attempt $attempt failed: $why" >&2
done
unavailable "$why"
