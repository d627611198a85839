#!/usr/bin/env bash
# Installs what building and testing need, only where it is missing, so a fresh
# Debian machine (as root) gets everything and a prepared one loses no time.
#   bash scripts/deps.sh [--build-only]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/apt.sh

need cmake; need g++; need make; need libboost-dev; need libgtest-dev; need iproute2
if [ "${1:-}" != "--build-only" ]; then
  need chromium; need firefox-esr; need fonts-noto-cjk
  # Tools the page tests run on the files the page writes (ZIP backups, GPX).
  need unzip; need python3; need libxml2-utils; need gpsbabel
  # The Windows build and Wine, which runs its tests (scripts/build-windows.sh names them too):
  # in the same install, so the Wine prefix can be made while the launcher builds.
  need g++-mingw-w64-x86-64-posix; need icoutils; need wine; need wine64
fi
install_needed

if [ "${1:-}" != "--build-only" ]; then
  bash scripts/node-deps.sh
fi
