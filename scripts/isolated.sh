#!/usr/bin/env bash
# Runs a command in a private network namespace with only its own loopback, so
# a test run can hold port 8765 while a real viewer (or another run) holds it too.
set -euo pipefail
exec unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
