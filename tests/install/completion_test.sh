#!/usr/bin/env bash
# Drives zevctl's bash completion as bash would, through COMP_WORDS and
# COMP_CWORD, in a scratch directory of image files and a scratch /dev, and
# compares what it offers with the table below.
#   completion_test.sh COMPLETION_FILE SCRATCH_DIR
set -euo pipefail
completion=$(realpath "$1")
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/files/sub" "$scratch/dev/serial/by-id"
cd "$scratch/files"
touch fw.hex FW.BIN img.s19 notes.txt DECODER.JED dec.mac
touch "$scratch/dev/ttyUSB0" "$scratch/dev/ttyACM1" "$scratch/dev/ttyS0" \
  "$scratch/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0"
dev=$scratch/dev
ports="1 2 3 4 $dev/ttyUSB0 $dev/ttyACM1 $dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0"
commands="identify read blank program verify erase convert check ports job stats history"
options="-h --help -V --version -p --port -t --timeout -f --format -q --quiet --json --log --trace --operator --force"
files="DECODER.JED FW.BIN dec.mac fw.hex img.s19 notes.txt sub"

# The line up to the cursor | what is offered (any order)
cases=(
  "zevctl |$commands"
  "zevctl pr|program"
  "zevctl p|program ports"
  "zevctl ports |"
  "zevctl ports --pr|--probe"
  "zevctl identify --pr|"
  "zevctl -q read |epr1 epr2 mach"
  "zevctl blank |epr1 epr2 mach"
  "zevctl verify |epr1 epr2 mach"
  "zevctl program |epr2 mach"
  "zevctl erase |mach"
  "zevctl job |check run"
  "zevctl job check |sub"
  "zevctl job run |sub"
  "zevctl job run j.toml --d|--db"
  "zevctl job run --db |$files"
  "zevctl job check j.toml --d|"
  "zevctl identify |"
  "zevctl blank epr1 |"
  "zevctl read epr1 |FW.BIN fw.hex img.s19 sub"
  "zevctl read mach |dec.mac sub"
  "zevctl program epr2 |FW.BIN fw.hex img.s19 dec.mac sub"
  "zevctl program mach |DECODER.JED dec.mac sub"
  "zevctl -p 3 program mach D|DECODER.JED"
  "zevctl verify mach |DECODER.JED dec.mac sub"
  "zevctl verify epr2 f|fw.hex"
  "zevctl convert |DECODER.JED sub"
  "zevctl convert DECODER.JED |dec.mac sub"
  "zevctl check |DECODER.JED sub"
  "zevctl --port |$ports"
  "zevctl -p 2 -p |$ports"
  "zevctl -p 2 -p $dev/tty|$dev/ttyUSB0 $dev/ttyACM1"
  "zevctl -p $dev/ttyUSB0 -f |bin ihex srec"
  "zevctl --timeout |"
  "zevctl --timeout 5 |$commands"
  "zevctl --log |$files"
  "zevctl --trace |$files"
  "zevctl --trace t.txt |$commands"
  "zevctl --tr|--trace"
  "zevctl --diff |$files"
  "zevctl --diff d.txt verify |epr1 epr2 mach"
  "zevctl verify epr1 fw.hex --d|--diff"
  "zevctl verify mach dec.mac --di|--diff"
  "zevctl program epr2 fw.hex --d|"
  "zevctl -|$options"
  "zevctl --js|--json"
  "zevctl program mach dec.mac --pr|--protect"
  "zevctl program epr2 fw.hex --pr|"
  "zevctl verify epr1 fw.hex --b|--base"
  "zevctl program mach dec.mac --b|"
  "zevctl program epr2 --base 0x8000 |FW.BIN fw.hex img.s19 dec.mac sub"
  "zevctl convert DECODER.JED --model |130 131"
  "zevctl check DECODER.JED --m|--model"
  "zevctl s|stats"
  "zevctl h|history"
  "zevctl stats --s|--since"
  "zevctl stats --since |"
  "zevctl history --s|--serial"
  "zevctl history --f|--failed --format --force"
  "zevctl history --c|--csv"
  "zevctl history --db |$files"
  "zevctl --json history --job j --db r.sqlite --c|--csv"
  "zevctl stats --job |"
  "zevctl stats --job j |"
)

failed=0
registered=$(bash -c '. "$1" && complete -p zevctl' _ "$completion")
[ "$registered" = "complete -F _zevctl zevctl" ] || { echo "not registered: $registered" >&2; failed=1; }

for entry in "${cases[@]}"; do
  line=${entry%%|*}
  read -ra words <<<"$line"
  [[ $line == *" " ]] && words+=("")
  offered=$(bash -c '
    . "$1"
    _zevctl_dev=$2
    shift 2
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _zevctl
    printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$dev" "${words[@]}" | sed '/^$/d' | sort)
  expected=$(tr ' ' '\n' <<<"${entry#*|}" | sed '/^$/d' | sort)
  if [ "$offered" != "$expected" ]; then
    echo "\"$line\": offered [$(echo $offered)], expected [$(echo $expected)]" >&2
    failed=1
  fi
done
exit $failed
