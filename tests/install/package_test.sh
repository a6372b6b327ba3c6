#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh in a scratch build (kept
# between runs, so a second run only relinks), lists its contents, checks that
# its dependencies were found from the libraries linked, extracts it into a
# scratch root and runs the programs from there.
#   package_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
. "$(dirname "$0")/need.sh"
. "$(dirname "$0")/installed_tree.sh"
need cpack dpkg-deb dpkg-shlibdeps file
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
[ $failed -eq 0 ] && echo "$deb: contents, dependencies and programs checked"
exit $failed
