#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
# The fuzz targets, a short fixed run each (scripts/fuzz.sh runs them longer).
scripts/fuzz.sh --short
