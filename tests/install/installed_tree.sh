# Sourced by the install tests.
#   check_tree ROOT: ROOT holds exactly the files of installed_files.txt, and
#     the programs are executable.
#   check_programs BIN: the programs in BIN run and print what they should.
check_tree() {
  local root=$1 failed=0 file
  local list
  list=$(dirname "${BASH_SOURCE[0]}")/installed_files.txt
  local expected actual
  expected=$(grep -v '^#' "$list" | sort)
  actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
  while IFS= read -r file; do
    grep -qxF "$file" <<<"$actual" || { echo "not installed: /$file" >&2; failed=1; }
  done <<<"$expected"
  while IFS= read -r file; do
    [ -z "$file" ] || grep -qxF "$file" <<<"$expected" || { echo "unexpected: /$file" >&2; failed=1; }
  done <<<"$actual"
  for file in zevprog zevctl zevboard; do
    [ -x "$root/usr/bin/$file" ] || { echo "not executable: /usr/bin/$file" >&2; failed=1; }
  done
  return $failed
}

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

check_programs() {
  local bin=$1
  check_output "zevctl 1.0.0" "$bin/zevctl" --version &&
    check_output "Usage: zevprog [PORT]" "$bin/zevprog" --help &&
    check_output "usage: zevboard [OPTION]..." "$bin/zevboard" --help
}
