#!/usr/bin/env bash
# Writes sample/wayloom-sample.zip (see sample-archive.mjs), after making sure
# Node.js and the npm packages its generator uses are installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/node-deps.sh
exec node scripts/sample-archive.mjs
