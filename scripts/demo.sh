#!/usr/bin/env bash
# Installs what the programs need when missing, builds them, starts the
# simulated board on a pseudo-terminal and runs the console on it. Extra
# arguments go to zevboard (for example: scripts/demo.sh --model 131).
set -euo pipefail
here="$PWD"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/deps.sh build
# The first build takes a minute or two: its progress shows until the console
# takes the screen.
echo "Building zevprog and zevboard in build/"
scripts/build.sh zevprog zevboard

link="$(mktemp -u "${TMPDIR:-/tmp}/zevboard.XXXXXX")"
build/zevboard --link "$link" "$@" >/dev/null &
board=$!
trap 'kill "$board" 2>/dev/null; wait "$board" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
[ -e "$link" ] || { echo "zevboard did not start" >&2; exit 1; }

# Image files are read and written in the directory the demo was started from.
cd "$here"
ZEV_COM2="$link" "$root/build/zevprog"
