#!/usr/bin/env bash
# Configures and builds into build/ (warnings are errors): everything, the
# tests included, or only the targets named.
#   scripts/build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
configure=(-DZEV_WERROR=ON)
targets=()
if [ $# -gt 0 ]; then
  targets=(--target "$@")
else
  # A build of everything fails where the tests cannot be built, rather than
  # leaving them out.
  configure+=(-DZEV_TESTS=ON)
fi
cmake -S . -B build "${configure[@]}" >/dev/null
cmake --build build -j"$(nproc)" "${targets[@]}"
