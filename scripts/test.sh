#!/usr/bin/env bash
# Runs every test: the launcher's unit tests, the black-box tests of the real
# binary over sockets, and the page's tests in Chromium against that binary.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2
ctest --test-dir build --output-on-failure

# The black-box suite takes the binary under test as a parameter.
WAYLOOM_BIN="$PWD/build/wayloom" scripts/isolated.sh node --test --test-concurrency=1 launcher/tests/blackbox/

# The page tests start that same binary on port 8765, in a namespace of their own.
scripts/isolated.sh npx playwright test
