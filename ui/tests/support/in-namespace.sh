#!/bin/sh
# Runs a browser test file (its whole command: node, Chromium and the
# programs it starts) inside a network namespace of its own with only
# loopback up, so that what the programs broadcast and multicast never
# leaves it. Exits 77 (skipped) where no namespace can be made.
#
#   in-namespace.sh <command> [arguments…]

if [ "${DIVADI_UI_NETNS:-}" = 1 ]; then
  ip link set lo up || exit 1
  exec "$@"
fi
if ! command -v unshare >/dev/null || ! unshare --net true 2>/dev/null; then
  echo "skipped: no network namespace can be made"
  exit 77
fi
DIVADI_UI_NETNS=1 exec unshare --net "$0" "$@"
