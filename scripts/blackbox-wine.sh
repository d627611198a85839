#!/usr/bin/env bash
# Runs the launcher's black-box suite against build-win/wayloom.exe under Wine.
# Wine keeps sockets in its wineserver, so run this whole script inside
# scripts/isolated.sh when the tests' loopback must be private.
set -euo pipefail
cd "$(dirname "$0")/.."

# The stand-in for rundll32.exe that the suite places where a test needs it.
x86_64-w64-mingw32-g++-posix -std=c++20 -municode -static -O2 -s \
  launcher/tests/blackbox/fake_rundll32.cpp -o build-win/fake-rundll32.exe

export WINEPREFIX="$PWD/build-win/wineprefix" WINEDEBUG=-all
bash scripts/wine-prefix.sh

# One wineserver for the whole suite, started apart from the tests' pipes: a
# wineserver (and Wine's services) started by a test's first wine process would
# hold that test's stdout open for seconds after the launcher ends. A server
# left from an earlier run may sit in another network namespace, so it goes.
wineserver -k 2>/dev/null || true
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1

WAYLOOM_BIN="$PWD/build-win/wayloom.exe" WAYLOOM_RUNNER=wine \
  node --test --test-concurrency=1 "${@:-launcher/tests/blackbox/}"
