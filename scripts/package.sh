#!/usr/bin/env bash
# Builds the Debian package: a Release build of the three programs in
# build-package/ (or BUILD_DIR), then CPack. Prints the path of the .deb.
#   scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
build=${1:-build-package}
mkdir -p "$build"
build=$(cd "$build" && pwd)

# Debian's build flags, as a package of the distribution gets them: the
# programs are hardened (stack protector, fortified calls, read-only
# relocations bound at start-up).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
# The package holds the programs only, so the tests are neither configured nor
# built for it, nor by the install CPack runs.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEV_WERROR=ON -DZEV_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j"$(nproc)" --target zevprog zevctl zevboard compressed_docs >"$build/build.log" 2>&1 ||
  { cat "$build/build.log" >&2; exit 1; }
rm -f "$build"/zevprog_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
ls "$build"/zevprog_*.deb
