#!/usr/bin/env bash
# zevctl at 9600 baud, everything held to 2 cores: "program mach" on one
# simulated board against the line's bound, and on eight boards at once
# against one board; a station's round ("job run", the MACH programmed with
# its row in an SQLite file) of eight boards against a round of one, and
# against "program mach" on as many boards. Prints a Markdown table.
# Usage: zevctl_boards.sh BUILD [RUNS]
set -euo pipefail
build="$(cd "$1" && pwd)"
runs="${2:-3}"
cores="0,1"
boards=8

dir="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

for i in $(seq 1 "$boards"); do
  taskset -c "$cores" "$build/zevboard" --link "$dir/b$i" --baud 9600 --mach pattern \
    >"$dir/b$i.out" 2>&1 &
  pids+=("$!")
done
for i in $(seq 1 "$boards"); do
  for _ in $(seq 1 100); do [ -e "$dir/b$i" ] && break; sleep 0.05; done
done

ctl() { taskset -c "$cores" "$build/zevctl" -q "$@"; }
now() { date +%s.%N; }
# Seconds of one run of the command.
timed() {
  local start end
  start="$(now)"
  ctl "$@" >/dev/null
  end="$(now)"
  echo "$end - $start" | bc -l
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The image: the patterned device of board 1, read at 9600 baud.
ctl -p "$dir/b1" read mach "$dir/P.MAC" >/dev/null

all=()
for i in $(seq 1 "$boards"); do all+=(-p "$dir/b$i"); done
one_runs=()
eight_runs=()
for _ in $(seq 1 "$runs"); do
  one_runs+=("$(timed -p "$dir/b1" program mach "$dir/P.MAC")")
  eight_runs+=("$(timed "${all[@]}" program mach "$dir/P.MAC")")
done
one="$(printf '%s\n' "${one_runs[@]}" | median)"
eight="$(printf '%s\n' "${eight_runs[@]}" | median)"

# A station's job of the same image: one round (an empty line, then the end
# of the input), each part's row and its end in the records.
cat >"$dir/job.toml" <<JOB
job = "bench"
device = "mach"
image = "P.MAC"
sha256 = "$(sha256sum "$dir/P.MAC" | cut -d' ' -f1)"
steps = ["program"]
JOB
round() { echo | ctl "$@" job run "$dir/job.toml" --db "$dir/records.sqlite" >/dev/null 2>&1; }
timed_round() {
  local start end
  start="$(now)"
  round "$@"
  end="$(now)"
  echo "$end - $start" | bc -l
}
round_one_runs=()
round_eight_runs=()
for _ in $(seq 1 "$runs"); do
  round_one_runs+=("$(timed_round -p "$dir/b1")")
  round_eight_runs+=("$(timed_round "${all[@]}")")
done
round_one="$(printf '%s\n' "${round_one_runs[@]}" | median)"
round_eight="$(printf '%s\n' "${round_eight_runs[@]}" | median)"

# The line: "S" and its 14-character answer, then the MACH programming run
# as the console's bench counts it: 4457 characters out (P, M, 61 blocks of
# 72 values and "O", L, M) and 4707 back (P, M, the erase result, the
# go-ahead, 61 checksums of 4 and a reply, L, M, 4392 values, the final sum),
# 11 bits each at 9600 baud, and the board's 20 ms erase.
line="$(echo "(15 + 9164) * 11 / 9600 + 0.020" | bc -l)"

ratio() { echo "$1 / $2" | bc -l; }
met() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g) ? "yes" : "no" }'; }
line_ratio="$(ratio "$one" "$line")"
boards_ratio="$(ratio "$eight" "$one")"
round_ratio="$(ratio "$round_eight" "$round_one")"
station_ratio="$(ratio "$round_eight" "$eight")"
# What the station adds to a part: the job's check, the records, the round.
added_ms="$(echo "($round_eight - $eight) * 1000" | bc -l)"
per_part_ms="$(echo "$added_ms / $boards" | bc -l)"

echo
echo "zevctl, measured $(date -u '+%Y-%m-%d %H:%M') UTC on cores $cores of $(nproc), median of $runs runs."
echo
echo "| Figure | Measured | Goal | Met | How |"
echo "|---|---|---|---|---|"
printf '| 9600 baud: zevctl program mach, wall time / line time | %.3f | <= 1.02 | %s | wall %.2f s / line %.2f s: 9179 characters x 11 bits at 9600 baud + 20 ms erase, identification included |\n' \
  "$line_ratio" "$(met "$line_ratio" 1.02)" "$one" "$line"
printf '| 9600 baud: zevctl program mach on %d boards at once / on one | %.3f | <= 1.03 | %s | wall %.2f s for %d boards, %.2f s for one, every process on 2 cores |\n' \
  "$boards" "$boards_ratio" "$(met "$boards_ratio" 1.03)" "$eight" "$boards" "$one"
printf '| 9600 baud: zevctl job run, a round of %d boards / a round of one (MACH programmed, rows in SQLite) | %.3f | <= 1.03 | %s | wall %.2f s for %d boards, %.2f s for one, every process on 2 cores |\n' \
  "$boards" "$round_ratio" "$(met "$round_ratio" 1.03)" "$round_eight" "$boards" "$round_one"
printf '| 9600 baud: zevctl job run, a round of %d boards / program mach on %d boards | %.3f |  |  | wall %.2f s / %.2f s: the job checked, the run'"'"'s row and %d parts'"'"' rows written to an SQLite file: %.0f ms more, %.1f ms a part |\n' \
  "$boards" "$boards" "$station_ratio" "$round_eight" "$eight" "$boards" "$added_ms" "$per_part_ms"
