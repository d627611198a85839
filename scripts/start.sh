#!/usr/bin/env bash
# Builds the launcher (with the viewer page embedded) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --build-only
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target wayloom
exec build/wayloom
