#!/usr/bin/env bash
# Installs the build into a scratch root through DESTDIR, checks that every
# file lands where the Debian layout wants it, and runs the installed programs
# from there.
#   install_test.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
root=$scratch/root

DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/install.log"

# The files a user's tools look for, each at its place under the prefix.
expected=(
  usr/bin/zevprog
  usr/bin/zevctl
  usr/bin/zevboard
  usr/share/man/man1/zevprog.1
  usr/share/man/man1/zevctl.1
  usr/share/man/man1/zevboard.1
  usr/lib/udev/rules.d/60-zevprog.rules
  usr/share/bash-completion/completions/zevctl
  usr/share/doc/zevprog/README.md
  usr/share/doc/zevprog/LICENSE
)
failed=0
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || { echo "not installed: /$file" >&2; failed=1; }
done
for program in zevprog zevctl zevboard; do
  [ -x "$root/usr/bin/$program" ] || { echo "not executable: /usr/bin/$program" >&2; failed=1; }
done
# Nothing may escape DESTDIR into the real prefix's place.
unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | grep -v '^usr/' || true)
[ -z "$unexpected" ] || { echo "installed outside /usr: $unexpected" >&2; failed=1; }
[ $failed -eq 0 ] || exit 1

# The installed programs run on their own, from the scratch root.
check_output() {
  local expected_line=$1
  shift
  local output
  output=$("$@" 2>&1) || { echo "failed: $*" >&2; echo "$output" >&2; return 1; }
  grep -qxF -- "$expected_line" <<<"$output" || {
    echo "$*: no line \"$expected_line\" in:" >&2
    echo "$output" >&2
    return 1
  }
}
bin=$root/usr/bin
check_output "zevctl 1.0.0" "$bin/zevctl" --version
check_output "Usage: zevprog [PORT]" "$bin/zevprog" --help
check_output "usage: zevboard [OPTION]..." "$bin/zevboard" --help
echo "installed into $root and ran from there"
