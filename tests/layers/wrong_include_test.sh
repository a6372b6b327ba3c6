#!/usr/bin/env bash
# A file that includes a folder its layer may not fails to compile. A scratch
# copy of the tree gets one such include in a presenter and one in the engine;
# each file is compiled alone, first as it is (so the failure that follows is
# the include's and not the copy's) and then with the wrong include.
# Usage: wrong_include_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/tree"
# The tree without its history and without any build directory inside it.
tar -C "$source_dir" --exclude=./.git --exclude-tag-all=CMakeCache.txt -cf - . |
  tar -C "$scratch/tree" -xf -
cmake -S "$scratch/tree" -B "$scratch/build" -G "Unix Makefiles" -DZEV_TESTS=OFF \
  >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log" >&2; exit 1; }

failed=0
# folder, source file, header it may not include
while read -r folder file header; do
  object=(make -C "$scratch/build/$folder" "$file.o")
  "${object[@]}" >"$scratch/$folder.log" 2>&1 ||
    { echo "$folder/$file does not compile as it is" >&2; cat "$scratch/$folder.log" >&2; failed=1; continue; }
  sed -i "1i #include \"$header\"" "$scratch/tree/$folder/$file"
  if "${object[@]}" >"$scratch/$folder.log" 2>&1; then
    echo "$folder/$file compiles with #include \"$header\"" >&2
    failed=1
  elif ! grep -q "$header: No such file" "$scratch/$folder.log"; then
    echo "$folder/$file fails, but not on #include \"$header\":" >&2
    cat "$scratch/$folder.log" >&2
    failed=1
  fi
done <<'CASES'
eprom blank_check.cpp zevprog/operations.h
engine identify.cpp console/console.h
CASES
exit $failed
