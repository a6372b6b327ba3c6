#!/usr/bin/env bash
# Installs the build into a scratch root through DESTDIR, checks that every
# file lands where the Debian layout wants it, and runs the installed programs
# from there.
#   install_test.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
. "$(dirname "$0")/installed_tree.sh"
build=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
root=$scratch/root

DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/install.log"
check_tree "$root"
# The pages carry the version the programs print.
version=$("$root/usr/bin/zevctl" --version | cut -d' ' -f2)
for page in zevprog.1 zevctl.1 zevboard.1; do
  gzip -dc "$root/usr/share/man/man1/$page.gz" | cmp -s - "$build/man/$page" ||
    { echo "installed $page is not the page in $build/man" >&2; exit 1; }
  gzip -dc "$root/usr/share/man/man1/$page.gz" | sed -n 1p | grep -qF "\"zevprog $version\"" ||
    { echo "$page does not name version $version" >&2; exit 1; }
done
check_programs "$root/usr/bin"
echo "installed into $root and ran from there"
