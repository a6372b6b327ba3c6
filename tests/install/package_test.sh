#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh in a scratch build (kept
# between runs, so a second run only relinks), lists its contents, checks that
# its dependencies were found from the libraries linked and that its copyright
# file names each, extracts it into a scratch root, runs the programs from
# there, and has lintian find nothing wrong with it.
#   package_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
. "$(dirname "$0")/need.sh"
. "$(dirname "$0")/installed_tree.sh"
need cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file
source=$1
scratch=$2
mkdir -p "$scratch"

deb=$("$source/scripts/package.sh" "$scratch/build" | tail -1)
[ -f "$deb" ] || { echo "no package: $deb" >&2; exit 1; }
[ "$(basename "$deb")" = "zevprog_1.0.0_$(dpkg --print-architecture).deb" ] ||
  { echo "package named $(basename "$deb")" >&2; exit 1; }

failed=0
[ "$(dpkg-deb -f "$deb" Package)" = zevprog ] || { echo "wrong Package" >&2; failed=1; }
[ "$(dpkg-deb -f "$deb" Version)" = 1.0.0 ] || { echo "wrong Version" >&2; failed=1; }
# The libraries the programs link, as dpkg-shlibdeps names their packages.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$depends")
for package in libc6 libstdc++6 libncursesw6 libtelnet2 libasound2; do
  grep -qxF "$package" <<<"$names" ||
    { echo "Depends lacks $package: $depends" >&2; failed=1; }
done

# The listing holds exactly the installed files, with the programs executable.
listing=$(dpkg-deb -c "$deb")
root=$scratch/listed
rm -rf "$root"
mkdir -p "$root"
while read -r mode _ _ _ _ path _; do
  path=${path#./}
  case $mode in
    d*) mkdir -p "$root/$path" ;;
    -*) mkdir -p "$root/$(dirname "$path")" && touch "$root/$path" &&
      { [[ $mode == -rwx* ]] && chmod +x "$root/$path" || true; } ;;
  esac
done <<<"$listing"
check_tree "$root" || failed=1

root=$scratch/root
rm -rf "$root"
dpkg-deb -x "$deb" "$root"
check_tree "$root" || failed=1
check_programs "$root/usr/bin" || failed=1

# The licence of every library the programs link is recorded.
doc=$root/usr/share/doc/zevprog
while IFS= read -r package; do
  grep -qw -- "$package" "$doc/copyright" ||
    { echo "copyright does not name $package, which the package depends on" >&2; failed=1; }
done <<<"$names"
# A new version needs its own entry at the top of the changelog.
logged=$(gzip -dc "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$logged" = "$(dpkg-deb -f "$deb" Version)" ] ||
  { echo "the changelog's last entry is $logged" >&2; failed=1; }
[ $failed -eq 0 ] || exit 1

# No error and no warning; lintian's informational tags are not failures.
need lintian
lintian --fail-on error,warning "$deb" || { echo "lintian: $deb is not clean" >&2; exit 1; }
echo "$deb: contents, dependencies, copyright, changelog and programs checked; lintian clean"
