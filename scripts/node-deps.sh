#!/usr/bin/env bash
# Makes Node.js and the npm packages of package-lock.json ready for the test
# and sample tools: installs Debian's nodejs and npm when missing, stops with
# a clear message when Node is too old, and runs npm ci whenever the lockfile
# differs from the one last installed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/apt.sh

command -v node >/dev/null || want+=(nodejs)
command -v npm >/dev/null || want+=(npm)
install_needed

# The tools find their files through import.meta.dirname, which came with Node 20.11.
version=$(node --version)
IFS=. read -r major minor _ <<<"${version#v}"
if [ "$major" -lt 20 ] || { [ "$major" -eq 20 ] && [ "$minor" -lt 11 ]; }; then
  echo "Wayloom's test and sample tools need Node.js 20.11 or later, but $(command -v node) is $version." >&2
  echo "Debian 12's nodejs package is Node 18: install Node.js 20 or later, put it first on the PATH, and run this again." >&2
  exit 1
fi

# npm ci empties node_modules first, so the copy of the lockfile is there only after a whole install.
stamp=node_modules/.wayloom-package-lock.json
if ! cmp -s package-lock.json "$stamp"; then
  # The tests drive Debian's browsers; never let a package fetch one of its own.
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
