#!/usr/bin/env bash
# Installs what building and testing need, only where it is missing, so a fresh
# Debian machine (as root) gets everything and a prepared one loses no time.
set -euo pipefail
cd "$(dirname "$0")/.."

want=()
need() { dpkg -s "$1" >/dev/null 2>&1 || want+=("$1"); }

need cmake; need g++; need make; need libboost-dev; need libgtest-dev; need iproute2
if [ "${1:-}" != "--build-only" ]; then
  command -v node >/dev/null || want+=(nodejs npm)
  need chromium; need fonts-noto-cjk
fi

if [ ${#want[@]} -gt 0 ]; then
  echo "installing: ${want[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${want[@]}" >/dev/null
fi

if [ "${1:-}" != "--build-only" ] && [ ! -d node_modules/@playwright/test ]; then
  # The tests drive Debian's Chromium; never let Playwright fetch a browser of its own.
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
fi
