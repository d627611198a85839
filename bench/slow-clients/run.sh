#!/usr/bin/env bash
# Slow and many clients against the launcher (about a minute): 1,000 stalled
# half headers with a fresh client timed meanwhile, a never-reading client,
# idle kept-alive connections and their memory, and a lowered open-file limit.
# Usage: bash bench/slow-clients/run.sh [launcher binary, default build/wayloom]
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${1:-}" ]; then
  bash scripts/deps.sh --build-only
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j2 >/dev/null
fi
ulimit -n 8192
WAYLOOM_BIN="$(realpath "${1:-build/wayloom}")" scripts/isolated.sh node bench/slow-clients/run.mjs
