#!/usr/bin/env bash
# Renders each manual page with every groff warning on, fails on any warning,
# checks the sections a page must have, and that every option the program's
# --help prints is described in the page's OPTIONS.
#   manpages_test.sh BUILD_DIR MAN_DIR
set -euo pipefail
. "$(dirname "$0")/need.sh"
need groff
build=$1
man=$2
export LC_ALL=C.UTF-8

sections=(NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" FILES EXAMPLES "SEE ALSO")
failed=0
for program in zevprog zevctl zevboard; do
  page=$man/$program.1
  [ -f "$page" ] || { echo "$program: no page $page" >&2; failed=1; continue; }

  warnings=$(groff -man -ww -z "$page" 2>&1 || echo "groff failed")
  [ -z "$warnings" ] || { echo "$program.1: $warnings" >&2; failed=1; }

  # Plain text on long lines without hyphenation, so an option is never broken.
  text=$(groff -man -Tascii -rLL=250n -rHY=0 -P-cbou "$page" 2>/dev/null)
  for section in "${sections[@]}"; do
    grep -qx "$section" <<<"$text" || { echo "$program.1: no section $section" >&2; failed=1; }
  done
  options_text=$(awk '/^OPTIONS$/ {on = 1; next} /^[A-Z][A-Z ]*$/ {on = 0} on' <<<"$text")

  mapfile -t options < <("$build/$program" --help |
    grep -oE '(^|[ ,[])--?[A-Za-z][A-Za-z0-9-]*' | sed 's/^[ ,[]//' | sort -u)
  [ ${#options[@]} -gt 0 ] || { echo "$program: no option found in --help" >&2; failed=1; }
  for option in "${options[@]}"; do
    grep -qwF -- "$option" <<<"$options_text" ||
      { echo "$program.1: option $option of --help is not under OPTIONS" >&2; failed=1; }
  done
done
exit $failed
