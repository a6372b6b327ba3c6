#!/usr/bin/env bash
# Builds the console, the simulated board and the benchmarks in build/ as a
# Release build where they are not up to date, runs the benchmarks (about
# two minutes), then zevctl's figures at 9600 baud on 2 cores (about two
# minutes more), and prints Markdown tables on stdout. Options go to
# zevbench: --runs N (unpaced, default 5), --paced-runs N (9600 baud,
# default 3), --idle-runs N (default 5), --records (only the records' cost
# per part on SQLite and on a PostgreSQL server it starts, a few seconds).
#
# scripts/bench.sh --compare REV [OPTION]... builds zevprog and zevctl of the
# revision REV out of tree (a temporary directory, removed at the end) and
# measures both trees in one run, interleaved, with each figure's ratio:
# the way to tell a regression or a gain from the machine's mood.
set -euo pipefail
cd "$(dirname "$0")/.."
compare=""
if [ "${1:-}" = "--compare" ]; then
  [ $# -ge 2 ] || { echo "usage: scripts/bench.sh --compare REV [OPTION]..." >&2; exit 2; }
  compare=$2
  shift 2
  git rev-parse --verify --quiet "$compare^{commit}" >/dev/null ||
    { echo "scripts/bench.sh: no revision $compare" >&2; exit 2; }
fi
scripts/deps.sh

# build/ goes back to the build type it had, so the next scripts/build.sh
# builds the tests as before; the other revision's tree goes away.
previous="$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' build/CMakeCache.txt 2>/dev/null || true)"
other=""
cleanup() {
  [ -z "$other" ] || rm -rf "$other"
  if [ "$previous" != "Release" ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE="$previous" >/dev/null
  fi
}
trap cleanup EXIT
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j4 --target zevprog zevboard zevctl zevbench >/dev/null

if [ -n "$compare" ]; then
  other="$(mktemp -d "${TMPDIR:-/tmp}/zevbench-compare.XXXXXX")"
  git archive --format=tar "$compare" | tar -x -C "$other" -f -
  echo "scripts/bench.sh: building zevprog and zevctl of $compare in $other" >&2
  cmake -S "$other" -B "$other/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$other/build" -j4 --target zevprog zevctl >/dev/null
  build/bench/zevbench --compare "$other/build" "$compare" "$@"
  exit
fi
build/bench/zevbench "$@"
# --records measures the records alone.
[[ " $* " == *" --records "* ]] || bench/zevctl_boards.sh build
