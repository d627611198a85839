#!/usr/bin/env bash
# Runs every test: the launcher's unit tests, the black-box tests of the real
# binary over sockets (Linux, then wayloom.exe under Wine), the page's tests
# in Chromium against that binary, and a smoke suite of the page in Firefox ESR.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

# The Wine prefix that wayloom.exe is tested in takes half a minute to make, much of it
# waiting: it is made while the launcher builds.
WINEPREFIX="$PWD/build-win/wineprefix" bash scripts/wine-prefix.sh & prefix=$!
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2
wait "$prefix"
ctest --test-dir build --output-on-failure

# The black-box suite takes the binary under test as a parameter.
WAYLOOM_BIN="$PWD/build/wayloom" scripts/isolated.sh node --test --test-concurrency=1 launcher/tests/blackbox/

# The same suite against the cross-built wayloom.exe under Wine; Wine's sockets
# live in its wineserver, which must start inside the namespace too.
bash scripts/build-windows.sh
scripts/isolated.sh bash scripts/blackbox-wine.sh

# Again under AddressSanitizer and UndefinedBehaviorSanitizer: the unit tests,
# and the black-box files that take seconds rather than waiting out limits.
# Not the file-descriptor exhaustion test: UBSan's own memory probe needs a
# pipe, and without free descriptors it reports a false bad vptr. A debug
# build: unoptimised, it compiles in four fifths of the time, and its
# assertions check too.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DWAYLOOM_SANITIZE=ON >/dev/null
cmake --build build-asan -j2
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build-asan --output-on-failure
WAYLOOM_BIN="$PWD/build-asan/wayloom" scripts/isolated.sh node --test --test-concurrency=1 \
  launcher/tests/blackbox/replies.test.mjs

# The page tests start build/wayloom on port 8765, in a namespace of their own.
scripts/isolated.sh npx playwright test

# The same binary serving the page to Debian's Firefox ESR, driven over WebDriver BiDi.
scripts/isolated.sh node --test viewer/tests/firefox/
