#!/usr/bin/env bash
# The bench's udev rule: udevadm verify where the installed udev has it, and
# always udev_rule_check.sh, which must pass the rule and refuse each broken
# copy of it below.
#   udev_test.sh RULES_FILE SCRATCH_DIR
set -euo pipefail
here=$(dirname "$0")
rules=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
failed=0

if command -v udevadm >/dev/null && udevadm verify --help >/dev/null 2>&1; then
  udevadm verify --resolve-names=never "$rules" || failed=1
fi
"$here/udev_rule_check.sh" "$rules" || failed=1

# name of the copy | sed script that breaks it
broken=(
  "60-zevprog.rules|s/, TAG+=\"uaccess\"//"
  "60-zevprog.rules|/cp210x/s/ENV{ID_MM_DEVICE_IGNORE}=\"1\"/ENV{ID_MM_DEVICE_IGNORE}=\"0\"/"
  "60-zevprog.rules|/ch341/d"
  "60-zevprog.rules|/^SUBSYSTEM!=\"tty\"/d"
  "60-zevprog.rules|s/^LABEL=.*//"
  "60-zevprog.rules|/cdc_acm/s/==/=/"
  "60-zevprog.rules|/pl2303/s/\"1\"\$/\"1/"
  "60-zevprog.rules|/ftdi_sio/s/DRIVERS/DRIVERZ/"
  "60-zevprog.rules|/latency_timer/d"
  "60-zevprog.rules|/latency_timer/s/=\"1\"/=\"16\"/"
  "60-zevprog.rules|/latency_timer/s/usb-serial/tty/"
  "60-zevprog.rules|/latency_timer/{h;d};/^LABEL=/{x;G}"
  "80-zevprog.rules|"
)
for entry in "${broken[@]}"; do
  copy=$scratch/${entry%%|*}
  sed -e "${entry#*|}" "$rules" >"$copy"
  if cmp -s "$rules" "$copy" && [ "$(basename "$copy")" = "$(basename "$rules")" ]; then
    echo "the edit \"${entry#*|}\" changed nothing" >&2
    failed=1
  elif "$here/udev_rule_check.sh" "$copy" 2>/dev/null; then
    echo "accepted a broken rule: ${entry}" >&2
    failed=1
  fi
  rm -f "$copy"
done
exit $failed
