#!/usr/bin/env bash
# Throughput and latency of historias-server with wrk on loopback, beside nginx serving the same
# small JSON as a static file: small GET, PATCH of a set member, and the page query over 10,000
# films, each at 1 and 50 connections as fast as they are answered, and the reads again at 50
# connections that each wait 1 ms between requests (a steady load that leaves the machine idle
# part of the time, so the tail is the server's rather than a saturated scheduler's), once more
# with 50 connections of PATCHes beside them and once beside saves of a big film. Each line
# follows a one-second warm-up, and says how much CPU wrk and the server used (wrk near its
# thread count means the client set the pace). Not run by CTest.
#   bench/server/run.sh [seconds per run]     (HISTORIAS_BUILD_DIR: build folder, Release)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-5}"
build="${HISTORIAS_BUILD_DIR:-$root/build/release}"
for tool in wrk nginx curl python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup installs wrk and nginx-light)" >&2; exit 1; }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target historias-server -j "$(nproc)" >/dev/null
# HISTORIAS_SERVER_BIN measures another build of the server (an older one, for a comparison).
server_bin="${HISTORIAS_SERVER_BIN:-$build/server/historias-server}"

work="$(mktemp -d)"
server_pid=""; nginx_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill -TERM "$nginx_pid" 2>/dev/null
  sleep 0.2
  rm -rf "$work"
}
trap cleanup EXIT

key="AIzaBench$(head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 30)"
"$server_bin" --port 0 --data "$work/data" --seed "$root/server/seed.json" \
    --api-key "$key" >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
for _ in $(seq 1 100); do grep -q '^listening on ' "$work/server.out" && break; sleep 0.1; done
base="http://$(sed -n 's/^listening on //p' "$work/server.out")"

signup="$(curl -s -X POST -H 'Content-Type: application/json' \
  -d '{"email":"bench@example.com","password":"benchmark1","returnSecureToken":true}' \
  "$base/www.googleapis.com/identitytoolkit/v3/relyingparty/signupNewUser?key=$key")"
token="$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["idToken"])' "$signup")"
uid="$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["localId"])' "$signup")"
theme="-NhQ3xPlaya00000000A"
curl -s -o /dev/null -X PUT -H 'Content-Type: application/json' \
  -d "{\"username\":\"bench\",\"email\":\"bench@example.com\",\"uid\":\"$uid\",\"deviceID\":\"d\",\"score\":0}" \
  "$base/usuarios/$uid/.json?auth=$token"

# 10,000 films under one theme, written through the rules in one multi-path PATCH.
python3 - "$uid" >"$work/films.json" <<'PY'
import json, random, sys
random.seed(7)
uid = sys.argv[1]
# New films start at 0 likes: the rules raise a count only with a child's like record.
films = {"film%05d" % i: {"thumb": "iVBORw0KGgo" + "A" * 1000, "name": "Historia %d" % i, "userID": uid,
                          "likes": 0, "speed": 1} for i in range(10000)}
print(json.dumps(films))
PY
curl -s -o /dev/null -w 'seeding 10,000 films: HTTP %{http_code} in %{time_total} s\n' -X PATCH \
  -H 'Content-Type: application/json' --data-binary "@$work/films.json" \
  "$base/historias/mdata/$theme.json?auth=$token&print=silent"

# A multi-path PATCH of 8,000 keyframes under one film: the rules look at the whole film for
# each updated key, which must stay linear in the number of keys.
python3 -c 'import json; print(json.dumps({"kf%05d/bgID" % i: 1 for i in range(8000)}))' >"$work/keyframes.json"
curl -s -o /dev/null -w 'multi-path PATCH of 8,000 keyframes: HTTP %{http_code} in %{time_total} s\n' -X PATCH \
  -H 'Content-Type: application/json' --data-binary "@$work/keyframes.json" \
  "$base/historias/$uid/film-big.json?auth=$token&print=silent"

small="/temas/$theme.json"
page="/historias/mdata/$theme.json?orderBy=%22likes%22&limitToLast=25"
curl -s "$base$small" >"$work/small.json"
mkdir -p "$work/www/temas"
chmod 755 "$work"  # nginx workers run as an unprivileged user
cp "$work/small.json" "$work/www/temas/$theme.json"
nginx_port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
cat >"$work/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx.err;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 1000000;
  default_type application/json;
  client_body_temp_path $work/tmp;
  proxy_temp_path $work/tmp;
  fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp;
  scgi_temp_path $work/tmp;
  server { listen 127.0.0.1:$nginx_port; root $work/www; }
}
CONF
mkdir -p "$work/tmp"
nginx -c "$work/nginx.conf" &
nginx_pid=$!
sleep 0.5

# Every PATCH adds a member no run has written before, as a like does: each wrk thread names
# its keys after the run's second and its own number.
cat >"$work/patch.lua" <<LUA
local threads = 0
function setup(thread)
  thread:set("id", threads)
  threads = threads + 1
end
function init(args)
  prefix = "film" .. os.time() .. "t" .. id .. "n"
end
counter = 0
request = function()
  counter = counter + 1
  return wrk.format("PATCH", "/usuarios/$uid/likes/.json?auth=$token",
                    {["Content-Type"] = "application/json"}, '{"' .. prefix .. counter .. '":""}')
end
LUA

cat >"$work/paced.lua" <<'LUA'
function delay() return 1 end
LUA

# CPU seconds (user + system) the server has used so far.
server_cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$server_pid/stat"; }

run() {  # name connections url [script]
  local name="$1" conns="$2" url="$3" script="${4:-}"
  local threads=$(( conns < 4 ? conns : 4 ))
  local out cpu0 cpu1 client
  # Connections, first allocations and cold caches stay out of the figures.
  wrk -t"$threads" -c"$conns" -d1s ${script:+-s "$script"} "$url" >/dev/null
  cpu0="$(server_cpu)"
  local TIMEFORMAT='%U %S'
  client="$( { time wrk -t"$threads" -c"$conns" -d"${seconds}s" --latency ${script:+-s "$script"} "$url" >"$work/wrk.out"; } 2>&1 )"
  cpu1="$(server_cpu)"
  out="$(cat "$work/wrk.out")"
  local rps p50 p99
  rps="$(awk '/Requests\/sec/ {print $2}' <<<"$out")"
  p50="$(awk '$1=="50%" {print $2}' <<<"$out")"
  p99="$(awk '$1=="99%" {print $2}' <<<"$out")"
  local errors
  errors="$(awk '/Non-2xx|Socket errors/ {print}' <<<"$out" | tr '\n' ' ')"
  local ratio
  ratio="$(awk -v a="$(micros "$p99")" -v b="$(micros "$p50")" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')"
  local cpu
  cpu="$(awk -v c="$client" -v a="$cpu0" -v b="$cpu1" -v s="$seconds" -v t="$threads" 'BEGIN {
    split(c, u, " "); printf "cpu wrk %.1f/%d server %.1f", (u[1] + u[2]) / s, t, (b - a) / s }')"
  printf '%-30s c=%-3s %10s req/s  p50 %-9s p99 %-9s p99/p50 %-6s %s %s\n' "$name" "$conns" "$rps" "$p50" "$p99" "$ratio" "$cpu" "$errors"
  rps_of["$name/$conns"]="$rps"; ratio_of["$name/$conns"]="$ratio"; p99_of["$name/$conns"]="$(micros "$p99")"
}
# wrk's latencies ("338.00us", "8.57ms", "1.20s") in microseconds.
micros() {
  awk -v t="$1" 'BEGIN { v = t + 0; if (t ~ /us$/) m = 1; else if (t ~ /ms$/) m = 1000; else if (t ~ /m$/) m = 60e6; else m = 1e6; printf "%.0f", v * m }'
}
declare -A rps_of ratio_of p99_of

echo "small node: $(wc -c <"$work/small.json") bytes; page: $(curl -s "$base$page" | wc -c) bytes"
for c in 1 50; do
  run "nginx static small JSON" "$c" "http://127.0.0.1:$nginx_port$small"
  run "server GET small node" "$c" "$base$small"
  run "server PATCH set member" "$c" "$base/" "$work/patch.lua"
  run "server page query (25/10k)" "$c" "$base$page"
done
run "nginx small JSON, 1 ms apart" 50 "http://127.0.0.1:$nginx_port$small" "$work/paced.lua"
run "server GET small, 1 ms apart" 50 "$base$small" "$work/paced.lua"
run "page query, 1 ms apart" 50 "$base$page" "$work/paced.lua"
# Reads while writes commit beside them: readers share the tree's lock with the batches applied
# to it (the server's CPU on this line counts both).
wrk -t2 -c50 -d"$((seconds + 3))s" -s "$work/patch.lua" "$base/" >"$work/writes-beside.out" &
writes_pid=$!
sleep 1
run "GET 1 ms apart, PATCHes beside" 50 "$base$small" "$work/paced.lua"
wait "$writes_pid"
printf '%-30s c=50  %10s req/s  %s\n' "  the PATCHes beside" "$(awk '/Requests\/sec/ {print $2}' "$work/writes-beside.out")" \
  "$(awk '/Non-2xx|Socket errors/ {print}' "$work/writes-beside.out" | tr '\n' ' ')"
# And beside saves of a whole film of 8,000 keyframes, each replacing the last: a big write
# must not hold the readers up while its nodes are built and the old ones freed.
python3 -c 'import json; print(json.dumps({"kf%05d" % i: {"bgID": i % 7, "all": {"0": "x" * 40}} for i in range(8000)}))' \
  >"$work/film.json"
saves() {
  local end=$((SECONDS + seconds + 3))
  while [ "$SECONDS" -lt "$end" ]; do
    curl -s -o /dev/null -w '%{http_code}\n' -X PUT -H 'Content-Type: application/json' --data-binary "@$work/film.json" \
      "$base/historias/$uid/film-saved.json?auth=$token&print=silent"
  done >"$work/saves.out"
}
saves &
saves_pid=$!
sleep 1
run "GET 1 ms apart, film saves beside" 50 "$base$small" "$work/paced.lua"
wait "$saves_pid"
printf '%-30s       %s of %s stored\n' "  the film saves beside" "$(grep -c '^204$' "$work/saves.out")" "$(wc -l <"$work/saves.out")"

# The goals at 50 connections; nginx's own tail in the same run says how much of a tail the
# machine itself adds (on a machine busy with other work, nginx misses the ratio too).
goal() {  # text value limit (met when value <= limit)
  awk -v t="$1" -v v="$2" -v l="$3" 'BEGIN { printf "%-52s %10s  goal <= %-6s %s\n", t, v, l, ((v + 0 <= l + 0) ? "met" : "NOT met") }'
}
echo
goal "GET small p99/p50 at c=50 (nginx: ${ratio_of[nginx static small JSON/50]})" "${ratio_of[server GET small node/50]}" 10
goal "page query p99/p50 at c=50" "${ratio_of[server page query (25/10k)/50]}" 10
goal "the same 1 ms apart: GET (nginx: ${ratio_of[nginx small JSON, 1 ms apart/50]})" "${ratio_of[server GET small, 1 ms apart/50]}" 10
goal "the same 1 ms apart: page query" "${ratio_of[page query, 1 ms apart/50]}" 10
goal "PATCH p99 at c=50, ms" "$(awk -v u="${p99_of[server PATCH set member/50]}" 'BEGIN { printf "%.1f", u / 1000 }')" 50
goal "nginx req/s over server GET req/s at c=50" \
  "$(awk -v n="${rps_of[nginx static small JSON/50]}" -v s="${rps_of[server GET small node/50]}" 'BEGIN { printf "%.2f", (s > 0 ? n / s : 99) }')" 2
