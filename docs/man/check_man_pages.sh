#!/usr/bin/env bash
# Renders each man page as man(1) shows it and fails on any warning of the
# formatter, on a page without its main sections, or on a page that misses an
# option its command's --help lists (a page that no longer follows the tool).
#   check_man_pages.sh MAN TOOL PAGE [TOOL PAGE ...]
set -euo pipefail
man=$1
shift
status=0
while [[ $# -ge 2 ]]; do
  tool=$1 page=$2
  shift 2
  name=$(basename "$page")
  errors=$(mktemp)
  if ! text=$(MANWIDTH=80 "$man" --warnings -l "$page" 2>"$errors"); then
    echo "$name: man failed" >&2
    status=1
  fi
  if [[ -s $errors ]]; then
    echo "$name: warnings while rendering:" >&2
    cat "$errors" >&2
    status=1
  fi
  rm -f "$errors"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS EXAMPLES "EXIT STATUS" "SEE ALSO"; do
    if ! grep -q "^$section\$" <<<"$text"; then
      echo "$name: no $section section" >&2
      status=1
    fi
  done
  # man may hyphenate or break lines; compare option names on the joined text.
  joined=$(tr -s ' \n' ' ' <<<"$text" | sed 's/- //g')
  for option in $("$tool" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
    if ! grep -q -- "$option" <<<"$joined"; then
      echo "$name: $option of '$(basename "$tool") --help' is not in the page" >&2
      status=1
    fi
  done
  echo "$name: $(wc -l <<<"$text") lines"
done
exit $status
