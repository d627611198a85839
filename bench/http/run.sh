#!/usr/bin/env bash
# HTTP benchmark: requests per second of the launcher against nginx serving
# the same page with the same headers, both on loopback in this run, and the
# launcher's resident memory with 1,000 idle kept-alive connections.
# Usage: bash bench/http/run.sh [seconds per wrk run, default 10]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-10}

# Outside the namespace: check the tools, build, then run this script again
# in a private network namespace, where port 8765 is free even beside a
# running viewer.
if [ -z "${WAYLOOM_BENCH_ISOLATED:-}" ]; then
  missing=()
  for tool in wrk:wrk nginx:nginx-light python3:python3 curl:curl; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "bench/http needs wrk, nginx, python3 and curl; install the missing ones with:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 2
  fi
  bash scripts/deps.sh --build-only
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j2 >/dev/null
  WAYLOOM_BENCH_ISOLATED=1 exec scripts/isolated.sh bash bench/http/run.sh "$seconds"
fi

work=$(mktemp -d)
chmod 755 "$work"  # nginx workers run as an unprivileged user
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
ulimit -n 4096

# The launcher, with do-nothing browser openers first on its PATH, so no
# browser tab opens.
mkdir "$work/opener"
for name in xdg-open open; do
  printf '#!/bin/sh\nexit 0\n' >"$work/opener/$name"
  chmod 755 "$work/opener/$name"
done
PATH="$work/opener:/usr/bin:/bin" build/wayloom >"$work/launcher.log" 2>&1 </dev/null &
launcher=$!
pids+=("$launcher")

# nginx on a free loopback port, one worker like the launcher's one thread.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$work/www" "$work/nginx/logs"
cp build/viewer/index.html "$work/www/index.html"
cat >"$work/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  server_tokens off;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  server {
    listen 127.0.0.1:$port;
    location = / {
      root $work/www;
      rewrite ^ /index.html break;
      types { }
      default_type "text/html; charset=utf-8";
      etag off;
      add_header Cache-Control "no-store";
      add_header X-Content-Type-Options "nosniff";
    }
  }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx.conf" &
pids+=($!)

wait_for() {
  for _ in $(seq 100); do curl -fso /dev/null -H "Host: localhost:$2" "http://127.0.0.1:$1/" && return; sleep 0.1; done
  echo "no server on $1"; tail -n 3 "$work"/*.log "$work"/nginx/logs/*.log 2>/dev/null; exit 1
}
wait_for 8765 8765
wait_for "$port" 8765

read -r rss hwm < <(python3 bench/http/idle_connections.py "$launcher" 8765 1000)

rate() {  # port -> requests per second; fails on any non-2xx reply
  local out
  out=$(wrk -t1 -c64 -d"${seconds}s" -H "Host: localhost:8765" "http://127.0.0.1:$1/")
  if grep -q "Non-2xx" <<<"$out"; then echo "$out" >&2; exit 1; fi
  awk '/^Requests\/sec:/ { print $2 }' <<<"$out"
}
launcher_rate=$(rate 8765)
nginx_rate=$(rate "$port")

awk -v l="$launcher_rate" -v n="$nginx_rate" -v rss="$rss" -v hwm="$hwm" 'BEGIN {
  printf "page bytes:              %d\n", '"$(wc -c <build/viewer/index.html)"'
  printf "launcher:                %10.0f req/s\n", l
  printf "nginx (1 worker):        %10.0f req/s\n", n
  printf "launcher / nginx:        %10.2f   (target >= 0.80)\n", l / n
  printf "RSS, 1000 idle conns:    %10.1f MiB (peak %.1f MiB; target < 16)\n", rss / 1024, hwm / 1024
}'
