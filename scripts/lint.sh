#!/usr/bin/env bash
# Checks the formatting of every C++ file against .clang-format, and runs
# clang-tidy with the build's compile database (build/compile_commands.json,
# made by scripts/build.sh) on the product libraries. Exits non-zero on a
# finding.
set -euo pipefail
cd "$(dirname "$0")/.."
# The compile database comes from a build of everything, the tests included.
scripts/deps.sh test lint

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
# Without a checkout there is nothing to check: clang-format would read its
# standard input and clang-tidy every unit of the build, the tests' included.
[ ${#sources[@]} -gt 0 ] || { echo "lint: no sources; it checks the files of a git checkout" >&2; exit 1; }
clang-format --dry-run --Werror "${sources[@]}"

[ -f build/compile_commands.json ] || scripts/build.sh >/dev/null
product=(platform device formats link engine station console chooser images eprom mach sim zevprog zevboard zevctl)
mapfile -t units < <(git ls-files "${product[@]/%//*.cpp}")
# The database is the compiler's; clang-tidy need not know all of its warning options.
run-clang-tidy -quiet -p build -j"$(nproc)" -extra-arg=-Wno-unknown-warning-option "${units[@]}" >build/clang-tidy.log 2>&1 || {
  grep -E 'warning:|error:' build/clang-tidy.log | sort -u >&2
  exit 1
}
echo "lint: clean (${#sources[@]} files formatted, ${#units[@]} units tidy)"
