#!/usr/bin/env bash
# Installs the Debian packages a command needs, when missing, through sudo
# when not run as root. This is the one list of them.
#   scripts/deps.sh [--list] [SET...]
#     build    the programs: every set includes it (scripts/demo.sh)
#     package  the Debian package (scripts/package.sh)
#     test     the tests and the benchmarks (scripts/test.sh, scripts/bench.sh);
#              the package test builds the package, so it includes package
#     lint     formatting and static analysis (scripts/lint.sh)
#     fuzz     the fuzz targets (scripts/fuzz.sh)
# Without a set, every set. --list prints the packages instead.
set -euo pipefail

build=(
  cmake make g++     # the compiler and the build
  pkg-config         # finds the libraries below that have no CMake package
  libncurses-dev     # the console's screen and keys
  libasound2-dev     # the console's tones
  libtelnet-dev      # ports served over the network (RFC 2217)
  libcli11-dev       # the command lines and their help
  nlohmann-json3-dev # zevctl's JSON output and log
  libtomlplusplus-dev # the station's job files (header-only)
  libsqlite3-dev     # the station's records, on this machine by default
  libpq-dev          # the station's records on a PostgreSQL server shared by a line
)
package=(
  dpkg-dev # dpkg-shlibdeps, which CPack asks for the package's dependencies
  file     # CPack finds the programs to hand to dpkg-shlibdeps with it
)
test=(
  libgtest-dev libgmock-dev # the tests are GoogleTest programs
  libvterm-dev # the end-to-end tests read the console's screen through it
  srecord      # its tools are the reference the HEX and S-record tests compare with
  # The remote-board tests and benchmarks serve the board through it. Its
  # Debian configuration serves /dev/ttyS0 and /dev/ttyS1 on local TCP ports,
  # which is why it is here and not among what a user of the programs gets.
  ser2net
  groff-base # the manual pages' test renders them
  lintian    # the package test checks the .deb with it
  bc         # the benchmark script's arithmetic
  strace     # the benchmark's system call counts
  # The station's tests start a PostgreSQL server of their own (initdb and
  # pg_ctl in a scratch directory); a user of the programs needs only libpq.
  postgresql
)
lint=(
  git # the sources to check are the files git tracks
  clang-format
  clang-tidy # with run-clang-tidy
)
fuzz=(
  clang
  # The sanitizer and libFuzzer runtimes of Debian's default clang: the
  # version follows the one clang installs.
  libclang-rt-dev
)

list=false
if [ "${1:-}" = "--list" ]; then
  list=true
  shift
fi
sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=(package test lint fuzz)
wanted=("${build[@]}")
for set in "${sets[@]}"; do
  case $set in
    build) ;;
    package) wanted+=("${package[@]}") ;;
    test) wanted+=("${package[@]}" "${test[@]}") ;;
    lint) wanted+=("${lint[@]}") ;;
    fuzz) wanted+=("${fuzz[@]}") ;;
    *)
      echo "usage: scripts/deps.sh [--list] [build | package | test | lint | fuzz]..." >&2
      exit 2
      ;;
  esac
done
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | awk '!seen[$0]++')
if $list; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi

missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
# sudo clears the environment, so the front end is set on its far side.
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
