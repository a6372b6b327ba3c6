#!/usr/bin/env bash
# Builds the console, the simulated board and the benchmarks in build/ as a
# Release build where they are not up to date, runs the benchmarks (about
# two minutes), then zevctl's figures at 9600 baud on 2 cores (about two
# minutes more), and prints Markdown tables on stdout. Options go to
# zevbench: --runs N (unpaced, default 5), --paced-runs N (9600 baud,
# default 3), --idle-runs N (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

# build/ goes back to the build type it had, so the next scripts/build.sh
# builds the tests as before.
previous="$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' build/CMakeCache.txt 2>/dev/null || true)"
if [ "$previous" != "Release" ]; then
  trap 'cmake -S . -B build -DCMAKE_BUILD_TYPE="$previous" >/dev/null' EXIT
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target zevprog zevboard zevctl zevbench >/dev/null
build/bench/zevbench "$@"
bench/zevctl_boards.sh build
