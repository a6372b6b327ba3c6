#!/usr/bin/env bash
# Installs what is missing, builds, lints, and runs every test: the fuzz targets for
# a short fixed run each (scripts/fuzz.sh runs them longer), then the suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test lint fuzz
scripts/build.sh
scripts/lint.sh
scripts/fuzz.sh --short
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
