#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (or $ZEV_FUZZ_BUILD)
# and runs them side by side on their corpus, seeded from made-up inputs, the
# JEDEC fixtures and runs recorded against the simulated board.
#   scripts/fuzz.sh --short            15 s each (the test run)
#   scripts/fuzz.sh [SECONDS] [NAME..] that long each (300 s by default)
# Exits non-zero when a target finds a crash, a sanitizer report, a broken
# check, a hang or a leak; the input that did it is kept under fuzz-findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${ZEV_FUZZ_BUILD:-$root/build-fuzz}

seconds=300
if [ $# -gt 0 ]; then
  case "$1" in
    --short) seconds=15 ;;
    *[!0-9]* | "")
      echo "usage: scripts/fuzz.sh [--short | SECONDS] [TARGET...]" >&2
      exit 2
      ;;
    *) seconds=$1 ;;
  esac
  shift
fi

scripts/deps.sh test fuzz
cmake -S . -B "$build" -DZEV_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; exit 1; }
rm -f "$build.configure.log"
build_targets=(fuzzers)
# The board model's own target, where the tree has it.
known=$(cmake --build "$build" --target help)
if grep -qw board_fuzz <<<"$known"; then
  build_targets+=(board_fuzz)
fi
cmake --build "$build" -j"$(nproc)" --target "${build_targets[@]}" >/dev/null

seeds=$build/fuzz-seeds
rm -rf "$seeds"
"$build/fuzz/make_fuzz_seeds" "$seeds" "$root/../shared/fixtures/jedec"

# Inputs as long as a target needs: a key script, a listing, a JEDEC file, a
# loaded image, a whole run with its board data, a HEX or S-record file, or
# a server's stream.
declare -A max_len=(
  [jedec_fuzz]=65536 [mac_loader_fuzz]=20000 [listing_fuzz]=4096 [name_entry_fuzz]=512
  [operations_fuzz]=65536 [board_fuzz]=4096 [intel_hex_fuzz]=65536 [s_record_fuzz]=65536
  [com_port_client_fuzz]=65536
)
declare -A binaries=(
  [jedec_fuzz]=$build/fuzz/jedec_fuzz
  [mac_loader_fuzz]=$build/fuzz/mac_loader_fuzz
  [listing_fuzz]=$build/fuzz/listing_fuzz
  [name_entry_fuzz]=$build/fuzz/name_entry_fuzz
  [operations_fuzz]=$build/fuzz/operations_fuzz
  [board_fuzz]=$build/tests/sim/board_fuzz
  [intel_hex_fuzz]=$build/fuzz/intel_hex_fuzz
  [s_record_fuzz]=$build/fuzz/s_record_fuzz
  [com_port_client_fuzz]=$build/fuzz/com_port_client_fuzz
)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for name in jedec_fuzz mac_loader_fuzz listing_fuzz name_entry_fuzz operations_fuzz board_fuzz \
    intel_hex_fuzz s_record_fuzz com_port_client_fuzz; do
    [ -x "${binaries[$name]}" ] && targets+=("$name")
  done
fi

mkdir -p "$build/fuzz-logs" "$build/fuzz-findings"
pids=()
for name in "${targets[@]}"; do
  binary=${binaries[$name]:-}
  [ -n "$binary" ] && [ -x "$binary" ] || { echo "no fuzz target $name" >&2; exit 2; }
  corpus=$build/fuzz-corpus/$name
  mkdir -p "$corpus" "$seeds/$name"
  # New inputs go to the first folder; the seeds are only read.
  "$binary" "$corpus" "$seeds/$name" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len="${max_len[$name]}" \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$name-" \
    >"$build/fuzz-logs/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for k in "${!targets[@]}"; do
  name=${targets[$k]}
  log=$build/fuzz-logs/$name.log
  if wait "${pids[$k]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "$name: ${seconds} s, ${runs:-?} runs, ${rate:-?} exec/s, no finding"
  else
    failed=1
    echo "$name: FINDING (log $log)"
    grep -E 'ERROR|SUMMARY|Test unit written|runtime error|deadly signal' "$log" | head -20 || true
  fi
done
exit $failed
