#!/usr/bin/env bash
# Runs a command in a private network namespace with only its own loopback, so
# a test run can hold port 8765 while a real viewer (or another run) holds it too.
# Where namespaces are not allowed (not root), the command runs as it is.
set -euo pipefail
if unshare --net -- true 2>/dev/null; then
  exec unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
echo "isolated.sh: no private network namespace here; running on the shared loopback" >&2
exec "$@"
