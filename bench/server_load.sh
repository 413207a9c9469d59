#!/usr/bin/env bash
# Throughput and load of zedroad-server over loopback, beside nginx serving a static reply
# on a private port in the same run.  Everything is bounded: fixed durations, fixed numbers
# of connections, 127.0.0.1 only.  Both servers are stopped and their files removed at the end.
#
#   bench/server_load.sh [BUILD_DIR]      (default build/bench; needs wrk and nginx)
#
# Environment: SEED_PLAYERS (100000), RUN_SECONDS per wrk run (10), GAMES (10000),
# GAME_SECONDS (60), SLOW_CLIENTS (1000), IDLE_CONNECTIONS (1000), ABUSE_SECONDS (20),
# SERVER_ARGS (extra zedroad-server options).
set -euo pipefail

build=${1:-build/bench}
server=$build/server/zedroad-server
load=$build/bench/server_load
for tool in "$server" "$load"; do
  [ -x "$tool" ] || { echo "server_load.sh: $tool is not built" >&2; exit 2; }
done
command -v wrk >/dev/null || { echo "server_load.sh: wrk is not installed" >&2; exit 2; }
command -v nginx >/dev/null || { echo "server_load.sh: nginx is not installed" >&2; exit 2; }

ulimit -n "$(ulimit -Hn)"
dir=$(mktemp -d /tmp/zedroad-load.XXXXXX)
nginx_port=$((30000 + RANDOM % 10000))
server_port=$((40000 + RANDOM % 10000))
nginx_pid=""
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

mkdir -p "$dir/nginx"
cat >"$dir/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $dir/nginx/nginx.pid;
error_log $dir/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $dir/nginx/body;
  proxy_temp_path $dir/nginx/proxy;
  fastcgi_temp_path $dir/nginx/fastcgi;
  uwsgi_temp_path $dir/nginx/uwsgi;
  scgi_temp_path $dir/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    location / { default_type text/plain; return 200 "ok"; }
  }
}
CONF
nginx -p "$dir/nginx" -c "$dir/nginx/nginx.conf" -g 'daemon off;' &
nginx_pid=$!

# shellcheck disable=SC2086
"$server" --listen "127.0.0.1:$server_port" --db "sqlite:$dir/zedroad.db" --rate-limit 0 --accounts-per-hour 0 \
  --max-connections-per-address 0 --quiet ${SERVER_ARGS:-} >"$dir/server.out" &
server_pid=$!

url=http://127.0.0.1:$server_port
for _ in $(seq 100); do
  curl -sf "$url/healthz" >/dev/null && curl -sf "http://127.0.0.1:$nginx_port/" >/dev/null && break
  sleep 0.1
done

echo "machine: $(nproc) cores, load before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "seeding ${SEED_PLAYERS:-100000} players..."
"$load" "$url" seed "${SEED_PLAYERS:-100000}"
read -r token name uid < <("$load" "$url" caller bench)

cat >"$dir/post.lua" <<'LUA'
wrk.method = "POST"
wrk.body = os.getenv("BODY")
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.headers["Authorization"] = "Bearer " .. os.getenv("TOKEN")
LUA
upload="unity=skorupdate&kullaniciadi=$name&score=5&playtime=125.5%20min&user_language=English"
upload+="&diamond=10&health=150&attack=20&defense=7&bullet_multiple=2&attack_speed=0.8&damage2x=1"
upload+="&which_car=3&which_hat=2&offline_pts=45&offline_w=4&offline_l=1&km=12.5&user_id=$uid"

# One wrk run: "NAME CONNECTIONS req/s p99 non-2xx".
run() {
  local label=$1 connections=$2 target=$3 body=${4:-}
  local threads=$((connections < 4 ? connections : 4))
  local out
  if [ -n "$body" ]; then
    out=$(BODY=$body TOKEN=$token wrk -t"$threads" -c"$connections" -d"${RUN_SECONDS:-10}s" --latency \
      -s "$dir/post.lua" "$target")
  else
    out=$(wrk -t"$threads" -c"$connections" -d"${RUN_SECONDS:-10}s" --latency "$target")
  fi
  local rps p99 bad
  rps=$(awk '/^Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  bad=$(awk '/Non-2xx/ {print $5}' <<<"$out")
  printf '%-22s %4s  %10s req/s  p99 %8s  non-2xx %s\n' "$label" "$connections" "$rps" "$p99" "${bad:-0}"
}

echo "throughput (wrk, ${RUN_SECONDS:-10} s each):"
for connections in 8 64; do
  run "nginx static" "$connections" "http://127.0.0.1:$nginx_port/"
  run "/healthz" "$connections" "$url/healthz"
  run "skorcekme" "$connections" "$url/mortavel.php" "unity=skorcekme"
  run "versus_show" "$connections" "$url/mortavel.php" "unity=versus_show&kullaniciadi=$name"
  run "skorupdate" "$connections" "$url/mortavel.php" "$upload"
done

echo "games (${GAMES:-10000} keep-alive games for ${GAME_SECONDS:-60} s):"
"$load" "$url" games "${GAMES:-10000}" "${GAME_SECONDS:-60}" || echo "games: errors seen"
echo "abuse (${SLOW_CLIENTS:-1000} slow-header clients, ${IDLE_CONNECTIONS:-1000} idle connections):"
"$load" "$url" abuse "${SLOW_CLIENTS:-1000}" "${IDLE_CONNECTIONS:-1000}" "${ABUSE_SECONDS:-20}" ||
  echo "abuse: prober errors seen"
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
