#!/usr/bin/env bash
# Checks a udev rules file where the installed udevadm cannot (udev before 253
# has no "udevadm verify"): the syntax of every line, the file's place before
# 73-seat-late.rules, that each bench adapter's driver gets uaccess and the
# ModemManager ignore mark on tty devices only, and that FTDI adapters get a
# latency timer of 1 ms on their USB-serial port.
#   udev_rule_check.sh RULES_FILE
set -uo pipefail
rules=$1
failed=0
fail() {
  echo "$rules: $*" >&2
  failed=1
}

name=$(basename "$rules")
if [[ $name =~ ^([0-9][0-9])-[A-Za-z0-9_.-]+\.rules$ ]]; then
  # A uaccess tag set after 73-seat-late.rules is never acted on.
  [ $((10#${BASH_REMATCH[1]})) -lt 73 ] || fail "number ${BASH_REMATCH[1]} is not below 73"
else
  fail "name is not NN-name.rules"
fi

match_keys=" ACTION SUBSYSTEM SUBSYSTEMS KERNEL KERNELS DRIVER DRIVERS ATTRS ENV TAG "
assign_keys=" TAG ENV GOTO LABEL MODE GROUP OWNER SYMLINK ATTR "
token_re='^[[:space:]]*([A-Z_]+)(\{[A-Za-z0-9_]+\})?[[:space:]]*(==|!=|\+=|-=|:=|=)[[:space:]]*"([^"]*)"[[:space:]]*(,|$)'

declare -A labels=() gotos=() covered=()
guard=""
latency=""
lineno=0
while IFS= read -r line || [ -n "$line" ]; do
  lineno=$((lineno + 1))
  [[ $line =~ ^[[:space:]]*(#.*)?$ ]] && continue
  rest=$line
  declare -A pairs=()
  while [ -n "$rest" ]; do
    if ! [[ $rest =~ $token_re ]]; then
      fail "line $lineno: cannot read \"$rest\""
      continue 2
    fi
    key=${BASH_REMATCH[1]}${BASH_REMATCH[2]}
    bare=${BASH_REMATCH[1]}
    op=${BASH_REMATCH[3]}
    value=${BASH_REMATCH[4]}
    rest=${rest:${#BASH_REMATCH[0]}}
    if [ "$op" = "==" ] || [ "$op" = "!=" ]; then
      [[ $match_keys == *" $bare "* ]] || fail "line $lineno: $bare cannot be matched"
    else
      [[ $assign_keys == *" $bare "* ]] || fail "line $lineno: $bare cannot be assigned"
    fi
    pairs["$key$op"]=$value
  done
  [ -n "${pairs[LABEL=]:-}" ] && {
    labels[${pairs[LABEL=]}]=1
    [ "${pairs[LABEL=]}" = "$guard" ] && guard=""
  }
  [ -n "${pairs[GOTO=]:-}" ] && {
    gotos[${pairs[GOTO=]}]=$lineno
    [ "${pairs[SUBSYSTEM!=]:-}" = "tty" ] && guard=${pairs[GOTO=]}
  }
  if [ -n "${pairs[ATTR{latency_timer}=]:-}" ]; then
    [ -z "$guard" ] || fail "line $lineno: after the tty-only guard, never reaches usb-serial"
    [ "${pairs[SUBSYSTEM==]:-}" = "usb-serial" ] || fail "line $lineno: latency_timer not on usb-serial"
    [ "${pairs[DRIVER==]:-}" = "ftdi_sio" ] || fail "line $lineno: latency_timer not for ftdi_sio"
    [ "${pairs[ATTR{latency_timer}=]}" = "1" ] || fail "line $lineno: latency_timer is not 1"
    latency=$lineno
  fi
  driver=${pairs[DRIVERS==]:-}
  if [ -n "$driver" ]; then
    [ -n "$guard" ] || [ "${pairs[SUBSYSTEM==]:-}" = "tty" ] ||
      fail "line $lineno: not limited to tty devices"
    [ "${pairs[TAG+=]:-}" = "uaccess" ] || fail "line $lineno: no TAG+=\"uaccess\""
    [ "${pairs[ENV{ID_MM_DEVICE_IGNORE}=]:-}" = "1" ] ||
      fail "line $lineno: no ENV{ID_MM_DEVICE_IGNORE}=\"1\""
    IFS='|' read -ra names <<<"$driver"
    for d in "${names[@]}"; do covered[$d]=1; done
  fi
  unset pairs
done <"$rules"

for label in "${!gotos[@]}"; do
  [ -n "${labels[$label]:-}" ] || fail "line ${gotos[$label]}: GOTO to a missing LABEL $label"
done
# The kernel drivers of FTDI, CH340, CP210x, PL2303 and CDC-ACM adapters.
for d in ftdi_sio ch341 cp210x pl2303 cdc_acm; do
  [ -n "${covered[$d]:-}" ] || fail "no rule for the $d driver"
done
[ -n "$latency" ] || fail "no latency_timer rule for ftdi_sio"
exit $failed
